// Demo plant: dictionaries, customers, parameters and the small tables.
#include "tools/demo/DemoData.h"

#include "tools/demo/TradeDb.h"

namespace wg::trade::demo {

namespace {

// One row of kAsorts. przelicz is the kg per piece for goods sold by the piece (0.2 for the 200 g
// pack) and 0 for goods sold by weight. price is the base price of list 1.
struct AsortDef {
    const char* code;
    const char* name;
    const char* jm;
    const char* grupa;
    const char* mag;
    double przelicz;
    double price;
};

// Assortments of the plant: pork and beef cuts and offal by weight, cured meats by weight and by
// the piece, spices and additives, returnable containers.
const AsortDef kAsorts[] = {
    {"W100", "Półtusza wieprzowa", "kg", "WIE", "01", 0, 9.80},
    {"W101", "Szynka wieprzowa b/k", "kg", "WIE", "01", 0, 17.90},
    {"W102", "Łopatka wieprzowa b/k", "kg", "WIE", "01", 0, 15.40},
    {"W103", "Schab wieprzowy b/k", "kg", "WIE", "01", 0, 19.90},
    {"W104", "Karkówka wieprzowa b/k", "kg", "WIE", "01", 0, 18.50},
    {"W105", "Boczek wieprzowy surowy", "kg", "WIE", "01", 0, 16.20},
    {"W106", "Żeberka wieprzowe", "kg", "WIE", "01", 0, 14.30},
    {"W107", "Golonka wieprzowa", "kg", "WIE", "01", 0, 9.90},
    {"W108", "Słonina", "kg", "WIE", "01", 0, 6.40},
    {"W109", "Mięso wieprzowe kl. II", "kg", "WIE", "01", 0, 12.80},
    {"W110", "Polędwiczka wieprzowa", "kg", "WIE", "01", 0, 29.90},
    {"W111", "Biodrówka wieprzowa", "kg", "WIE", "01", 0, 18.20},
    // No price on any price list: the dispatch day's order of the tour weighs it at price 0.
    {"W112", "Skórki wieprzowe", "kg", "WIE", "01", 0, 0},
    {"B200", "Ćwierć przednia wołowa", "kg", "WOL", "01", 0, 21.50},
    {"B201", "Ćwierć tylna wołowa", "kg", "WOL", "01", 0, 27.40},
    {"B202", "Rostbef wołowy", "kg", "WOL", "01", 0, 54.90},
    {"B203", "Antrykot wołowy", "kg", "WOL", "01", 0, 59.90},
    {"B204", "Łata wołowa", "kg", "WOL", "01", 0, 24.80},
    {"B205", "Mięso wołowe kl. I", "kg", "WOL", "01", 0, 36.50},
    {"B206", "Polędwica wołowa", "kg", "WOL", "01", 0, 109.00},
    {"O301", "Wątroba wieprzowa", "kg", "POD", "03", 0, 5.20},
    {"O302", "Serca wieprzowe", "kg", "POD", "03", 0, 7.90},
    {"O303", "Nerki wieprzowe", "kg", "POD", "03", 0, 4.80},
    {"O304", "Ozory wieprzowe", "kg", "POD", "03", 0, 14.60},
    {"D401", "Kiełbasa śląska", "kg", "WED", "02", 0, 21.90},
    {"D402", "Kiełbasa podwawelska", "kg", "WED", "02", 0, 23.40},
    {"D403", "Szynka gotowana", "kg", "WED", "02", 0, 32.90},
    {"D404", "Boczek wędzony", "kg", "WED", "02", 0, 27.80},
    {"D405", "Polędwica sopocka", "kg", "WED", "02", 0, 38.50},
    {"D406", "Baleron gotowany", "kg", "WED", "02", 0, 26.90},
    {"D407", "Kabanosy wieprzowe 200 g", "szt", "WED", "02", 0.2, 8.90},
    {"D408", "Pasztet pieczony 500 g", "szt", "WED", "02", 0.5, 9.60},
    {"D409", "Salceson ozorkowy 800 g", "szt", "WED", "02", 0.8, 14.20},
    {"D410", "Parówki wieprzowe 250 g", "szt", "WED", "02", 0.25, 5.40},
    {"D411", "Kiełbasa krakowska sucha 400 g", "szt", "WED", "02", 0.4, 16.80},
    {"D412", "Kaszanka 500 g", "szt", "WED", "02", 0.5, 4.90},
    {"P501", "Pieprz czarny mielony", "kg", "PRZ", "04", 0, 48.00},
    {"P502", "Sól peklowa", "kg", "PRZ", "04", 0, 2.10},
    {"P503", "Czosnek granulowany", "kg", "PRZ", "04", 0, 31.50},
    {"P504", "Majeranek otarty", "kg", "PRZ", "04", 0, 39.90},
    {"P505", "Gałka muszkatołowa mielona", "kg", "PRZ", "04", 0, 96.00},
    {"P506", "Papryka słodka mielona", "kg", "PRZ", "04", 0, 27.80},
    {"E2", "Pojemnik E2", "szt", "OPK", "01", 0, 0},
    {"H1", "Pojemnik H1", "szt", "OPK", "01", 0, 0},
    {"PAL", "Paleta EUR", "szt", "OPK", "01", 0, 0},
};

// route is a TRASA_LOG number written by dictionaries(). Every non-PL place has route 5, the
// export route.
struct Place {
    const char* city;
    const char* country;
    int route;
};
// Customers cycle through these entries, so customer i gets kPlaces[i % 16] and indices 10 to 15
// are foreign. Suppliers use only the first ten entries.
const Place kPlaces[] = {
    {"Poznań", "PL", 1},   {"Swarzędz", "PL", 1}, {"Luboń", "PL", 1},      {"Wrocław", "PL", 2},
    {"Oleśnica", "PL", 2}, {"Łódź", "PL", 3},     {"Pabianice", "PL", 3},  {"Szczecin", "PL", 4},
    {"Police", "PL", 4},   {"Gniezno", "PL", 6},  {"Berlin", "DE", 5},     {"Frankfurt (Oder)", "DE", 5},
    {"Praha", "CZ", 5},    {"Brno", "CZ", 5},     {"Bratislava", "SK", 5}, {"Vilnius", "LT", 5},
};
// Joined with a kNames entry as Kind "Name" to make a domestic customer's name.
const char* kKinds[] = {"Sklep Mięsny", "Delikatesy", "Market",          "Hurtownia Spożywcza",
                        "Restauracja",  "Stołówka",   "Sklep Spożywczy", "Bar"};
// Invented names only: none of them is, or joins a kind above into, a real shop or chain.
const char* kNames[] = {"Pod Lipą",      "Przy Młynie",   "Na Rogu",    "Pod Gruszą",     "U Bartka",
                        "Pod Kasztanem", "Za Miedzą",     "Nad Stawem", "Pod Wiatrakiem", "U Kasi",
                        "Przy Kuźni",    "Pod Jarzębiną", "Pod Dębem",  "Przy Bramie"};
// Both customers() and the supplier loop pick from exactly six entries, through range(0, 5) and i
// % 6.
const char* kStreets[] = {"ul. Polna",    "ul. Długa",    "ul. Rynek",
                          "ul. Kolejowa", "ul. Ogrodowa", "ul. Lipowa"};
// Suppliers of livestock and carcasses (invented names).
const char* kSupplierNames[] = {"Gospodarstwo Rolne Pod Lasem",    "Hodowla Bydła Zielona Łąka",
                                "Ferma Trzody Nad Potokiem",       "Skup Żywca Przy Drodze",
                                "Gospodarstwo Rolne Pod Topolami", "Hodowla Trzody Za Wzgórzem"};
// Names of customers outside PL.
const char* kExportNames[] = {"Fleischerei Musterhof GmbH", "Metzgerei Am Probeweg",
                              "Řeznictví U Vzoru s.r.o.",   "Maso Ukázka",
                              "Mäsiarstvo Pri Vzore",       "UAB Pavyzdys"};

} // namespace

// Reads the first 12 characters as digits and weights them 1, 3, 1, 3 and so on. The check digit
// is (10 - sum % 10) % 10. For "590100100101" the sum is 42, so the result is "5901001001018".
QString ean13(const QString& twelve) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve[i].digitValue()) * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// year_ is taken from today, and run() rejects an invalid today before anything else uses it. rng_
// is seeded from the options' seed.
Plant::Plant(fb::Attachment& db, const DemoOptions& o, const std::function<void(const QString&)>& progress)
    : db_(db), o_(o), progress_(progress), w_(db), rng_(o.seed), year_(o.today.year()) {}

// The order of steps matters. readColumns fills columns_ before has() is used. assortments fills
// cured_ and pork_, which customers() and extras() read. Every number() call runs before
// counters() writes the counters. finish() stores package_ after every newPackage().
void Plant::run() {
    if (!o_.today.isValid()) throw fb::Error(QStringLiteral("Niepoprawna data dnia demonstracyjnego"));
    if (o_.size < 0) throw fb::Error(QStringLiteral("Niepoprawny rozmiar: %1").arg(o_.size));
    readColumns();
    checkEmpty();
    const auto step = [this](const QString& s) {
        if (progress_) progress_(s);
    };
    // step forwards to the progress callback only when one was given.
    step(QStringLiteral("Słowniki"));
    dictionaries();
    assortments();
    customers();
    parameters();
    extras();
    // Everything up to here is committed before the history, so a rolled-back history still leaves
    // the dictionaries and customers in the database.
    w_.commit(true);
    step(QStringLiteral("Historia"));
    // A large history loads faster without the indexes of the two big tables; they are rebuilt
    // afterwards (also when the load fails).
    const QStringList idx = o_.size > 0 ? bulkIndexes() : QStringList();
    // With an empty list, as when size is 0, this does nothing, and the rebuild at the end is
    // skipped too.
    setIndexes(idx, false);
    try {
        history();
        w_.commit(true);
    } catch (const fb::Error& e) {
        // The indexes are switched back on after the rollback. Any error from that is swallowed so
        // that the history's own error is the one reported, with a note that the database is
        // partly filled.
        w_.rollback();
        try {
            setIndexes(idx, true);
        } catch (...) {
        }
        throw fb::Error(e.text() + QStringLiteral("\n(baza zawiera część danych zakładu demonstracyjnego)"));
    }
    // The rebuild step is reported only when indexes were actually switched off.
    if (!idx.isEmpty()) step(QStringLiteral("Odbudowa indeksów"));
    setIndexes(idx, true);
    step(QStringLiteral("Zamówienia na dziś"));
    todaysOrders();
    dispatchTour();
    step(QStringLiteral("Kartoteki i liczniki"));
    stockCards();
    // counters() writes what number() gathered in counters_, so it has to follow todaysOrders,
    // dispatchTour and stockCards.
    counters();
    // finish() commits and then moves GEN_KLUCZYK past every package number used. The commit that
    // follows makes this last step durable.
    finish();
    w_.commit(true);
}

// Gets its list from the system tables. For year_ y it looks at WAZENIA, MAGA(y-1) and MAGA(y),
// keeps only active indexes, and drops any index named in rdb$relation_constraints. Names are
// trimmed and sorted.
QStringList Plant::bulkIndexes() {
    // Active indexes of WAZENIA and the movement tables that no constraint uses.
    const fb::Rows r = w_.query(
        QStringLiteral(
            "select trim(i.rdb$index_name) from rdb$indices i where i.rdb$relation_name in (?, ?, ?) and "
            "coalesce(i.rdb$index_inactive, 0) = 0 and not exists (select 1 from rdb$relation_constraints c "
            "where "
            "c.rdb$index_name = i.rdb$index_name) order by 1"),
        {QStringLiteral("WAZENIA"), QStringLiteral("MAGA%1").arg(year_ - 1),
         QStringLiteral("MAGA%1").arg(year_)});
    QStringList out;
    for (const auto& row : r.data)
        out << row[0].toString();
    return out;
}

// Pending work is committed first. Each ALTER INDEX is then committed on its own before the next
// one runs.
void Plant::setIndexes(const QStringList& names, bool active) {
    if (names.isEmpty()) return;
    w_.commit(true);
    for (const QString& n : names) {
        w_.exec(QStringLiteral("ALTER INDEX %1 %2")
                    .arg(n, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
        w_.commit(true);
    }
}

// Also false when the table itself is not in columns_.
bool Plant::has(const QString& table, const QString& column) const {
    const auto it = columns_.find(table);
    return it != columns_.end() && it->second.contains(column);
}

// Loads every user table's columns into columns_, then throws once, naming every missing table. It
// requires the common tables and the year tables of last year and this year. Only the tables are
// checked here; optional columns are checked later, where they are used, through has().
void Plant::readColumns() {
    QStringList needed = commonTables();
    for (int y : {year_ - 1, year_})
        needed << yearTables(y);
    const fb::Rows rows = w_.query(QStringLiteral("select trim(rdb$relation_name), trim(rdb$field_name) from "
                                                  "rdb$relation_fields where rdb$system_flag = 0"));
    for (const auto& r : rows.data)
        columns_[r[0].toString()] << r[1].toString();
    QStringList missing;
    for (const QString& t : needed)
        if (!columns_.count(t)) missing << t;
    if (!missing.isEmpty())
        throw fb::Error(
            QStringLiteral("W bazie brak tabel programu handlowego: %1 (najpierw create-trade-db)")
                .arg(missing.join(QStringLiteral(", "))));
}

void Plant::checkEmpty() {
    // Any single row in one of these tables stops the load before anything is written.
    for (const char* t : {"KARTOD", "KIERUNKI", "WAZENIA"}) {
        const fb::Rows r = w_.query(QStringLiteral("select first 1 1 from %1").arg(QString::fromLatin1(t)));
        if (!r.data.empty())
            throw fb::Error(
                QStringLiteral("Tabela %1 zawiera już dane: zakład demonstracyjny powstaje tylko w "
                               "pustej bazie")
                    .arg(QString::fromLatin1(t)));
    }
    // gen_id(…, 0) reads the generator without moving it. A negative value is raised to 0.
    // package_ then counts from here, and finish() writes it back.
    const fb::Rows g = w_.query(QStringLiteral("select gen_id(GEN_KLUCZYK, 0) from rdb$database"));
    package_ = std::max(0, g.data.at(0).at(0).toInt());
}

void Plant::dictionaries() {
    // Each add() passes one value per column, in the order the columns were listed.
    Bulk& jm = w_.table(QStringLiteral("JM"), {Col::p("KOD", "VARCHAR(3)"), Col::p("NAZWA", "VARCHAR(20)"),
                                               Col::p("CZY_KG", "INTEGER")});
    jm.add({QStringLiteral("kg"), QStringLiteral("kilogram"), 1});
    jm.add({QStringLiteral("szt"), QStringLiteral("sztuka"), 0});
    jm.add({QStringLiteral("opk"), QStringLiteral("opakowanie"), 0});

    std::vector<Col> gcols = {Col::p("GRUPA", "VARCHAR(3)"), Col::p("NAZWA", "VARCHAR(40)")};
    // TERMP and TEMPP are written only when GRUPYAS has them, and each row then carries four
    // values instead of two to match.
    const bool shelf = has(QStringLiteral("GRUPYAS"), QStringLiteral("TERMP"));
    if (shelf) gcols.insert(gcols.end(), {Col::p("TERMP", "INTEGER"), Col::p("TEMPP", "VARCHAR(20)")});
    Bulk& grupy = w_.table(QStringLiteral("GRUPYAS"), gcols);
    const std::vector<std::tuple<QString, QString, int, QString>> groups = {
        {QStringLiteral("WIE"), QStringLiteral("Wieprzowina"), 5, QStringLiteral("od 0 do 4 °C")},
        {QStringLiteral("WOL"), QStringLiteral("Wołowina"), 7, QStringLiteral("od 0 do 4 °C")},
        {QStringLiteral("POD"), QStringLiteral("Podroby"), 3, QStringLiteral("od 0 do 3 °C")},
        {QStringLiteral("WED"), QStringLiteral("Wędliny"), 14, QStringLiteral("od 0 do 6 °C")},
        {QStringLiteral("PRZ"), QStringLiteral("Przyprawy i dodatki"), 365, QStringLiteral("do 25 °C")},
        {QStringLiteral("OPK"), QStringLiteral("Opakowania zwrotne"), 0, QString()}};
    for (const auto& [g, n, t, tp] : groups) {
        if (shelf)
            grupy.add({g, n, t, tp});
        else
            grupy.add({g, n});
    }

    Bulk& kraj =
        w_.table(QStringLiteral("KRAJ"), {Col::p("KOD_KRAJU", "VARCHAR(2)"), Col::p("NAZWA", "VARCHAR(40)")});
    for (const auto& [code, name] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("PL"), QStringLiteral("Polska")},
                                                  {QStringLiteral("DE"), QStringLiteral("Niemcy")},
                                                  {QStringLiteral("CZ"), QStringLiteral("Czechy")},
                                                  {QStringLiteral("SK"), QStringLiteral("Słowacja")},
                                                  {QStringLiteral("LT"), QStringLiteral("Litwa")}})
        kraj.add({code, name});

    // RN selects the counter period in number(): 0 yearly, 1 monthly, 2 daily.
    Bulk& kier = w_.table(QStringLiteral("KIERUNKI"),
                          {Col::p("KIERUNEK", "VARCHAR(3)"), Col::p("NAZWA", "VARCHAR(40)"),
                           Col::p("WSK", "VARCHAR(1)"), Col::p("WZOR", "VARCHAR(40)"),
                           Col::p("RN", "INTEGER"), Col::p("VPARTIE", "INTEGER")});
    const std::vector<std::tuple<QString, QString, QString, QString, int, int>> dirs = {
        {QStringLiteral("01"), QStringLiteral("Chłodnia główna"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/[MAG]/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("02"), QStringLiteral("Magazyn wędlin"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/[MAG]/[MC]/[ROK2]/[LICZ4]"), 1, 2},
        {QStringLiteral("03"), QStringLiteral("Mroźnia"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/[MAG]/[ROK4]/[LICZ5]"), 0, 0},
        {QString::fromLatin1(kSpiceStore), QStringLiteral("Magazyn przypraw"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/[MAG]/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("BUF"), QStringLiteral("Bufor wysyłki"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/BUF/[DZIEN][MC][ROK2]/[LICZ3]"), 2, 0},
        {QStringLiteral("KOR"), QStringLiteral("Magazyn korekt partii"), QStringLiteral("M"),
         QStringLiteral("[RDOK]/KOR/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("R10"), QStringLiteral("Rozbiór"), QStringLiteral("U"),
         QStringLiteral("[RDOK]/R10/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("R20"), QStringLiteral("Produkcja wędlin"), QStringLiteral("U"),
         QStringLiteral("[RDOK]/R20/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("R30"), QStringLiteral("Peklownia"), QStringLiteral("U"),
         QStringLiteral("[RDOK]/R30/[MC]/[ROK2]/[LICZ4]"), 1, 0},
        {QStringLiteral("ODB"), QStringLiteral("Odbiorcy"), QStringLiteral("K"), QString(), 0, 0},
        {QString::fromLatin1(kPurchase), QStringLiteral("Zakup od dostawców"), QStringLiteral("D"), QString(),
         0, 0},
    };
    for (const auto& [k, n, wsk, wzor, rn, vp] : dirs) {
        kier.add({k, n, wsk, wzor, rn, vp});
        // patterns_ keeps each direction's number pattern and period, for use when numbering
        // documents.
        patterns_[k] = {wzor, rn};
    }

    Bulk& rej =
        w_.table(QStringLiteral("REJESTRY"), {Col::p("REJ", "INTEGER"), Col::p("NAZWA", "VARCHAR(40)")});
    rej.add({1, QStringLiteral("Zakupy surowca")});
    rej.add({2, QStringLiteral("Sprzedaż krajowa")});
    rej.add({3, QStringLiteral("Wewnątrzwspólnotowa dostawa towarów")});

    Bulk& trasy =
        w_.table(QStringLiteral("TRASY_LOG"), {Col::p("TRASA", "INTEGER"), Col::p("NAZWA", "VARCHAR(40)")});
    const QStringList routes = {
        QStringLiteral("Trasa 1 - Poznań"),  QStringLiteral("Trasa 2 - Wrocław"),
        QStringLiteral("Trasa 3 - Łódź"),    QStringLiteral("Trasa 4 - Szczecin"),
        QStringLiteral("Trasa 5 - eksport"), QStringLiteral("Trasa 6 - odbiór własny")};
    // Route numbers are 1 to 6, matching Place.route and the suppliers' route 6.
    for (int i = 0; i < routes.size(); ++i)
        trasy.add({i + 1, routes[i]});
}

void Plant::assortments() {
    // sektor goes up each time the group changes in kAsorts order, and lp restarts at 1. So W100
    // to W112 get sektor 1 with lp 1 to 13, and B200 starts sektor 2 at lp 1. A group's rows must
    // stay together in kAsorts, or the group gets two sectors.
    int sektor = 0, lp = 0;
    QString lastGroup;
    for (const AsortDef& d : kAsorts) {
        Asort a{QString::fromLatin1(d.code),
                QString::fromUtf8(d.name),
                QString::fromLatin1(d.jm),
                QString::fromLatin1(d.grupa),
                QString::fromLatin1(d.mag),
                d.przelicz,
                0,
                0,
                d.price,
                false};
        if (a.grupa != lastGroup) {
            ++sektor;
            lp = 0;
            lastGroup = a.grupa;
        }
        a.sektor = sektor;
        a.lp = ++lp;
        // Only the OPK group counts as returnable containers; these also go to KODYPOJ.
        a.container = a.grupa == QLatin1String("OPK");
        asorts_.push_back(a);
    }
    // These lists hold pointers into asorts_, which is filled completely before the first pointer
    // is taken. Spices go only to spices_, and items for which unpriced() holds are skipped. W100,
    // the half-carcass, is sellable but kept out of cuts_ and pork_.
    for (const Asort& a : asorts_) {
        if (a.container) continue;
        if (a.grupa == QLatin1String("PRZ")) {
            spices_.push_back(&a);
            continue;
        }
        if (a.unpriced()) continue;
        sellable_.push_back(&a);
        if (a.grupa == QLatin1String("WED"))
            cured_.push_back(&a);
        else if (a.code != QLatin1String("W100"))
            cuts_.push_back(&a);
        // extras() takes the first five entries of pork_ as the lines of each processing order, so
        // at least five priced pork items must stay after W100.
        if (a.grupa == QLatin1String("WIE") && a.code != QLatin1String("W100")) pork_.push_back(&a);
    }
    std::vector<Col> cols = {Col::p("ASORT", "VARCHAR(20)"), Col::p("NAZWA", "VARCHAR(40)"),
                             Col::p("JM", "VARCHAR(3)"),     Col::p("GRUPA", "VARCHAR(3)"),
                             Col::p("MAG", "VARCHAR(3)"),    Col::p("PRZELICZ", "NUMERIC(15,4)"),
                             Col::p("SEKTOR", "INTEGER"),    Col::p("LP_SEKTOR", "INTEGER")};
    // Each of the four price lists adds three columns: price, change date and old price.
    for (int n = 1; n <= 4; ++n) {
        cols.push_back({QStringLiteral("CENA_%1").arg(n), QStringLiteral("NUMERIC(15,2)"), -1, {}});
        cols.push_back({QStringLiteral("DATAZMIA_%1").arg(n), QStringLiteral("DATE"), -1, {}});
        cols.push_back({QStringLiteral("OLDCENA_%1").arg(n), QStringLiteral("NUMERIC(15,2)"), -1, {}});
    }
    // Price list n: list 1 is the base; 2 and 3 dearer, 4 cheaper (export). The current year's
    // prices changed ten days before today for meat; last year's are 5 % lower all year.
    static const double kListFactor[4] = {1.00, 1.04, 1.08, 0.96};
    for (int y : {year_ - 1, year_}) {
        Bulk& k = w_.table(QStringLiteral("KARTAS%1").arg(y), cols);
        const double yearFactor = y == year_ ? 1.0 : 0.95;
        // For this year, the change date is ten days before today, but never earlier than 1
        // January. For last year, it is 1 January.
        const QDate change = y == year_ ? std::max(o_.today.addDays(-10), QDate(y, 1, 1)) : QDate(y, 1, 1);
        for (const Asort& a : asorts_) {
            std::vector<QVariant> v = {a.code, a.name, a.jm, a.grupa, a.mag, a.przelicz, a.sektor, a.lp};
            for (int n = 0; n < 4; ++n) {
                // The price is rounded to cents. For W101 (17.90) on list 2 this gives 18.62 this
                // year and 17.69 last year, since 17.6852 rounds up.
                const double price = std::round(a.price * kListFactor[n] * yearFactor * 100) / 100;
                // Only this year's non-cured goods get an old price 3 % lower; for everything else
                // the old price equals the new one. W101 on list 2 gets 18.06 (18.62 × 0.97 =
                // 18.0614).
                const bool changed = y == year_ && a.grupa != QLatin1String("WED");
                v.push_back(price);
                v.push_back(change);
                v.push_back(changed ? std::round(price * 0.97 * 100) / 100 : price);
            }
            k.add(std::move(v));
        }
    }
    Bulk& poj =
        w_.table(QStringLiteral("KODYPOJ"), {Col::p("ASORT", "VARCHAR(20)"), Col::p("NAZWA", "VARCHAR(40)")});
    for (const Asort& a : asorts_)
        if (a.container) poj.add({a.code, a.name});
}

// Its factors and its change date match assortments(), so a price computed here equals the one
// stored in KARTAS for that day.
double Plant::price(const Asort& a, const QString& category, const QDate& day) const {
    // The rule of P_CENNIK<year>: the category's first character, "1".."4" or "A".."D".
    static const double kListFactor[4] = {1.00, 1.04, 1.08, 0.96};
    const QChar ch = category.isEmpty() ? QChar() : category[0].toUpper();
    int n = QStringLiteral("1234").indexOf(ch);
    if (n < 0) n = QStringLiteral("ABCD").indexOf(ch);
    // An empty category, or any other first character, falls back to list 1. "B2" maps to list 2
    // (factor 1.04), and "a1" maps to list 1 after toUpper.
    if (n < 0) n = 0;
    // The 0.95 factor applies to any year other than year_, not only to last year.
    const double yearFactor = day.year() == year_ ? 1.0 : 0.95;
    const double price = std::round(a.price * kListFactor[n] * yearFactor * 100) / 100;
    const QDate change = std::max(o_.today.addDays(-10), QDate(year_, 1, 1));
    // Before the change date in the current year, meat gets the old price. W101 on category "3"
    // gives 19.33 (17.90 × 1.08), and 19.33 × 0.97 = 18.7501 returns 18.75.
    if (day.year() == year_ && a.grupa != QLatin1String("WED") && day < change)
        return std::round(price * 0.97 * 100) / 100;
    return price;
}

void Plant::customers() {
    // Between 36 and 400 customers. size 0 gives 36, and size 100000 gives 36 + 20 = 56.
    const int count = 36 + static_cast<int>(std::min<qint64>(o_.size / 5000, 364));
    const std::vector<QString> categories = {QStringLiteral("1"), QStringLiteral("2"),  QStringLiteral("3"),
                                             QStringLiteral("4"), QStringLiteral("A1"), QStringLiteral("B2")};
    const int nPlaces = static_cast<int>(std::size(kPlaces));
    for (int i = 0; i < count; ++i) {
        Customer c;
        c.kod = 1001 + i;
        const Place& p = kPlaces[i % nPlaces];
        c.city = QString::fromUtf8(p.city);
        c.country = QString::fromLatin1(p.country);
        c.route = p.route;
        if (c.country != QLatin1String("PL")) {
            c.name = QString::fromUtf8(kExportNames[rng_.range(0, int(std::size(kExportNames)) - 1)]);
            // Foreign customers get list 3 or 4 by rng_.chance(50). Domestic customers get one of
            // the six categories; price() reads "A1" as list 1 and "B2" as list 2.
            c.nrceny = rng_.chance(50) ? QStringLiteral("4") : QStringLiteral("3");
        } else {
            c.name = QStringLiteral("%1 \"%2\"")
                         .arg(QString::fromUtf8(kKinds[rng_.range(0, int(std::size(kKinds)) - 1)]),
                              QString::fromUtf8(kNames[rng_.range(0, int(std::size(kNames)) - 1)]));
            c.nrceny = categories[static_cast<size_t>(rng_.range(0, 5))];
        }
        // The kod suffix keeps short names apart even when two names share their first 20
        // characters.
        c.shortName = c.name.left(20) + QStringLiteral(" %1").arg(c.kod);
        c.street = QStringLiteral("%1 %2")
                       .arg(QString::fromUtf8(kStreets[rng_.range(0, 5)]))
                       .arg(rng_.range(1, 120));
        // A domestic NIP is a nine-digit number followed by one more digit, ten digits in all. A
        // foreign one is the country code followed by eight digits.
        c.nip = c.country == QLatin1String("PL")
                    ? QString::number(rng_.range(100000000, 999999999)) + QString::number(rng_.range(0, 9))
                    : c.country + QString::number(rng_.range(10000000, 99999999));
        // Three of the six entries are 0.
        static const double kUpust[] = {0, 0, 0, 2, 3, 5};
        c.upust = kUpust[rng_.range(0, 5)];
        customers_.push_back(c);
    }
    Bulk& k = w_.table(
        QStringLiteral("KARTOD"),
        {Col::p("KOD", "INTEGER"), Col::p("NAZWA", "VARCHAR(60)"), Col::p("NAZWA2", "VARCHAR(60)"),
         Col::p("NAZWA_SKR", "VARCHAR(30)"), Col::p("NIP", "VARCHAR(15)"), Col::p("MIEJSCE", "VARCHAR(40)"),
         Col::p("ULICA", "VARCHAR(40)"), Col::p("NRCENY", "VARCHAR(3)"), Col::p("TRASA_LOG", "INTEGER"),
         Col::p("KOD_KRAJU", "VARCHAR(2)"), Col::p("UPUST", "NUMERIC(15,2)")});
    // The city is written both to NAZWA2 and to MIEJSCE.
    for (const Customer& c : customers_)
        k.add({c.kod, c.name, c.city, c.shortName, c.nip, c.city, c.street, c.nrceny, c.route, c.country,
               c.upust});
    // Suppliers go to KARTOD with the customers but are kept in suppliers_, not in customers_.
    // Places (i * 3) % 10 give indices 0, 3, 6, 9, 2 and 5, all domestic.
    for (int i = 0; i < int(std::size(kSupplierNames)); ++i) {
        Customer c;
        c.kod = kFirstSupplier + i;
        c.name = QString::fromUtf8(kSupplierNames[i]);
        c.city = QString::fromUtf8(kPlaces[(i * 3) % 10].city);
        c.shortName = c.name.left(20) + QStringLiteral(" %1").arg(c.kod);
        c.street = QStringLiteral("%1 %2").arg(QString::fromUtf8(kStreets[i % 6])).arg(rng_.range(1, 60));
        c.nip = QString::number(rng_.range(100000000, 999999999)) + QString::number(rng_.range(0, 9));
        c.nrceny = QStringLiteral("1");
        c.country = QStringLiteral("PL");
        c.route = 6; // they deliver themselves
        suppliers_.push_back(c);
        k.add({c.kod, c.name, c.city, c.shortName, c.nip, c.city, c.street, c.nrceny, c.route, c.country,
               c.upust});
    }

    // Two chains with their own names and barcodes of some assortments.
    Bulk& obcy = w_.table(QStringLiteral("OBCYAS"),
                          {Col::p("KOD", "INTEGER"), Col::p("ASORT", "VARCHAR(20)"),
                           Col::p("NAZWA_ODB", "VARCHAR(60)"), Col::p("KOD_EAN", "VARCHAR(20)")});
    // item is shared by both customers, so no EAN repeats. Every second cured item (indices 0, 2,
    // 4 and so on) gets a row. For customer 1001 and item 101, the digits "590" + "1001" + "00101"
    // make "5901001001018".
    int item = 100;
    // customers() always creates at least 36 customers, so the first two exist.
    for (const Customer* c : {&customers_[0], &customers_[1]}) {
        for (size_t i = 0; i < cured_.size(); i += 2) {
            const Asort& a = *cured_[i];
            obcy.add({c->kod, a.code, a.name.toUpper() + QStringLiteral(" ") + c->name.left(10),
                      ean13(QStringLiteral("590%1%2")
                                .arg(c->kod, 4, 10, QLatin1Char('0'))
                                .arg(++item, 5, 10, QLatin1Char('0')))});
        }
    }
}

void Plant::parameters() {
    // LOKALIZACJA takes its SQL literal. Each add() passes five values: section, name and the
    // three typed value columns.
    Bulk& p = w_.table(QStringLiteral("PARAMETRY"),
                       {Col::lit("LOKALIZACJA", "'GLOBAL'"), Col::p("SEKCJA", "VARCHAR(40)"),
                        Col::p("NAZWA", "VARCHAR(40)"), Col::p("PSTRING", "VARCHAR(250)"),
                        Col::p("PINTEGER", "INTEGER"), Col::p("PFLOAT", "DOUBLE PRECISION")});
    const QVariant none;
    // Each helper fills one typed value column and leaves the other two as null QVariants.
    const auto s = [&](const char* sec, const char* name, const QString& v) {
        p.add({QString::fromUtf8(sec), QString::fromLatin1(name), v, none, none});
    };
    const auto i = [&](const char* sec, const char* name, int v) {
        p.add({QString::fromUtf8(sec), QString::fromLatin1(name), none, v, none});
    };
    const auto f = [&](const char* sec, const char* name, double v) {
        p.add({QString::fromUtf8(sec), QString::fromLatin1(name), none, none, v});
    };
    // The trade program's number patterns of sales and purchases.
    s("SPRZEDAZ", "WZOR_WZ", QStringLiteral("WZ/[MC]/[ROK2]/[LICZ5]"));
    i("SPRZEDAZ", "RN_WZ", 1);
    s("ZAKUP", "WZOR_PZ", QStringLiteral("PZ/[REJ]/[MC]/[ROK2]/[LICZ4]"));
    i("ZAKUP", "RN_PZ", 1);
    s("DANE O FIRMIE", "NAZWA", QStringLiteral("Zakłady Mięsne DEMO Sp. z o.o."));
    s("DANE O FIRMIE", "ADRES", QStringLiteral("ul. Przemysłowa 7, 62-200 Gniezno"));
    s("DANE O FIRMIE", "NIP", QStringLiteral("7840000000"));
    s("DANE O FIRMIE", "NR_WETERYNARYJNY", QStringLiteral("30010203"));
    // The terminal's plant-wide settings for this plant.
    s("WRB", "CENAEWID", QStringLiteral("1"));
    s("WRB", "CKODYPOJEM", QStringLiteral("E2,H1,PAL"));
    s("WRB", "CKODPALETY", QStringLiteral("PAL"));
    s("WRB", "ASORPLT", QStringLiteral("W100"));
    s("WRB", "ASORCWP", QStringLiteral("B200"));
    s("WRB", "ASORCWT", QStringLiteral("B201"));
    s("WRB", "KIERZAKUPU", QString::fromLatin1(kPurchase));
    i("WRB", "REJZAKUPU", 1);
    s("WRB", "MAGBUF", QString::fromLatin1(kBuffer));
    i("WRB", "WRITMAGBUF", 1);
    s("WRB", "MAGKPART", QString::fromLatin1(kCorrections));
    // Weight barcodes of the plant's own layout: 13 digits, the assortment in 2-7, grams in 8-12.
    s("WRB", "BC", QStringLiteral("DL:13MP:03AP:02AK:07PP:00PK:00CP:08CK:12"));
    s("WRB", "ETFRMA", QStringLiteral("ZM DEMO Gniezno"));
    s("WRB", "GRMWO", QStringLiteral("WOL"));
    s("WRB", "GRMWP", QStringLiteral("WIE"));
    s("WRB", "GRMWOTXT", QStringLiteral("Wołowina"));
    s("WRB", "GRMWPTXT", QStringLiteral("Wieprzowina"));
    // Label captions of the customers' countries (key: caption name and country code).
    const std::vector<std::pair<const char*, const char*>> pl = {
        {"DATAPAKOWANIA_PL", "DATA PAKOWANIA"},
        {"TERMIN_PL", "NALEŻY SPOŻYĆ DO"},
        {"PARTIA_PL", "NR PARTII"},
        {"MASA_PL", "MASA NETTO"},
        {"SKLAD_PL", "SKŁAD"},
        {"TEMP_PRZECH_PL", "PRZECHOWYWAĆ W TEMP. OD %1 DO %2"},
        {"VAC_PL", "PAKOWANE PRÓŻNIOWO"},
        {"MAP_PL", "PAKOWANE W ATMOSFERZE OCHRONNEJ"},
        {"KG_PL", "KG"},
        {"SZT_PL", "SZT"}};
    const std::vector<std::pair<const char*, const char*>> de = {
        {"DATAPAKOWANIA_DE", "VERPACKT AM"},
        {"TERMIN_DE", "MINDESTENS HALTBAR BIS"},
        {"PARTIA_DE", "CHARGE"},
        {"MASA_DE", "NETTOGEWICHT"},
        {"SKLAD_DE", "ZUTATEN"},
        {"TEMP_PRZECH_DE", "LAGERN BEI %1 BIS %2"},
        {"VAC_DE", "VAKUUMVERPACKT"},
        {"MAP_DE", "UNTER SCHUTZATMOSPHÄRE VERPACKT"},
        {"KG_DE", "KG"},
        {"SZT_DE", "STK"}};
    // Both languages go to section WRB, told apart by the key suffix. The %1 and %2 in TEMP_PRZECH
    // stay in the stored text.
    for (const auto& list : {pl, de})
        for (const auto& [key, text] : list)
            s("WRB", key, QString::fromUtf8(text));
    f("WRB", "TOLPARTIA", 10);
    f("WRB", "MAXCPOJWYD", 50);
}

void Plant::extras() {
    // WR is written only when MYUSERS has that column, as with TERMP in dictionaries().
    const bool wr = has(QStringLiteral("MYUSERS"), QStringLiteral("WR"));
    std::vector<Col> ucols = {Col::p("IDUZ", "INTEGER"), Col::p("LOGUZ", "VARCHAR(31)"),
                              Col::p("IMIE", "VARCHAR(30)"), Col::p("NAZWISKO", "VARCHAR(40)"),
                              Col::p("TYP", "INTEGER")};
    if (wr) ucols.push_back(Col::p("WR", "INTEGER"));
    Bulk& u = w_.table(QStringLiteral("MYUSERS"), ucols);
    const std::vector<std::tuple<QString, QString, QString, int, int>> users = {
        // Invented people.
        {QStringLiteral("JPROBNY"), QStringLiteral("Jan"), QStringLiteral("Próbny"), 0, 1},
        {QStringLiteral("AWZORCOWA"), QStringLiteral("Anna"), QStringLiteral("Wzorcowa"), 0, 1},
        {QStringLiteral("PPRZYKLADNY"), QStringLiteral("Piotr"), QStringLiteral("Przykładny"), 0, 0},
        {QStringLiteral("KMAKIETOWA"), QStringLiteral("Katarzyna"), QStringLiteral("Makietowa"), 0, 0},
        {QStringLiteral("BIURO"), QStringLiteral("Biuro"), QStringLiteral("Handlowe"), 1, 0}};
    // IDUZ runs 1 to 5 in list order.
    int id = 0;
    for (const auto& [login, first, last, typ, flag] : users) {
        std::vector<QVariant> v = {++id, login, first, last, typ};
        if (wr) v.push_back(flag);
        u.add(std::move(v));
    }

    // Label definitions: composition and remarks of the cured meats for any customer, one of its own
    // for the first customer, and a template (material label) for the export customers.
    std::vector<Col> ecols = {
        Col::p("ASORT", "VARCHAR(20)"),  Col::p("KOD", "INTEGER"),        Col::lit("EAN", "''"),
        Col::p("TERMIN", "INTEGER"),     Col::lit("TEMP_OD", "'0'"),      Col::lit("TEMP_DO", "'6'"),
        Col::p("LINIA1", "VARCHAR(60)"), Col::p("LINIA2", "VARCHAR(60)"), Col::lit("LINIA3", "''"),
        Col::lit("LINIA4", "''"),        Col::lit("LINIA5", "''"),        Col::lit("LINIA6", "''"),
        Col::lit("LINIA7", "''"),        Col::lit("LINIA8", "''")};
    for (int n = 1; n <= 10; ++n)
        ecols.push_back({QStringLiteral("WIERSZ%1").arg(n), QStringLiteral("VARCHAR(20)"), -1, {}});
    // Values are passed only for the Col::p columns, in order: ASORT, KOD, TERMIN, LINIA1, LINIA2
    // and WIERSZ1 to WIERSZ10, fifteen in all. Each Col::lit column takes its literal.
    Bulk& e = w_.table(QStringLiteral("ETYKIETY"), ecols);
    const auto definition = [&](const QString& asort, int kod, int termin, const QString& l1,
                                const QString& l2, const QStringList& form) {
        std::vector<QVariant> v = {asort, kod, termin, l1, l2};
        // QStringList::value returns an empty string past the end, so a short or empty form fills
        // the remaining WIERSZ columns with empty text.
        for (int n = 0; n < 10; ++n)
            v.push_back(form.value(n));
        e.add(std::move(v));
    };
    // KOD 0 marks the definition shared by all customers. TERMIN is 30 when byPiece() holds and 14
    // otherwise.
    for (const Asort* a : cured_)
        definition(a->code, 0, a->byPiece() ? 30 : 14,
                   QStringLiteral("Skład: [mięso wieprzowe], sól, przyprawy"),
                   QStringLiteral("Produkt pakowany w atmosferze ochronnej"), {});
    // Uses cured_[0] here and cured_[2] below, so at least three priced cured items must stay in
    // kAsorts.
    definition(cured_[0]->code, customers_[0].kod, 10,
               QStringLiteral("Wyprodukowano dla: ") + customers_[0].name.left(40),
               QStringLiteral("Skład: mięso wieprzowe 85%, sól, przyprawy"), {});
    const QStringList exportForm = {QStringLiteral("[PARTIA]"), QStringLiteral("[MASA]"),
                                    QStringLiteral("[TERMIN]"), QStringLiteral("[TEMP_PRZECH]"),
                                    QStringLiteral("[SKLAD]"),  QStringLiteral("[MAP]")};
    // Only customers whose country is DE get this definition.
    for (const Customer& c : customers_)
        if (c.country == QLatin1String("DE"))
            definition(cured_[2]->code, c.kod, 21, QStringLiteral("Kühl lagern"),
                       QStringLiteral("Schweinefleisch 90%, Salz, Gewürze"), exportForm);

    // Processing orders of the cutting room: half-carcasses into cuts, three open, one finished.
    Bulk& z =
        w_.table(QStringLiteral("ZLEC_OBR"),
                 {Col::p("NR_PACZKI", "INTEGER"), Col::p("LP", "INTEGER"), Col::p("NR_ZLEC", "VARCHAR(20)"),
                  Col::p("DATA_O", "DATE"), Col::lit("ASORT_WG", "'W100'"), Col::p("WSK_END", "INTEGER"),
                  Col::p("MAGAZYN", "VARCHAR(3)"), Col::lit("FAZA", "'R10'"), Col::p("ASORT", "VARCHAR(20)"),
                  Col::p("ILOSC", "NUMERIC(15,4)")});
    // Each order gets its own package from newPackage(). Orders 1 to 3 are dated yesterday and
    // left open (WSK_END 0). Order 4 is dated a week ago and marked finished (1). The numbers look
    // like ZO/0001/MM/YY.
    for (int n = 1; n <= 4; ++n) {
        const int pkg = newPackage();
        const QDate day = o_.today.addDays(n == 4 ? -7 : -1);
        const QString nr = QStringLiteral("ZO/%1/%2/%3")
                               .arg(n, 4, 10, QLatin1Char('0'))
                               .arg(day.month(), 2, 10, QLatin1Char('0'))
                               .arg(day.year() % 100, 2, 10, QLatin1Char('0'));
        for (int lp = 1; lp <= 5; ++lp)
            z.add({pkg, lp, nr, day, n == 4 ? 1 : 0, QString::fromLatin1(kColdStore),
                   pork_[static_cast<size_t>(lp - 1)]->code, double(rng_.range(40, 400))});
    }
}

// The counter key and the document number are both derived from day. rn 0 gives a yearly counter
// named kind + yyyy, type R. rn 1 gives a monthly counter named kind + mm + yy, type M. Any other
// rn gives a daily counter named kind + dd + mm + yy, type D.
QString Plant::number(const QString& pattern, int rn, const QString& kind, const QString& mag,
                      const QDate& day, int rej, bool sale) {
    const QString yyyy = QString::number(day.year());
    const QString mm = QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'));
    const QString dd = QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
    const QString yy = yyyy.mid(2, 2);
    QString nazwa, typ;
    if (rn == 0) {
        nazwa = kind + yyyy;
        typ = QStringLiteral("R");
    } else if (rn == 1) {
        nazwa = kind + mm + yy;
        typ = QStringLiteral("M");
    } else {
        nazwa = kind + dd + mm + yy;
        typ = QStringLiteral("D");
    }
    QString nr = pattern;
    // Patterns without [MAG] use "_" as the store, and patterns without [REJ] use register 0.
    // Documents of every store or register then share one counter.
    QString m = QStringLiteral("_");
    if (nr.contains(QLatin1String("[MAG]"))) {
        m = mag.trimmed();
        nr.replace(QLatin1String("[MAG]"), m);
    }
    int r = 0;
    if (nr.contains(QLatin1String("[REJ]"))) {
        r = rej;
        nr.replace(QLatin1String("[REJ]"), QString::number(rej));
    }
    nr.replace(QLatin1String("[RDOK]"), kind)
        .replace(QLatin1String("[DZIEN]"), dd)
        .replace(QLatin1String("[ROK1]"), yyyy.right(1))
        .replace(QLatin1String("[ROK2]"), yy)
        .replace(QLatin1String("[ROK4]"), yyyy)
        .replace(QLatin1String("[MC]"), mm);
    // A counter is keyed by year, name, kind, register and store. Its month, first date, type and
    // "S" for sales are recorded on its first use only.
    Counter& c = counters_[{day.year(), nazwa, kind, r, m}];
    if (c.licznik == 0) {
        c.mc = day.month();
        c.data = day;
        c.typ = typ;
        c.typlicz = sale ? QStringLiteral("S") : QString();
    }
    ++c.licznik;
    // The digit after "[LICZ" gives the width of the seven-character token. The count is
    // zero-padded and cut to its last width digits. On the first call,
    // "[RDOK]/[MAG]/[MC]/[ROK2]/[LICZ4]" with kind "X", store " 01 " and month 3 gives
    // "X/01/03/yy/0001", where yy is the year's last two digits. A 10000th number would show
    // "0000".
    const int at = nr.indexOf(QLatin1String("[LICZ"));
    if (at >= 0 && at + 6 < nr.size()) {
        const int width = nr[at + 5].digitValue();
        const QString counter =
            QString::number(c.licznik).rightJustified(width, QLatin1Char('0')).right(width);
        nr.replace(nr.mid(at, 7), counter);
    }
    return nr;
}

void Plant::counters() {
    Bulk& b = w_.table(QStringLiteral("LICZNIKDOK"),
                       {Col::p("ROK", "INTEGER"), Col::p("NAZWA", "VARCHAR(20)"),
                        Col::p("RDOK", "VARCHAR(3)"), Col::p("REJ", "INTEGER"), Col::p("MAG", "VARCHAR(3)"),
                        Col::p("MC", "INTEGER"), Col::p("DATA", "DATE"), Col::p("LICZNIK", "INTEGER"),
                        Col::p("TYP", "VARCHAR(1)"), Col::p("TYPLICZ", "VARCHAR(1)")});
    // One LICZNIKDOK row per counter key. LICZNIK holds how many numbers were issued under that
    // key.
    for (const auto& [key, c] : counters_) {
        const auto& [rok, nazwa, rdok, rej, mag] = key;
        b.add({rok, nazwa, rdok, rej, mag, c.mc, c.data, c.licznik, c.typ, c.typlicz});
    }
}

void Plant::finish() {
    // The documents are committed before the generator is set. run() commits once more afterwards.
    w_.commit(true);
    // Package numbers continue after the demo's documents.
    w_.exec(QStringLiteral("SET GENERATOR GEN_KLUCZYK TO %1").arg(package_));
}

} // namespace wg::trade::demo
