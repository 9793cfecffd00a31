#pragma once
// A trade database after the program's refresh, with helpers that write the trade program's rows
// the procedures read: stock cards, movement lines, weighings, order lines.
#include "ops/Refresh.h"
#include "support/TradeDb.h"

#include <QDate>
#include <map>

namespace wg::test {

class RefreshedDbTest : public TradeDbTest {
protected:
    void SetUp() override {
        TradeDbTest::SetUp();
        if (HasFatalFailure()) return;
        Refresh r(q, &stn);
        QStringList problems;
        r.message = [&](const QString& m) { problems << m; };
        ASSERT_TRUE(r.UpdtBaza()) << problems.join('\n').toStdString();
    }
    // The day the cases are computed for: 15 June of the document year.
    QDate day(int offset = 0) const { return QDate(tradeYear(), 6, 15).addDays(offset); }
    QString y() const { return QString::number(tradeYear()); }
    static QString monthKey(const QDate& d) { return d.toString(QStringLiteral("yyyy.MM")); }

    void card(const QString& asort, double sp, const QString& mag = QStringLiteral("M01"), int typm = 1,
              const QString& partia = {}, double przychody = 0, double rozchody = 0, QDate data = {}) {
        const QDate d = data.isValid() ? data : day();
        exec(QStringLiteral(
                 "insert into KAMA%1 (ROKMC, TYPM, MAGAZYN, ASORT, SP, PRZYCHODY, ROZCHODY, DATA, PARTIA) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(d.year()),
             {monthKey(d), typm, mag, asort, sp, przychody, rozchody, QDate(d.year(), d.month(), 1), partia});
    }
    // A movement line: robr 1 receipt, 2 issue.
    void line(const QString& asort, int robr, double ilosc, const QString& partia, const QDate& d,
              const QString& mag = QStringLiteral("M01")) {
        exec(QStringLiteral("insert into MAGA%1 (ROKMC, MAGAZYN, ASORT, TYPM, ROBR, ILOSC, PARTIA, DATA_DWP) "
                            "values (?, ?, ?, 1, ?, ?, ?, ?)")
                 .arg(d.year()),
             {monthKey(d), mag, asort, robr, ilosc, partia, d});
    }
    // A weighing not yet on a warehouse document (NUMFAK '').
    void pending(const QString& asort, double ilosc, const QString& partia,
                 const QString& mag = QStringLiteral("M01")) {
        exec(QStringLiteral("insert into WAZENIA (DATA, ASORT, PARTIA, ILOSC, NUMFAK, MAGAZYN) values (?, ?, "
                            "?, ?, '', ?)"),
             {day(), asort, partia, ilosc, mag});
    }
    void exec(const QString& sql, const fb::Params& p = {}) {
        ASSERT_TRUE(q.RunSQL(sql, p)) << sql.toStdString() << "\n" << q.LastError.toStdString();
    }
    // Rows of a procedure that writes its work rows: a read-write transaction of its own.
    DataSet rows(const QString& sql, const fb::Params& p = {}) {
        std::optional<DataSet> ds = q.OpenWrite(sql, p);
        EXPECT_TRUE(ds.has_value()) << sql.toStdString() << "\n" << q.LastError.toStdString();
        return ds ? *ds : DataSet();
    }
    // Batch → stock of a procedure's rows.
    std::map<QString, double> stock(const QString& sql, const fb::Params& p,
                                    const QString& qty = QStringLiteral("STAN")) {
        std::map<QString, double> out;
        DataSet ds = rows(sql, p);
        for (; !ds.eof(); ds.next())
            out[ds.str(QStringLiteral("PARTIA"))] += ds.number(qty);
        return out;
    }
    QStringList batches(const QString& sql, const fb::Params& p) {
        QStringList out;
        DataSet ds = rows(sql, p);
        for (; !ds.eof(); ds.next())
            out << ds.str(QStringLiteral("PARTIA"));
        return out;
    }
};

using Stock = std::map<QString, double>;

} // namespace wg::test
