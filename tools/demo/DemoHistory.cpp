// Demo plant: the history (internal turnover and dispatch), today's orders, stock cards.
#include "tools/demo/DemoData.h"

#include <QDateTime>
#include <algorithm>

namespace wg::trade::demo {

namespace {
// Quoted SQL literal written as the constant value of the four extra date columns of each MAGA
// table.
const QString kZeroDate = QStringLiteral("'30.12.1899'");
// Formats the month key "YYYY.MM" with a zero-padded month, so a day in March of year Y gives
// "Y.03". The padding makes plain string comparison order months in time, which stockCards relies
// on when it compares mc < now.
QString rokmc(const QDate& d) {
    return QStringLiteral("%1.%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
}
// Joins two parts with '@'. The order differs per map (opening_ uses warehouse then assortment,
// lastBatch_ uses assortment then warehouse), so every reader of a map must build its key in that
// map's order.
QString key(const QString& a, const QString& b) {
    return a + QLatin1Char('@') + b;
}
// Rounds quantities to the nearest thousandth, e.g. 12.34567 becomes 12.346; std::round sends
// halves away from zero.
double round3(double x) {
    return std::round(x * 1000) / 1000;
}
// Rounds money to whole hundredths; used for line values and register totals.
double round2(double x) {
    return std::round(x * 100) / 100;
}
} // namespace

// Declares every table the history writes into, then generates each day from the oldest onward.
// The weighing, stock and register generators write through the Bulk pointers set here, so this
// must run before any of them.
void Plant::history() {
    // The parameter columns (Col::p) are listed in exactly the order of the values that weigh
    // passes to wazenia_->add (26 of them). Col::lit columns get a constant and take no value.
    // Inserting or moving a Col::p here shifts every later value.
    std::vector<Col> wc = {Col::p("DATA", "DATE"),
                           Col::p("CZAS", "TIMESTAMP"),
                           Col::p("ASORT", "VARCHAR(20)"),
                           Col::p("ILOSC", "NUMERIC(15,4)"),
                           Col::p("SZTUKI", "INTEGER"),
                           Col::p("CENA", "NUMERIC(15,4)"),
                           Col::p("UPUST", "NUMERIC(15,4)"),
                           Col::p("SKAD", "VARCHAR(3)"),
                           Col::p("DOKAD", "VARCHAR(3)"),
                           Col::p("MAGAZYN", "VARCHAR(3)"),
                           Col::p("KOD", "INTEGER"),
                           Col::p("TRASA", "INTEGER"),
                           Col::p("NR_ZAMOW", "VARCHAR(20)"),
                           Col::p("NUMFAK", "VARCHAR(20)"),
                           Col::p("NR_PACZKI", "INTEGER"),
                           Col::p("ROBR", "SMALLINT"),
                           Col::p("PARTIA", "VARCHAR(20)"),
                           Col::p("DATA_PART", "DATE"),
                           Col::p("STANOWISKO", "VARCHAR(12)"),
                           Col::p("NR_TERM", "INTEGER"),
                           Col::p("OPERATOR", "VARCHAR(12)"),
                           Col::p("EAN_POJ", "VARCHAR(20)"),
                           Col::p("KOD_POJ", "VARCHAR(20)"),
                           Col::p("TARA_POJ", "NUMERIC(15,4)"),
                           Col::p("NR_TATU", "VARCHAR(14)"),
                           Col::p("KLASAE", "VARCHAR(1)"),
                           Col::lit("STATUS", "0"),
                           Col::lit("TYPM", "1"),
                           Col::lit("TARA_FOLIA", "0"),
                           Col::lit("EAN", "''"),
                           Col::lit("EAN_POJ2", "''"),
                           Col::lit("KOD_OP", "''")};
    // Optional columns are added only when the database's WAZENIA has them. The number given with
    // Col::same is, in this list, the zero-based position of a parameter column: 16 is PARTIA and
    // 0 is DATA.
    if (has(QStringLiteral("WAZENIA"), QStringLiteral("PARTIA_WE"))) wc.push_back(Col::same("PARTIA_WE", 16));
    if (has(QStringLiteral("WAZENIA"), QStringLiteral("DATA_OBTE"))) wc.push_back(Col::same("DATA_OBTE", 0));
    if (has(QStringLiteral("WAZENIA"), QStringLiteral("NR_ZLEC"))) wc.push_back(Col::lit("NR_ZLEC", "''"));
    wazenia_ = &w_.table(QStringLiteral("WAZENIA"), wc);

    // One MAGA table for the previous year and one for the current year. weigh picks the table by
    // the day's year, so every history day must fall in one of these two years.
    for (int y : {year_ - 1, year_}) {
        const QString t = QStringLiteral("MAGA%1").arg(y);
        // The 21 parameter columns follow the order of the values in weigh's maga_ add. The
        // Col::same positions point into this list: 1 is CENA, 2 is DATA_DWP, 12 is NUMFAK, 13 is
        // PARTIA.
        std::vector<Col> mc = {Col::p("ASORT", "VARCHAR(20)"),
                               Col::p("CENA", "NUMERIC(15,4)"),
                               Col::p("DATA_DWP", "DATE"),
                               Col::p("DATA_PART", "DATE"),
                               Col::p("GRUPA_AS", "VARCHAR(3)"),
                               Col::p("ILOSC", "NUMERIC(15,4)"),
                               Col::p("JM", "VARCHAR(3)"),
                               Col::p("KIERUNEK", "VARCHAR(3)"),
                               Col::p("KOD", "INTEGER"),
                               Col::p("MAGAZYN", "VARCHAR(3)"),
                               Col::p("NR_PACZKI", "INTEGER"),
                               Col::p("NR_ZAMOW", "VARCHAR(20)"),
                               Col::p("NUMFAK", "VARCHAR(20)"),
                               Col::p("PARTIA", "VARCHAR(20)"),
                               Col::p("ROBR", "SMALLINT"),
                               Col::p("RODZ_DOK", "VARCHAR(3)"),
                               Col::p("ROKMC", "VARCHAR(7)"),
                               Col::p("WARTOSC", "NUMERIC(15,2)"),
                               Col::p("NR_TATU", "VARCHAR(20)"),
                               Col::p("OPERATOR", "VARCHAR(31)"),
                               Col::p("DATA_WPISU", "TIMESTAMP"),
                               Col::same("CENA_BRUTTO", 1),
                               Col::same("CENA_EWID", 1),
                               Col::same("CENA_NETTO", 1),
                               Col::same("CENA_UPUST", 1),
                               Col::same("CENA_WAL", 1),
                               Col::same("DATA_FAKTURY", 2),
                               Col::same("DATA_WPLYWU", 2),
                               Col::same("NR_DOK", 12),
                               Col::lit("BYLO", "0"),
                               Col::lit("CENA_WALUTA", "0"),
                               Col::lit("CENA_ZAKUPU", "0"),
                               Col::lit("CENA2", "0"),
                               Col::lit("CMR", "''"),
                               Col::lit("CZYZVAT", "0"),
                               Col::lit("DK_TRAIL", "''"),
                               Col::lit("FANO", "0"),
                               Col::lit("FV", "0"),
                               Col::lit("ILOSC2", "0"),
                               Col::lit("ILOSC3", "0"),
                               Col::lit("JAKPLACI", "0"),
                               Col::lit("KOD_VAT", "''"),
                               Col::lit("KOMPUTER", "0"),
                               Col::lit("KONTO", "''"),
                               Col::lit("KURS", "0"),
                               Col::lit("KWOTA_UPUSTU", "0"),
                               Col::lit("LOKALIZACJA", "''"),
                               Col::lit("LP", "0"),
                               Col::lit("NETTO_WALUTA", "0"),
                               Col::lit("NR_SAD", "''"),
                               Col::lit("NR_ZLEC", "''"),
                               Col::lit("NRCENY", "''"),
                               Col::lit("NRPROWIZJI", "0"),
                               Col::lit("NUMPOFAK", "''"),
                               Col::lit("PL_AUTO", "''"),
                               Col::lit("PLATNIK", "0"),
                               Col::lit("PN", "0"),
                               Col::lit("PODATEK", "0"),
                               Col::lit("PROCENT_UPUSTU", "0"),
                               Col::lit("RC", "0"),
                               Col::lit("REJ", "0"),
                               Col::lit("RF", "0"),
                               Col::lit("STATUS_UE", "0"),
                               Col::lit("STAWKA_VAT", "0"),
                               Col::lit("STKN", "0"),
                               Col::lit("SYM_WAL", "''"),
                               Col::lit("TRASA", "0"),
                               Col::lit("TYPASORT", "0"),
                               Col::lit("TYPM", "1"),
                               Col::lit("TYPS", "0"),
                               Col::lit("TYPZ", "0"),
                               Col::lit("TYPP", "0"),
                               Col::lit("WART_BRUTTO", "0"),
                               Col::lit("WART_WALUTA", "0"),
                               Col::lit("WART_ZAK", "0"),
                               Col::lit("WSK", "0"),
                               Col::lit("WSKPARTII", "0"),
                               Col::lit("ZAKLAD", "''"),
                               Col::lit("ZATW_OPERATOR", "''"),
                               Col::lit("ZATWIERDZ", "''")};
        // Four further date columns are built directly as Col values carrying kZeroDate rather
        // than through Col::lit.
        for (const char* z : {"DATA_FAKOR", "DATA_POP", "DATA_WAZNOSCI", "TERM_ZAPL"})
            mc.push_back({QString::fromLatin1(z), {}, -1, kZeroDate});
        if (has(t, QStringLiteral("PARTIA_WE"))) mc.push_back(Col::same("PARTIA_WE", 13));
        if (has(t, QStringLiteral("DATA_OBTE"))) mc.push_back(Col::same("DATA_OBTE", 2));
        maga_[y] = &w_.table(t, mc);
    }
    // Its 13 parameter columns match the order flushPackages uses for every non-PZ document.
    // DATA_WPISU takes position 9, which is DATA_DWP.
    rejmag_ = &w_.table(QStringLiteral("REJMAG"), {Col::p("ROKMC", "VARCHAR(7)"),
                                                   Col::p("MAGAZYN", "VARCHAR(3)"),
                                                   Col::p("KIERUNEK", "VARCHAR(3)"),
                                                   Col::p("KOD", "INTEGER"),
                                                   Col::p("NR_PACZKI", "INTEGER"),
                                                   Col::p("ROBR", "SMALLINT"),
                                                   Col::p("NUMFAK", "VARCHAR(20)"),
                                                   Col::p("RODZ_DOK", "VARCHAR(3)"),
                                                   Col::p("NR_ZAMOW", "VARCHAR(20)"),
                                                   Col::p("DATA_DWP", "DATE"),
                                                   Col::p("WARTOSC", "NUMERIC(15,2)"),
                                                   Col::p("ILOSC", "NUMERIC(15,4)"),
                                                   Col::p("OPERATOR", "VARCHAR(31)"),
                                                   Col::same("DATA_WPISU", 9),
                                                   Col::lit("LP_REJ", "0"),
                                                   Col::lit("NR_PACZKI2", "0"),
                                                   Col::lit("FANO", "0"),
                                                   Col::lit("NUMPOFAK", "''"),
                                                   Col::lit("NR_DOK", "''"),
                                                   Col::lit("LOKALIZACJA", "''"),
                                                   Col::lit("DATA_FAKOR", "'30.12.1899'"),
                                                   Col::lit("KOMPUTER", "0"),
                                                   Col::lit("ANUL", "0"),
                                                   Col::lit("ZATWIERDZ", "0"),
                                                   Col::lit("KSIEGOWANE", "''"),
                                                   Col::lit("TRESC", "''"),
                                                   Col::lit("WYBOR", "0")});
    // The purchase register: one row per purchase document.
    rejzak_ = &w_.table(QStringLiteral("REJZAK"), {Col::p("ROKMC", "VARCHAR(7)"),
                                                   Col::p("REJ", "INTEGER"),
                                                   Col::p("NR_PACZKI", "INTEGER"),
                                                   Col::p("KOD", "INTEGER"),
                                                   Col::p("NUMFAK", "VARCHAR(20)"),
                                                   Col::p("DATA_DWP", "DATE"),
                                                   Col::p("WARTOSC", "NUMERIC(15,2)"),
                                                   Col::p("OPERATOR", "VARCHAR(31)"),
                                                   Col::p("MAGAZYN", "VARCHAR(3)"),
                                                   Col::same("DATA_FAKTURY", 5),
                                                   Col::same("DATA_WPLYWU", 5),
                                                   Col::same("DATA_WPISU", 5),
                                                   Col::same("NETTO", 6),
                                                   Col::lit("ROBR", "1"),
                                                   Col::lit("LP_REJ", "0"),
                                                   Col::lit("PLATNIK", "0"),
                                                   Col::lit("WSK_DEKR", "0"),
                                                   Col::lit("FV", "1"),
                                                   Col::lit("RF", "1"),
                                                   Col::lit("ANUL", "0"),
                                                   Col::lit("WYBOR", "0")});
    // Order headers, filled by writeOrder in this order: the header's DATA is the day before the
    // delivery date TERMIN_DOSTAWY.
    zzamsprz_ = &w_.table(QStringLiteral("ZZAMSPRZ"),
                          {Col::p("NR_ZAMOW", "VARCHAR(20)"), Col::p("KOD", "INTEGER"),
                           Col::p("DATA", "DATE"), Col::p("TERMIN_DOSTAWY", "DATE"),
                           Col::p("INFO1", "VARCHAR(40)"), Col::p("AWIZACJA", "VARCHAR(40)"),
                           Col::p("MAGAZYN", "VARCHAR(3)"), Col::p("NR_PACZKI", "INTEGER")});
    // Order lines. WSK is a literal in the middle of the list, so the values writeOrder passes
    // skip it: after INFO1 comes the package number, then the line's warehouse.
    zamsprz_ = &w_.table(
        QStringLiteral("ZAMSPRZ"),
        {Col::p("NR_ZAMOW", "VARCHAR(20)"), Col::p("LP", "INTEGER"), Col::p("KOD", "INTEGER"),
         Col::p("TERMIN_DOSTAWY", "DATE"), Col::p("DATA", "DATE"), Col::p("ASORT", "VARCHAR(20)"),
         Col::p("ILOSC", "NUMERIC(15,4)"), Col::p("ILOSC2JM", "INTEGER"), Col::p("CENA", "NUMERIC(15,2)"),
         Col::p("PROCENT_UPUSTU", "NUMERIC(15,2)"), Col::p("INFO1", "VARCHAR(40)"), Col::lit("WSK", "0"),
         Col::p("NR_PACZKI", "INTEGER"), Col::p("MAGAZYN", "VARCHAR(3)")});
    // Dispatch rows. The 19 parameter columns match writeOrder's values, including the nullable
    // start and end timestamps at the end. ILOSC_VER repeats position 9, the issued quantity
    // ILOSC_WYD.
    std::vector<Col> dc = {Col::p("NR_PACZKI", "INTEGER"),     Col::p("DATA", "DATE"),
                           Col::p("TRASA", "INTEGER"),         Col::p("NR_KOL_TRA", "INTEGER"),
                           Col::p("KOD", "INTEGER"),           Col::p("NR_ZAMOW", "VARCHAR(20)"),
                           Col::p("SZT_ZAM", "INTEGER"),       Col::p("ILOSC_ZAM", "NUMERIC(15,4)"),
                           Col::p("SZT_WYD", "INTEGER"),       Col::p("ILOSC_WYD", "NUMERIC(15,4)"),
                           Col::same("ILOSC_VER", 9),          Col::p("ILE_POJ", "INTEGER"),
                           Col::lit("ILE_POJW", "0"),          Col::p("WSK", "INTEGER"),
                           Col::p("STATUS", "INTEGER"),        Col::p("GODZ_DOST1", "VARCHAR(5)"),
                           Col::p("GODZ_DOST2", "VARCHAR(5)"), Col::p("PRIORYTET", "INTEGER"),
                           Col::lit("NR_BILETU", "0"),         Col::lit("NR_REJ", "''"),
                           Col::p("NUMFAK", "VARCHAR(20)"),    Col::lit("GODZ_START", "''"),
                           Col::p("GODZ_P", "TIMESTAMP"),      Col::p("GODZ_K", "TIMESTAMP")};
    if (has(QStringLiteral("DYSPONENT"), QStringLiteral("MAGAZYN")))
        dc.push_back(Col::lit("MAGAZYN", "'01'"));
    if (has(QStringLiteral("DYSPONENT"), QStringLiteral("TYPM"))) dc.push_back(Col::lit("TYPM", "0"));
    dysponent_ = &w_.table(QStringLiteral("DYSPONENT"), dc);

    // Opening stock of every warehouse's assortments at the start of the history.
    for (const Asort& a : asorts_)
        if (!a.container && !a.unpriced())
            opening_[key(a.mag, a.code)] = a.byPiece() ? rng_.range(50, 300) : rng_.range(100, 900);

    // A positive size asks for a year of history holding that many weighings; otherwise a week
    // with 1050 weighings.
    const int days = o_.size > 0 ? 365 : 7;
    const qint64 total = o_.size > 0 ? o_.size : 1050;
    qint64 done = 0;
    for (int d = days; d >= 1; --d) {
        const QDate day = o_.today.addDays(-d);
        // Each day's count is the difference of cumulative targets, so the sum equals total
        // exactly despite integer division. With 1000 weighings over 365 days, day one gets
        // 1000*1/365 = 2, day two 2000/365 - 2 = 3.
        const qint64 upTo = total * (days - d + 1) / days;
        historyDay(day, static_cast<int>(upTo - done));
        done = upTo;
        // A commit after each day keeps a transaction to one day's rows. Progress is reported on
        // every 30th day counted back from today, and only for sized runs.
        w_.commit();
        if (progress_ && o_.size > 0 && d % 30 == 0)
            progress_(
                QStringLiteral("  %1: %2 ważeń").arg(day.toString(QStringLiteral("dd.MM.yyyy"))).arg(done));
    }
}

// The container EAN counter restarts daily because dispatchDay builds each EAN from the day plus
// this counter.
void Plant::historyDay(const QDate& day, int weighings) {
    eanSeq_ = 0;
    // 35% of the day goes to dispatch and the rest to internal turnover. For example, 150
    // weighings give 52 dispatch and 98 turnover.
    const int dispatch = weighings * 35 / 100;
    turnover(day, weighings - dispatch);
    dispatchDay(day, dispatch);
    // History days are today minus 1 or more, so purchases are generated only for the two most
    // recent days.
    if (day >= o_.today.addDays(-2)) purchases(day);
    // Flushing last is required: turnover and dispatchDay hold Package pointers into packages_,
    // which flushPackages clears.
    flushPackages();
}

// Turns each document of packages_ into one register row: purchase documents (PZ) go to REJZAK
// with register 1, all others to REJMAG. Values go through round2 and quantities through round3
// here, after the unrounded sums were collected by weigh.
void Plant::flushPackages() {
    for (const auto& [nr, p] : packages_) {
        if (p.rdok == QLatin1String("PZ"))
            rejzak_->add(
                {rokmc(p.day), 1, nr, p.kod, p.numfak, p.day, round2(p.value), p.operatorName, p.mag});
        else
            rejmag_->add({rokmc(p.day), p.mag, p.kier, p.kod, nr, p.robr, p.numfak, p.rdok, p.nrZamow, p.day,
                          round2(p.value), round3(p.qty), p.operatorName});
    }
    // Clearing ensures no document gets a second register row on the next flush.
    packages_.clear();
}

// Chooses the batch to issue from. In warehouse 02 it is first in, first out: the head index
// skips, and never returns to, batches whose stock is at most 0.0005. Elsewhere, or when every
// batch there is used up, it takes the last batch received at that warehouse. With no receipt yet
// it makes a name from the three-digit day of year and the code: day 45 and code W101 give
// "045W101".
QString Plant::batchFor(const Asort& a, const QString& mag, const QDate& day) {
    if (mag == QLatin1String("02")) {
        auto& q = fifo_[a.code];
        size_t& head = fifoHead_[a.code];
        while (head < q.size() && batches_[{a.code, q[head]}].stock <= 0.0005)
            ++head;
        if (head < q.size()) return q[head];
    }
    const auto it = lastBatch_.find(key(a.code, mag));
    if (it != lastBatch_.end()) return it->second.first;
    return QStringLiteral("%1%2").arg(day.dayOfYear(), 3, 10, QLatin1Char('0')).arg(a.code);
}

// Records one weighing and every total it touches: the WAZENIA row, the MAGA row of the day's
// year, the document's sums, the month's stock card and, in warehouse 02, the batch. robr 1 counts
// as a receipt and any other value as an issue.
void Plant::weigh(const QDate& day, QTime& clock, const QString& stn, int term, const Asort& a, double qty,
                  int pieces, const QString& skad, const QString& dokad, const QString& mag,
                  const QString& kier, int robr, const QString& partia, const QDate& dataPart, Package& doc,
                  int kod, int trasa, const QString& nrZamow, double price, double upust,
                  const QString& eanPoj, const QString& nrTatu, const QString& klasae) {
    // The caller's clock moves on 20 to 90 seconds per weighing, so timestamps of one station rise
    // through the day; QTime wraps past midnight.
    clock = clock.addSecs(rng_.range(20, 90));
    const QDateTime czas(day, clock);
    const QString op = term == 0 ? QStringLiteral("ANOWAK") : QStringLiteral("JKOWALSKI");
    // Container code and tare are set only for container weighings (a non-empty eanPoj): 0.9 for
    // piece goods and 1.8 otherwise.
    const QString kodPoj =
        eanPoj.isEmpty() ? QString() : (a.byPiece() ? QStringLiteral("H1") : QStringLiteral("E2"));
    const double tara = eanPoj.isEmpty() ? 0.0 : (a.byPiece() ? 0.9 : 1.8);
    wazenia_->add({day, czas, a.code, qty,     pieces,     price,  upust,  skad,   dokad,
                   mag, kod,  trasa,  nrZamow, doc.numfak, doc.nr, robr,   partia, dataPart,
                   stn, term, op,     eanPoj,  kodPoj,     tara,   nrTatu, klasae});
    // For example, 12.345 kg at 18.40 gives 227.148, stored as 227.15; the document sums these
    // rounded line values.
    const double value = round2(qty * price);
    maga_[day.year()]->add({a.code,
                            price,
                            day,
                            dataPart,
                            a.grupa,
                            qty,
                            a.jm,
                            kier,
                            kod,
                            mag,
                            doc.nr,
                            nrZamow,
                            doc.numfak,
                            partia,
                            robr,
                            doc.rdok,
                            rokmc(day),
                            value,
                            QStringLiteral("WR_") + stn,
                            op,
                            czas});
    // The document keeps the operator of its last weighing, which is what its register row shows.
    doc.qty += qty;
    doc.value += value;
    doc.operatorName = op;
    auto& card = card_[{rokmc(day), mag, a.code}];
    (robr == 1 ? card.first : card.second) += qty;
    // The first weighing of a batch fixes its date and puts it at the end of the assortment's FIFO
    // queue, so queue order is order of first appearance.
    if (mag == QLatin1String("02")) {
        Batch& b = batches_[{a.code, partia}];
        if (!b.date.isValid()) {
            b.date = dataPart;
            fifo_[a.code].push_back(partia);
        }
        auto& m = b.months[rokmc(day)];
        (robr == 1 ? m.first : m.second) += qty;
        b.stock += robr == 1 ? qty : -qty;
    }
    // Only receipts update the last batch, which batchFor and the issue paths use for the batch
    // and its date.
    if (robr == 1) lastBatch_[key(a.code, mag)] = {partia, dataPart};
}

// Generates the day's internal movements: receipts from the cutting room, issues from the cold
// store to sausage production, and the remainder as cured meats into their store. All run on one
// station clock from 06:00.
void Plant::turnover(const QDate& day, int count) {
    QTime clock(6, 0);
    // The shares are out of 65 because turnover gets about 65% of the day. With 98 weighings: 52
    // receipts, 22 issues and 24 cured-meat receipts.
    const int receipts = count * 35 / 65, issues = count * 15 / 65;
    const QString batchDay = QStringLiteral("%1").arg(day.dayOfYear(), 3, 10, QLatin1Char('0'));
    // One document per kind, warehouse and direction for the day. The lambda creates it on first
    // use, numbered with the warehouse's pattern.
    std::map<QString, Package*> docs;
    const auto document = [&](const QString& kind, const QString& mag, const QString& kier,
                              int robr) -> Package& {
        Package*& p = docs[kind + mag + kier];
        if (!p) {
            const int nr = newPackage();
            p = &packages_[nr];
            p->nr = nr;
            const auto& [pattern, rn] = patterns_[mag];
            p->numfak = number(pattern, rn, kind, mag, day, 0, false);
            p->rdok = kind;
            p->mag = mag;
            p->kier = kier;
            p->robr = robr;
            p->day = day;
        }
        return *p;
    };
    for (int i = 0; i < count; ++i) {
        if (i < receipts) { // cutting room into the cold store (cuts) or the freezer (offal)
            const Asort& a = *rng_.pick(cuts_);
            // 8.000 to 35.000 kg in gram steps; a receipt batch is named by day of year and code
            // and dated that day.
            const double qty = round3(rng_.range(8000, 35000) / 1000.0);
            Package& doc = document(QStringLiteral("PW"), a.mag, QString::fromLatin1(kCutting), 1);
            weigh(day, clock, QStringLiteral("SW02"), 1, a, qty, 1, QString::fromLatin1(kCutting), a.mag,
                  a.mag, QString::fromLatin1(kCutting), 1, batchDay + a.code, day, doc, 0, 0, QString(),
                  bookPrice(a, day), 0, QString());
        } else if (i < receipts + issues) { // cold store to sausage production
            const Asort& a = *rng_.pick(pork_);
            const double qty = round3(rng_.range(10000, 40000) / 1000.0);
            Package& doc = document(QStringLiteral("RW"), QString::fromLatin1(kColdStore),
                                    QString::fromLatin1(kSausages), 2);
            // The issue takes its batch from batchFor, and its batch date from the last receipt at
            // the cold store, falling back to the day.
            const QString batch = batchFor(a, QString::fromLatin1(kColdStore), day);
            const auto lb = lastBatch_.find(key(a.code, QString::fromLatin1(kColdStore)));
            const QDate bd = lb != lastBatch_.end() ? lb->second.second : day;
            weigh(day, clock, QStringLiteral("SW02"), 1, a, qty, 1, QString::fromLatin1(kColdStore),
                  QString::fromLatin1(kSausages), QString::fromLatin1(kColdStore),
                  QString::fromLatin1(kSausages), 2, batch, bd, doc, 0, 0, QString(), bookPrice(a, day), 0,
                  QString());
        } else { // cured meats into their store
            const Asort& a = *rng_.pick(cured_);
            // Piece goods weigh 20 to 120 pieces with the quantity equal to the count. Weighed
            // goods get 1 to 4 pieces and 3 to 15 kg.
            const int pieces = a.byPiece() ? rng_.range(20, 120) : rng_.range(1, 4);
            const double qty = a.byPiece() ? pieces : round3(rng_.range(3000, 15000) / 1000.0);
            Package& doc = document(QStringLiteral("PW"), QString::fromLatin1(kCuredStore),
                                    QString::fromLatin1(kSausages), 1);
            weigh(day, clock, QStringLiteral("SW03"), 10, a, qty, pieces, QString::fromLatin1(kSausages),
                  QString::fromLatin1(kCuredStore), QString::fromLatin1(kCuredStore),
                  QString::fromLatin1(kSausages), 1, batchDay + a.code, day, doc, 0, 0, QString(),
                  bookPrice(a, day), 0, QString());
        }
    }
}

// Generates the day's purchase documents into the cold store from the purchase direction, numbered
// in register 1 as sales-kind numbering.
void Plant::purchases(const QDate& day) {
    // One purchase document per supplier and kind: beef quarters (kind 2) by ear tag, at most four
    // quarters to a tag, and pork half-carcasses (kind 3) numbered within the day, with their class.
    QTime clock(4, 30);
    const QString stn = QString::fromLatin1(kPurchaseStation), mag = QString::fromLatin1(kColdStore),
                  kier = QString::fromLatin1(kPurchase);
    // The pattern and its period are fixed here rather than taken from patterns_.
    const auto& [pattern, rn] = std::make_pair(QStringLiteral("PZ/[REJ]/[MC]/[ROK2]/[LICZ4]"), 1);
    // Throws if a required purchase assortment is missing from the dictionary.
    const auto find = [this](const char* code) -> const Asort& {
        for (const Asort& a : asorts_)
            if (a.code == QLatin1String(code)) return a;
        throw fb::Error(QStringLiteral("Brak asortymentu %1").arg(QLatin1String(code)));
    };
    const Asort &half = find(kHalfCarcass), &front = find(kFrontQuarter), &rear = find(kRearQuarter);
    const QString batchDay = QStringLiteral("%1").arg(day.dayOfYear(), 3, 10, QLatin1Char('0'));
    // The half-carcass counter is shared by all pork suppliers of the day, so tags start at 101
    // and stay unique within the day.
    int carcass = 100;
    for (int kind : {2, 3}) {
        // Beef comes from suppliers 0 to 2 and pork from supplier 3 onward, so at least three
        // suppliers must exist.
        for (size_t s = kind == 2 ? 0 : 3; s < (kind == 2 ? 3u : suppliers_.size()); ++s) {
            const Customer& sup = suppliers_[s];
            const int nr = newPackage();
            Package& doc = packages_[nr];
            doc.nr = nr;
            doc.numfak = number(pattern, rn, QStringLiteral("PZ"), mag, day, 1, true);
            doc.rdok = QStringLiteral("PZ");
            doc.mag = mag;
            doc.kier = kier;
            doc.robr = 1;
            doc.kod = sup.kod;
            doc.day = day;
            if (kind == 2) {
                for (int animal = 0, n = rng_.range(2, 4); animal < n; ++animal) {
                    // The tag is PL, a six-digit zero-padded number from the supplier code and
                    // index, then six random digits. Supplier code 12 at index 1 gives 001202.
                    const QString tag = QStringLiteral("PL%1%2")
                                            .arg(sup.kod * 100 + int(s) + 1, 6, 10, QLatin1Char('0'))
                                            .arg(rng_.range(100000, 999999));
                    for (int q = 0, quarters = rng_.range(2, 4); q < quarters; ++q) {
                        // Quarters alternate front, rear, front, rear, so two to four quarters per
                        // tag give one or two of each kind.
                        const Asort& a = q % 2 ? rear : front;
                        weigh(day, clock, stn, 2, a, round3(rng_.range(58000, 92000) / 1000.0), 1, kier, mag,
                              mag, kier, 1, batchDay + a.code, day, doc, sup.kod, 0, QString(),
                              bookPrice(a, day), 0, QString(), tag);
                    }
                }
            } else {
                // The class is picked from this eight-entry table by index, so listed letters
                // appear with their repeat weight.
                static const char* kClasses[] = {"E", "U", "U", "R", "R", "O", "S", "P"};
                for (int n = rng_.range(4, 9); n > 0; --n) {
                    const QString tag = QStringLiteral("%1/%2").arg(++carcass).arg(sup.kod);
                    weigh(day, clock, stn, 3, half, round3(rng_.range(38000, 52000) / 1000.0), 1, kier, mag,
                          mag, kier, 1, batchDay + half.code, day, doc, sup.kod, 0, QString(),
                          bookPrice(half, day), 0, QString(), tag,
                          QString::fromLatin1(kClasses[rng_.range(0, 7)]));
                }
            }
        }
    }
}

// The sequence is not reset between history days, so numbers keep rising across days. A fourth
// digit is only padding: a fifth digit widens the number instead of cutting it.
QString Plant::orderNumber(const QDate& day) {
    return QStringLiteral("ZS/%1/%2")
        .arg(day.toString(QStringLiteral("yyMMdd")))
        .arg(++orderSeq_, 4, 10, QLatin1Char('0'));
}

// Draws 3 to 8 different assortments from sellable_. The loop ends only if sellable_ holds at
// least as many distinct entries as drawn.
std::vector<OrderLine> Plant::orderLines(const Customer& c, const QDate& day) {
    std::vector<OrderLine> lines;
    const int n = rng_.range(3, 8);
    std::vector<const Asort*> chosen;
    while (static_cast<int>(chosen.size()) < n) {
        const Asort* a = rng_.pick(sellable_);
        if (std::find(chosen.begin(), chosen.end(), a) == chosen.end()) chosen.push_back(a);
    }
    static const char* kNotes[] = {"Krojone w plastry", "Pakować próżniowo", "Etykieta klienta", "Bez kości"};
    int lp = 0;
    for (const Asort* a : chosen) {
        OrderLine l;
        l.lp = ++lp;
        l.as = a;
        // Piece lines order 5 to 60 pieces with the quantity equal to the count. Weighed lines
        // order 5.0 to 120.0 kg in half-kilogram steps, and one in five also names 2 to 10 pieces.
        if (a->byPiece()) {
            l.pieces = rng_.range(5, 60);
            l.qty = l.pieces;
        } else {
            l.qty = rng_.range(10, 240) / 2.0;
            l.pieces = rng_.chance(20) ? rng_.range(2, 10) : 0;
        }
        // Every rng_ call advances one shared sequence. Adding, removing or reordering a draw here
        // changes every order and weighing generated after it. A fixed price is 98% of the
        // customer's list price.
        if (rng_.chance(30)) l.price = round2(listPrice(*a, c, day) * 0.98);
        // The customer's discount applies only to lines priced from the list; a line with its own
        // price gets none.
        l.upust = l.price > 0 ? 0 : c.upust;
        if (rng_.chance(10)) l.info = QString::fromUtf8(kNotes[rng_.range(0, 3)]);
        lines.push_back(l);
    }
    return lines;
}

// Writes an order's header, its lines and its dispatch row. Ordered quantity sums only weighed
// lines, while ordered pieces sum every line.
void Plant::writeOrder(const QString& nr, const Customer& c, const QDate& day,
                       const std::vector<OrderLine>& lines, int status, int package, int seqOnRoute,
                       const Issued& issued) {
    const QDate placed = day.addDays(-1);
    zzamsprz_->add({nr, c.kod, placed, day, rng_.chance(15) ? QStringLiteral("Dostawa do 6:00") : QString(),
                    rng_.chance(10) ? QStringLiteral("Awizacja: tel. 600 100 200") : QString(),
                    QString::fromLatin1(kColdStore), package});
    double qty = 0;
    int pieces = 0;
    for (const OrderLine& l : lines) {
        zamsprz_->add({nr, l.lp, c.kod, day, placed, l.as->code, l.qty, l.pieces, l.price, l.upust, l.info,
                       package, l.as->mag});
        qty += l.as->byPiece() ? 0 : l.qty;
        pieces += l.pieces;
    }
    // Status 4 marks a closed order: WSK becomes 1 and loading start and end times are set to
    // 05:30 and 09:45 of the day; other statuses leave them null.
    const bool closed = status == 4;
    const QVariant none;
    dysponent_->add({package, day, c.route, seqOnRoute, c.kod, nr, pieces, round3(qty), issued.pieces,
                     round3(issued.qty), issued.containers, closed ? 1 : 0, status, QStringLiteral("06:00"),
                     QStringLiteral("08:00"), rng_.chance(15) ? 1 : 0, issued.numfak,
                     closed ? QVariant(QDateTime(day, QTime(5, 30))) : none,
                     closed ? QVariant(QDateTime(day, QTime(9, 45))) : none});
}

// Generates whole orders until the day's dispatch weighings run out. Each order issues its lines
// into one WZ per warehouse and is then written as closed (status 4) with what was issued. At
// least one customer is needed, as the draw takes an index from 0 to size-1.
void Plant::dispatchDay(const QDate& day, int count) {
    QTime clock(5, 0);
    const auto& sale = std::make_pair(QStringLiteral("WZ/[MC]/[ROK2]/[LICZ5]"), 1);
    std::map<int, int> seqOnRoute;
    while (count > 0) {
        const Customer& c = customers_[static_cast<size_t>(rng_.range(0, int(customers_.size()) - 1))];
        const QString nr = orderNumber(day);
        const std::vector<OrderLine> lines = orderLines(c, day);
        const int orderPackage = newPackage();
        Issued issued;
        std::map<QString, Package*> docs; // one sale document per warehouse of the order
        for (const OrderLine& l : lines) {
            const Asort& a = *l.as;
            Package*& doc = docs[a.mag];
            if (!doc) {
                const int pkg = newPackage();
                doc = &packages_[pkg];
                doc->nr = pkg;
                doc->numfak = number(sale.first, sale.second, QStringLiteral("WZ"), a.mag, day, 1, true);
                doc->rdok = QStringLiteral("WZ");
                doc->mag = a.mag;
                // The order's first sale document lends its number to the dispatch row.
                doc->kier = QStringLiteral("ODB");
                doc->robr = 2;
                doc->kod = c.kod;
                doc->nrZamow = nr;
                doc->day = day;
                if (issued.numfak.isEmpty()) issued.numfak = doc->numfak;
            }
            const double price = l.price > 0 ? l.price : listPrice(a, c, day);
            // Weighed lines over 40 kg go out in two containers, each a half of the ordered
            // quantity scaled by 0.95 to 1.05. A 60 kg line can give 30 × 0.98 = 29.4 kg.
            const int parts = a.byPiece() ? 1 : (l.qty > 40 ? 2 : 1);
            // When the count reaches zero mid-order, the remaining weighings are skipped, but the
            // order is still written with what was issued so far.
            for (int p = 0; p < parts && count > 0; ++p, --count) {
                const double qty =
                    a.byPiece() ? l.pieces : round3(l.qty / parts * rng_.range(950, 1050) / 1000.0);
                const int pieces = a.byPiece() ? l.pieces : 0;
                // The container EAN is the day as yyyyMMdd plus a four-digit daily counter,
                // wrapping after 9999.
                const QString ean = day.toString(QStringLiteral("yyyyMMdd")) +
                                    QStringLiteral("%1").arg(++eanSeq_ % 10000, 4, 10, QLatin1Char('0'));
                const QString batch = batchFor(a, a.mag, day);
                const auto lb = lastBatch_.find(key(a.code, a.mag));
                weigh(day, clock, QStringLiteral("SW01"), 0, a, qty, pieces, a.mag, QStringLiteral("ODB"),
                      a.mag, QStringLiteral("ODB"), 2, batch,
                      lb != lastBatch_.end() ? lb->second.second : day, *doc, c.kod, c.route, nr, price,
                      l.upust, ean);
                issued.qty += a.byPiece() ? 0 : qty;
                issued.pieces += pieces;
                ++issued.containers;
            }
        }
        // Positions on a route are numbered from 1 within the day in the order orders are
        // generated.
        writeOrder(nr, c, day, lines, 4, orderPackage, ++seqOnRoute[c.route], issued);
    }
}

// Writes today's open orders for distinct customers in random order. The index shuffle swaps each
// position i, from the last down, with a random one in 0 to i. It needs at least one customer.
void Plant::todaysOrders() {
    const QDate day = o_.today;
    std::vector<size_t> order(customers_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<size_t>(rng_.range(0, static_cast<int>(i)))]);
    // 24 orders plus one for every 20000 weighings, capped at the customer count. A size of 200000
    // gives 34.
    const size_t count = std::min(order.size(), static_cast<size_t>(24 + o_.size / 20000));
    std::map<int, int> seqOnRoute;
    // Resetting the sequence makes today's order numbers start again at 0001.
    orderSeq_ = 0;
    for (size_t i = 0; i < count; ++i) {
        const Customer& c = customers_[order[i]];
        const QString nr = orderNumber(day);
        // One order of the day was cancelled (status 9: never shown at dispatch).
        writeOrder(nr, c, day, orderLines(c, day), i == 4 ? 9 : 0, newPackage(), ++seqOnRoute[c.route],
                   Issued{});
    }
}

// Writes stock cards: one row per assortment and month with opening stock, receipts and issues,
// then batch rows of the cured-meat store for the current month.
void Plant::stockCards() {
    // Months from the first of the history to the current one, per year table.
    const QDate first = o_.today.addDays(o_.size > 0 ? -365 : -7);
    std::map<int, Bulk*> kama;
    std::vector<Col> cols = {Col::p("ROKMC", "VARCHAR(7)"),
                             Col::p("TYPM", "SMALLINT"),
                             Col::p("MAGAZYN", "VARCHAR(3)"),
                             Col::p("ASORT", "VARCHAR(20)"),
                             Col::p("SP", "NUMERIC(15,4)"),
                             Col::p("PRZYCHODY", "NUMERIC(15,4)"),
                             Col::p("ROZCHODY", "NUMERIC(15,4)"),
                             Col::p("DATA", "DATE"),
                             Col::p("CENA", "NUMERIC(15,4)"),
                             Col::p("PARTIA", "VARCHAR(20)"),
                             Col::p("GRUPA_AS", "VARCHAR(3)"),
                             Col::p("JM", "VARCHAR(3)"),
                             Col::lit("SP2", "0"),
                             Col::lit("SP3", "0"),
                             Col::lit("CENA2", "0"),
                             Col::lit("PILOSC2", "0"),
                             Col::lit("RILOSC2", "0"),
                             Col::lit("WART_SP", "0"),
                             Col::lit("WART_SP2", "0"),
                             Col::lit("WART_PRZ", "0"),
                             Col::lit("WART_ROZCH", "0"),
                             Col::lit("CENA_SR", "0"),
                             Col::lit("PILOSC3", "0"),
                             Col::lit("RILOSC3", "0"),
                             Col::lit("REZERWACJA", "0")};
    for (int y : {year_ - 1, year_})
        kama[y] = &w_.table(QStringLiteral("KAMA%1").arg(y), cols);
    // A working copy is carried from month to month, leaving opening_ itself unchanged.
    // Assortments without opening stock, such as the unpriced ones, start from 0.
    std::map<QString, double> sp = opening_;
    // Months run from the first of the starting month to the current one. Each row's SP is the
    // stock before that month's movements: opening 400 with 120 in and 90 out gives 430 for the
    // next month.
    for (QDate m(first.year(), first.month(), 1); m <= o_.today; m = m.addMonths(1)) {
        const QString mc = rokmc(m);
        for (const Asort& a : asorts_) {
            if (a.container) continue;
            const auto it = card_.find({mc, a.mag, a.code});
            const double in = it != card_.end() ? it->second.first : 0,
                         out = it != card_.end() ? it->second.second : 0;
            double& s = sp[key(a.mag, a.code)];
            kama[m.year()]->add({mc, 1, a.mag, a.code, round3(s), round3(in), round3(out), m, a.price,
                                 QStringLiteral("P"), a.grupa, a.jm});
            s += in - out;
        }
    }
    // Batch rows of the cured-meat store for the current month: batches moved this month, and
    // batches of the last 60 days still in stock.
    const QString now = rokmc(o_.today);
    // The stock before this month is the net of all earlier months; the zero-padded month keys
    // compare correctly as strings.
    for (const auto& [k, b] : batches_) {
        double before = 0, in = 0, out = 0;
        for (const auto& [mc, io] : b.months) {
            if (mc < now)
                before += io.first - io.second;
            else if (mc == now) {
                in = io.first;
                out = io.second;
            }
        }
        const bool moved = in != 0 || out != 0;
        // A batch that did not move this month is kept only if it still holds stock and its date
        // is within the last 60 days.
        if (!moved && (before < 0.0005 || b.date < o_.today.addDays(-60))) continue;
        // The assortment lookup must find the batch's code, since the row reads its price, group
        // and unit.
        const Asort* a = nullptr;
        for (const Asort& x : asorts_)
            if (x.code == k.first) a = &x;
        kama[year_]->add({now, 3, QString::fromLatin1(kCuredStore), k.first, round3(before), round3(in),
                          round3(out), b.date, a->price, k.second, a->grupa, a->jm});
    }
}

} // namespace wg::trade::demo
