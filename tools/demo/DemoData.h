#pragma once
// The demo plant's generator (see DemoPlant.h): dictionaries, orders, history and the totals they
// leave on stock cards, registers and counters.
#include "tools/demo/DemoPlant.h"
#include "tools/demo/DemoWriter.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <map>
#include <tuple>
#include <vector>

namespace wg::trade::demo {

// splitmix64: the same sequence on every platform and compiler.
class Rng {
public:
    explicit Rng(quint64 seed) : s_(seed) {}
    quint64 next() {
        quint64 z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<quint64>(hi - lo + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <class T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(range(0, int(v.size()) - 1))];
    }

private:
    quint64 s_;
};

struct Asort {
    QString code, name, jm, grupa, mag;
    double przelicz = 0; // kg per piece for piece goods
    int sektor = 0, lp = 0;
    double price = 0; // base price, price list 1
    bool container = false;
    bool byPiece() const { return jm == QLatin1String("szt"); }
    // Goods without a price on any price list (kept out of the generated history and orders).
    bool unpriced() const { return !container && price == 0; }
};

struct Customer {
    int kod = 0;
    QString name, shortName, nip, city, street, nrceny, country;
    int route = 0;
    double upust = 0;
};

struct OrderLine {
    int lp = 0;
    const Asort* as = nullptr;
    double qty = 0; // in the assortment's unit
    int pieces = 0;
    double price = 0; // 0 = from the price list
    double upust = 0;
    QString info;
};

// A document of the history: its number, package and what the register row needs.
struct Package {
    int nr = 0;
    QString numfak, rdok, mag, kier, nrZamow, operatorName;
    int robr = 0, kod = 0;
    QDate day;
    double qty = 0, value = 0;
};

// The EAN-13 of twelve digits: the digits and their check digit.
QString ean13(const QString& twelve);

class Plant {
public:
    Plant(fb::Attachment& db, const DemoOptions& o, const std::function<void(const QString&)>& progress);
    void run();
    Writer& writer() { return w_; }

private:
    // DemoData.cpp
    void checkEmpty();
    void readColumns();
    void dictionaries();
    void assortments();
    void customers();
    void parameters();
    void extras();
    QStringList bulkIndexes();
    void setIndexes(const QStringList& names, bool active);
    // DemoHistory.cpp
    void history();
    void historyDay(const QDate& day, int weighings);
    // The register rows of the documents written since the last flush.
    void flushPackages();
    void turnover(const QDate& day, int count);
    void dispatchDay(const QDate& day, int count);
    void purchases(const QDate& day);
    void todaysOrders();
    // DemoDispatch.cpp: the orders of the README's tour of the dispatch station.
    void dispatchTour();
    const Asort& asort(const QString& code) const;
    std::vector<OrderLine> orderLines(const Customer& c, const QDate& day);
    struct Issued {
        double qty = 0;
        int pieces = 0, containers = 0;
        QString numfak;
    };
    void writeOrder(const QString& nr, const Customer& c, const QDate& day,
                    const std::vector<OrderLine>& lines, int status, int package, int seqOnRoute,
                    const Issued& issued);
    QString orderNumber(const QDate& day);
    void weigh(const QDate& day, QTime& clock, const QString& stn, int term, const Asort& a, double qty,
               int pieces, const QString& skad, const QString& dokad, const QString& mag, const QString& kier,
               int robr, const QString& partia, const QDate& dataPart, Package& doc, int kod, int trasa,
               const QString& nrZamow, double price, double upust, const QString& eanPoj,
               const QString& nrTatu = {}, const QString& klasae = {});
    void stockCards();
    void counters();
    void finish();

    // Numbering as the terminal does it: the pattern, its period and the counter table.
    QString number(const QString& pattern, int rn, const QString& kind, const QString& mag, const QDate& day,
                   int rej, bool sale);
    int newPackage() { return ++package_; }
    double listPrice(const Asort& a, const Customer& c, const QDate& day) const {
        return price(a, c.nrceny, day);
    }
    // The book price: price list 1 (the plant's cenaewid is "1").
    double bookPrice(const Asort& a, const QDate& day) const { return price(a, QStringLiteral("1"), day); }
    double price(const Asort& a, const QString& category, const QDate& day) const;
    QString batchFor(const Asort& a, const QString& mag, const QDate& day);
    bool has(const QString& table, const QString& column) const;

    fb::Attachment& db_;
    DemoOptions o_;
    std::function<void(const QString&)> progress_;
    Writer w_;
    Rng rng_;
    int year_;
    std::map<QString, QStringList> columns_; // table -> its columns

    std::vector<Asort> asorts_;
    std::vector<const Asort*> cuts_, pork_, cured_, sellable_;
    std::vector<Customer> customers_, suppliers_;
    std::vector<const Asort*> spices_;
    std::map<QString, std::pair<QString, int>> patterns_; // direction -> (pattern, period)
    int package_ = 0;
    int orderSeq_ = 0;
    int eanSeq_ = 0;

    // counters: (year, name, kind, register, warehouse) -> (counter, month, date, period, sale)
    struct Counter {
        int licznik = 0, mc = 0;
        QDate data;
        QString typ, typlicz;
    };
    std::map<std::tuple<int, QString, QString, int, QString>, Counter> counters_;
    // stock card totals: (rokmc, warehouse, asort) -> receipts, issues
    std::map<std::tuple<QString, QString, QString>, std::pair<double, double>> card_;
    // batches of the cured-meat store (batch rows on its card): (asort, batch) -> date, (rokmc -> in, out)
    struct Batch {
        QDate date;
        std::map<QString, std::pair<double, double>> months;
        double stock = 0;
    };
    std::map<std::pair<QString, QString>, Batch> batches_;
    std::map<QString, std::pair<QString, QDate>> lastBatch_; // asort@warehouse -> batch, date
    std::map<QString, std::vector<QString>> fifo_;           // asort -> batches of the cured-meat store
    std::map<QString, size_t> fifoHead_;
    std::map<QString, double> opening_; // warehouse@asort -> opening stock
    std::map<int, Package> packages_;   // written at the end of each day

    Bulk* wazenia_ = nullptr;
    std::map<int, Bulk*> maga_; // per year
    Bulk* zamsprz_ = nullptr;
    Bulk* zzamsprz_ = nullptr;
    Bulk* dysponent_ = nullptr;
    Bulk* rejmag_ = nullptr;
    Bulk* rejzak_ = nullptr;
};

} // namespace wg::trade::demo
