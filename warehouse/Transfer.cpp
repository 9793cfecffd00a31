// Transfer documents into the buffer warehouse and package numbers.
#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "warehouse/Movement.h"
#include "warehouse/Numbering.h"

#include <QHash>
#include <vector>

namespace wg {

// Runs the procedure PNEWKLUCZYK and returns its NEWID as the new package number. It returns 0
// when no row comes back, and TworzMM treats 0 as a failure.
int Tdmh::FnrPaczki() {
    std::optional<DataSet> ds = db_.OpenWriteKeeping(QStringLiteral("execute procedure PNEWKLUCZYK"), {}, {});
    if (!ds || ds->isEmpty()) return 0;
    return static_cast<int>(ds->integer(QStringLiteral("NEWID"), 0));
}

// Looks up NR_PACZKI of a document in the Maga table of the date's year, matching the date's
// year-month, the warehouse, the document kind and the number. It returns 0 when no such line
// exists.
int Tdmh::DajNrPaczki(const QString& mag, const QString& kind, const QString& numfak, const QDate& date) {
    const QString sql = QStringLiteral("select nr_paczki from ") + QStringLiteral("Maga") +
                        QString::number(date.year()) + QStringLiteral(" where ") + QStringLiteral("rokmc=") +
                        Q(YearMonth(date)) + QStringLiteral(" and  MAGAZYN=") + Q(mag) +
                        QStringLiteral(" and RODZ_DOK=") + Q(kind) + QStringLiteral(" and  NUMFAK=") +
                        Q(numfak);
    return db_.ReadInteger(QStringLiteral("NR_PACZKI"), sql, 0);
}

// Fills only the header of an MM line: the record's date for all four dates, the record's code,
// the database user and typm 1. Callers then set the warehouse, assortment, batch, price and side
// of each line.
MagaLine Tdmh::InitMagaMM(const QString& rokmc) const {
    MagaLine m;
    m.rodz_dok = QStringLiteral("MM");
    m.data_dwp = m.data_faktury = m.data_wplywu = m.data_obte = rw_.DATA;
    m.kod = rw_.KOD;
    m.operator_ = st().DbUser;
    m.rokmc = rokmc;
    m.typm = 1;
    return m;
}

// The card table is KaMa plus the first four characters of rokmc. Issue and receipt are added to
// ROZCHODY and PRZYCHODY, so negative amounts reverse an earlier change. GRUPA and JM from the
// Kartas table of that year are used only for an inserted row, and both are empty when the
// assortment has no card.
bool Tdmh::P_AktuKama(const MagaLine& m, int mode, double issue, double receipt) {
    const QString year = m.rokmc.left(4);
    const QString kama = QStringLiteral("KaMa") + year;
    const DataSet card = db_.ReadRow(QStringLiteral("SELECT FIRST 1 GRUPA,JM FROM ") +
                                         QStringLiteral("Kartas") + year + QStringLiteral(" WHERE ASORT=?"),
                                     {QV(m.asort)});
    const QString grupa = card.isEmpty() ? QString() : card.str(QStringLiteral("GRUPA"));
    const QString jm = card.isEmpty() ? QString() : card.str(QStringLiteral("JM"));
    const QString ins = kamaInsert(kama);
    // One parameter builder serves the total row (typm 1, batch "P") and the batch row (typm 2,
    // the line's batch), so both inserts carry the same amounts, price, group and unit.
    const auto insValues = [&](int typm, const QString& partia) -> fb::Params {
        return {QV(m.rokmc),    typm,   QV(m.magazyn), QV(m.asort), receipt, issue,
                DV(m.data_dwp), m.cena, QV(partia),    QV(grupa),   QV(jm)};
    };
    if (addOrInsert(
            QStringLiteral("UPDATE ") + kama +
                QStringLiteral(" SET PRZYCHODY=PRZYCHODY+?,ROZCHODY=ROZCHODY+? WHERE ROKMC=? AND TYPM=1 and "
                               "MAGAZYN=? and ASORT=?"),
            {receipt, issue, QV(m.rokmc), QV(m.magazyn), QV(m.asort)}, ins, insValues(1, QStringLiteral("P")),
            m.magazyn) == 0)
        return false;
    // Only warehouses in batch mode 2 also keep a row per batch and price. In any other mode the
    // total row alone is changed.
    if (mode != 2) return true;
    // The batch row: a receipt also sets its prices.
    const QString cond2 =
        QStringLiteral(" WHERE ROKMC=? AND TYPM=2 and MAGAZYN=? and ASORT=? AND PARTIA=? AND CENA=?");
    const fb::Params key2{QV(m.rokmc), QV(m.magazyn), QV(m.asort), QV(m.partia), m.cena};
    QString upd2 = QStringLiteral("UPDATE ") + kama;
    fb::Params up2;
    // robr 1 marks a receipt line, which also sets CENA and CENA2 of the batch row to the line's
    // price. An issue only changes the quantities.
    if (m.robr == 1) {
        upd2 += QStringLiteral(" set CENA=?,CENA2=?,PRZYCHODY=PRZYCHODY+?,ROZCHODY=ROZCHODY+?");
        up2 = {m.cena, m.cena, receipt, issue};
    } else {
        upd2 += QStringLiteral(" set PRZYCHODY=PRZYCHODY+?,ROZCHODY=ROZCHODY+?");
        up2 = {receipt, issue};
    }
    // The key values are appended after the SET values because the placeholders of upd2 come
    // before those of cond2.
    up2.insert(up2.end(), key2.begin(), key2.end());
    return addOrInsert(upd2 + cond2, up2, ins, insValues(2, m.partia), m.magazyn) != 0;
}

namespace {

// The document number and package number used by one side of a transfer.
struct Side {
    QString nrDok;
    int nrPaczki = 0;
};

// Stock-card changes of many lines summed per card row (warehouse, assortment, batch, price and
// side), in the order the rows first appear, so that an order of many weighings changes each row
// at most twice, not once per weighing. The first line of a row goes alone and the rest together:
// a row the first line makes is then changed by the rest as a second line would change it (a
// receipt sets the batch row's prices), so the cards end as with one change per line.
class KamaSums {
public:
    // The price goes into the key as FloatLit text and the side (robr) is part of it, so an issue
    // and a receipt of the same batch never merge. The first line of a key keeps its own amounts,
    // and later lines add to rest and set more.
    void add(const MagaLine& m, double issue, double receipt) {
        const QString key = m.magazyn + u'|' + m.asort + u'|' + m.partia + u'|' + FloatLit(m.cena) + u'|' +
                            QString::number(m.robr);
        auto it = index_.constFind(key);
        if (it == index_.constEnd()) {
            index_.insert(key, int(sums_.size()));
            sums_.push_back({m, issue, receipt, 0, 0, false});
            return;
        }
        Sum& s = sums_[*it];
        s.restIssue += issue;
        s.restReceipt += receipt;
        s.more = true;
    }
    // Rows are applied in first-appearance order, each as its first change and then the summed
    // rest rounded to 4 decimals. The first failing change stops the loop, and changes made before
    // it stay made.
    bool apply(Tdmh& h, int mode) const {
        for (const Sum& s : sums_) {
            if (!h.P_AktuKama(s.line, mode, s.issue, s.receipt)) return false;
            if (s.more && !h.P_AktuKama(s.line, mode, RoundTo(4, s.restIssue), RoundTo(4, s.restReceipt)))
                return false;
        }
        return true;
    }

private:
    struct Sum {
        MagaLine line;
        double issue, receipt;         // the first line
        double restIssue, restReceipt; // the others
        bool more;
    };
    std::vector<Sum> sums_;
    QHash<QString, int> index_;
};

} // namespace

// Builds the MM transfer of the record's order from its warehouse into the plant's buffer
// warehouse, dated by the station's document date. The issue side and then the receipt side each
// reuse the numbers of an earlier transfer of the order, undoing its lines and cards, or draw a
// new number and package. Each weighing then gives two lines, the cards are updated, and the order
// and its weighings move to the buffer. An fb::Error sets LastError and rolls back an open
// transaction.
bool Tdmh::TworzMM() {
    const QString magBuf = st().plant.MagBuf;
    const QDate docDate = stn_.DataDok;
    const QString rokmc = YearMonth(docDate);
    const QString maga = QStringLiteral("Maga") + QString::number(docDate.year());
    // The batch mode of each warehouse decides in P_AktuKama whether its batch rows are kept.
    const int vpMag = vpartie(rw_.MAGAZYN), vpBuf = vpartie(magBuf);
    // Picks the MM lines of this month, warehouse, record code and order number: the lines of an
    // earlier transfer of the same order.
    auto where = [&](const QString& mag) {
        return QStringLiteral(" where rokmc=") + Q(rokmc) + QStringLiteral(" and MAGAZYN=") + Q(mag) +
               QStringLiteral(" and RODZ_DOK=") + Q(QStringLiteral("MM")) + QStringLiteral(" and KOD=") +
               IntLit(rw_.KOD) + QStringLiteral(" and NR_ZAMOW=") + Q(rw_.NR_ZAMOW);
    };
    // One side: the numbers of an earlier transfer of the order (whose lines and stock-card
    // effect are removed), or a new number and package.
    auto side = [&](const QString& mag, int mode, bool issue, Side& out) -> bool {
        const DataSet old = db_.Open(QStringLiteral(" select * from ") + maga + where(mag));
        if (old.isEmpty()) {
            // DajNrDokum writes the number into NUMFAK outside hand-document mode, so the record's
            // own NUMFAK is saved and restored around the call.
            const QString savedNumfak = rw_.NUMFAK;
            out.nrDok = DajNrDokum(db_, rw_, QStringLiteral("MM"), mag, docDate);
            rw_.NUMFAK = savedNumfak;
            if (out.nrDok.isEmpty()) {
                // An empty number with no error from the database means no pattern was found, so
                // this message is set. A counter failure keeps its own message.
                if (db_.LastError.isEmpty())
                    db_.LastError = QStringLiteral("Brak wzorca ustalenia numeru dokumentu MM");
                return false;
            }
            out.nrPaczki = FnrPaczki();
            return out.nrPaczki > 0;
        }
        // The number and package come from the row the dataset is on before the loop moves it.
        DataSet rows = old;
        out.nrDok = rows.str(QStringLiteral("NR_DOK"));
        out.nrPaczki = static_cast<int>(rows.integer(QStringLiteral("NR_PACZKI")));
        KamaSums undo;
        for (rows.first(); !rows.eof(); rows.next()) {
            MagaLine m = InitMagaMM(rokmc);
            m.magazyn = mag;
            m.asort = rows.str(QStringLiteral("ASORT"));
            m.partia = rows.str(QStringLiteral("PARTIA"));
            m.cena = rows.number(QStringLiteral("CENA_BRUTTO"));
            // The sides are marked as the new lines below mark them (issue 2, receipt 1), so the
            // reversal lands on the same card rows. For example, an old issue of 5 is added as -5
            // to ROZCHODY.
            m.robr = issue ? 2 : 1;
            const double q = rows.number(QStringLiteral("ILOSC"));
            issue ? undo.add(m, -q, 0) : undo.add(m, 0, -q);
        }
        if (!undo.apply(*this, mode)) return false;
        // The old lines are deleted only after their card effect has been reversed. On failure
        // they stay.
        return db_.RunSQL(QStringLiteral("delete from ") + maga + where(mag));
    };
    try {
        Side out, in;
        // If the issue side fails, the receipt side is never touched.
        if (!side(rw_.MAGAZYN, vpMag, true, out)) return false;
        if (!side(magBuf, vpBuf, false, in)) return false;
        DataSet w = db_.Open(
            QStringLiteral(
                " select w.asort,w.cena,ilosc,w.partia,data_part,partia_we,k.jm,k.grupa from Wazenia w ") +
            QStringLiteral(" left join ") + QStringLiteral("Kartas") + QString::number(docDate.year()) +
            QStringLiteral(" k on k.asort=w.asort ") + QStringLiteral(" where NR_ZAMOW=") + Q(rw_.NR_ZAMOW) +
            QStringLiteral(" and data=") + D(docDate) + QStringLiteral(" and KOD=") + IntLit(rw_.KOD));
        // One line object is reused for every weighing. The header and nr_zamow stay, and every
        // other field is set on each pass.
        MagaLine m = InitMagaMM(rokmc);
        m.nr_zamow = rw_.NR_ZAMOW;
        KamaSums outCards, inCards;
        // Each weighing writes an issue from the record's warehouse toward the buffer and a
        // receipt into the buffer from that warehouse. Both have the value ilosc × cena, for
        // example 12.5 × 4 = 50.
        for (w.first(); !w.eof(); w.next()) {
            m.asort = w.str(QStringLiteral("ASORT"));
            m.partia = w.str(QStringLiteral("PARTIA"));
            m.partia_we = w.str(QStringLiteral("PARTIA_WE"));
            m.data_part = w.date(QStringLiteral("DATA_PART"));
            m.ilosc = w.number(QStringLiteral("ILOSC"));
            m.jm = w.str(QStringLiteral("JM"));
            m.grupa_as = w.str(QStringLiteral("GRUPA"));
            m.cena = w.number(QStringLiteral("CENA"));
            m.wartosc = m.ilosc * m.cena;
            m.robr = 2;
            m.magazyn = rw_.MAGAZYN;
            m.kierunek = magBuf;
            m.nr_dok = out.nrDok;
            m.nr_paczki = out.nrPaczki;
            if (!AddMaga(m)) return false;
            outCards.add(m, m.ilosc, 0);
            m.robr = 1;
            m.magazyn = magBuf;
            m.kierunek = rw_.MAGAZYN;
            m.nr_dok = in.nrDok;
            m.nr_paczki = in.nrPaczki;
            if (!AddMaga(m)) return false;
            inCards.add(m, 0, m.ilosc);
        }
        // Card changes follow all line inserts, each side with its own warehouse's batch mode.
        if (!outCards.apply(*this, vpMag) || !inCards.apply(*this, vpBuf)) return false;
        // The order moves to the buffer warehouse once. A package number 0 names no order (it
        // would move every row without a package), so those rows are left alone.
        if (rw_.NR_PACZKI != 0) {
            for (const char* table : {"dysponent", "zamsprz", "zzamsprz"}) {
                if (!db_.RunSQL(QStringLiteral("update ") + QLatin1String(table) +
                                QStringLiteral(" set magazyn=") + Q(magBuf) +
                                QStringLiteral(" where nr_paczki=") + IntLit(rw_.NR_PACZKI)))
                    return false;
            }
        }
        // The weighings of the record's date, order and code are moved to the buffer warehouse
        // last, and the result of this update is the result of TworzMM.
        return db_.RunSQL(QStringLiteral("update wazenia set magazyn=") + Q(magBuf) +
                          QStringLiteral(" where DATA=") + D(rw_.DATA) + QStringLiteral(" and NR_ZAMOW=") +
                          Q(rw_.NR_ZAMOW) + QStringLiteral(" and KOD=") + IntLit(rw_.KOD));
    } catch (const fb::Error& e) {
        db_.LastError = e.text();
        // The rollback is done only when a transaction is open, and the error text stays in
        // LastError for the caller.
        if (db_.inTransaction()) db_.RlbSQLA();
        return false;
    }
}

} // namespace wg
