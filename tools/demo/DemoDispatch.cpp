// Demo plant: the orders of the dispatch tour, written after every generated order so that they
// leave the rest of the plant as it was.
//
// The tour order of the day: one line priced in the order, one priced from the price list of the
// customer's two-character category, one assortment that no price list prices, one piece line and
// one line with a note; the customer's chain has its own weight barcode for one of the lines.
// A second order belongs to a customer without a price category (the price list's default).
#include "tools/demo/DemoData.h"

#include <QDateTime>

namespace wg::trade::demo {

const Asort& Plant::asort(const QString& code) const {
    for (const Asort& a : asorts_)
        if (a.code == code) return a;
    throw fb::Error(QStringLiteral("Brak asortymentu %1 w zakładzie demonstracyjnym").arg(code));
}

void Plant::dispatchTour() {
    const QDate day = o_.today;
    const QDate yesterday = day.addDays(-1);
    const QString cold = QString::fromLatin1(kColdStore);

    // Stock of the unpriced assortment: a receipt from the cutting room yesterday.
    const Asort& skins = asort(QString::fromLatin1(kUnpricedAsort));
    {
        const int nr = newPackage();
        Package& doc = packages_[nr];
        doc.nr = nr;
        const auto& [pattern, rn] = patterns_[cold];
        doc.numfak = number(pattern, rn, QStringLiteral("PW"), cold, yesterday, 0, false);
        doc.rdok = QStringLiteral("PW");
        doc.mag = cold;
        doc.kier = QString::fromLatin1(kCutting);
        doc.robr = 1;
        doc.day = yesterday;
        QTime clock(14, 0);
        const QString batch =
            QStringLiteral("%1%2").arg(yesterday.dayOfYear(), 3, 10, QLatin1Char('0')).arg(skins.code);
        weigh(yesterday, clock, QStringLiteral("SW02"), 1, skins, 60, 1, QString::fromLatin1(kCutting), cold,
              cold, QString::fromLatin1(kCutting), 1, batch, yesterday, doc, 0, 0, QString(), 0, 0,
              QString());
        flushPackages();
    }

    // The tour's customer: the first Polish customer whose price category has two characters.
    const Customer* tour = nullptr;
    for (const Customer& c : customers_)
        if (!tour && c.country == QLatin1String("PL") && c.nrceny.size() == 2) tour = &c;
    if (!tour) tour = &customers_[0];

    // A customer without a price category on the same route.
    Customer plain;
    plain.kod = kCustomerWithoutCategory;
    plain.name = QStringLiteral("Bar \"Pod Kasztanem\"");
    plain.shortName = QStringLiteral("Bar Pod Kasztanem");
    plain.city = QStringLiteral("Poznań");
    plain.country = QStringLiteral("PL");
    plain.street = QStringLiteral("ul. Kasztanowa 3");
    plain.nip = QStringLiteral("7770001122");
    plain.route = tour->route;
    Bulk& k =
        w_.table(QStringLiteral("KARTOD"),
                 {Col::p("KOD", "INTEGER"), Col::p("NAZWA", "VARCHAR(60)"), Col::p("NAZWA2", "VARCHAR(60)"),
                  Col::p("NAZWA_SKR", "VARCHAR(30)"), Col::p("NIP", "VARCHAR(15)"),
                  Col::p("MIEJSCE", "VARCHAR(40)"), Col::p("ULICA", "VARCHAR(40)"), Col::lit("NRCENY", "''"),
                  Col::p("TRASA_LOG", "INTEGER"), Col::p("KOD_KRAJU", "VARCHAR(2)"), Col::lit("UPUST", "0")});
    k.add({plain.kod, plain.name, plain.city, plain.shortName, plain.nip, plain.city, plain.street,
           plain.route, plain.country});

    // The chain's own weight barcode of the pork neck: its first seven digits name the article,
    // digits 8 to 12 carry the grams.
    const Asort& neck = asort(QStringLiteral("W104"));
    Bulk& obcy = w_.table(QStringLiteral("OBCYAS"),
                          {Col::p("KOD", "INTEGER"), Col::p("ASORT", "VARCHAR(20)"),
                           Col::p("NAZWA_ODB", "VARCHAR(60)"), Col::p("KOD_EAN", "VARCHAR(20)")});
    obcy.add({tour->kod, neck.code, neck.name.toUpper(),
              ean13(QString::fromLatin1(kTourBarcodePrefix) + QStringLiteral("00000"))});

    const QDate placed = day.addDays(-1);
    const auto order = [&](const Customer& c, const std::vector<OrderLine>& lines, const QString& note) {
        const QString nr = orderNumber(day);
        const int package = newPackage();
        zzamsprz_->add({nr, c.kod, placed, day, note, QString(), cold, package});
        double qty = 0;
        int pieces = 0;
        for (const OrderLine& l : lines) {
            zamsprz_->add({nr, l.lp, c.kod, day, placed, l.as->code, l.qty, l.pieces, l.price, l.upust,
                           l.info, package, l.as->mag});
            qty += l.as->byPiece() ? 0 : l.qty;
            pieces += l.pieces;
        }
        const QVariant none;
        dysponent_->add({package, day, c.route, 99, c.kod, nr, pieces, qty, 0, 0.0, 0, 0, 0,
                         QStringLiteral("06:00"), QStringLiteral("08:00"), 0, QString(), none, none});
    };
    const auto line = [](int lp, const Asort& a, double qty, double price, const QString& info = {}) {
        OrderLine l;
        l.lp = lp;
        l.as = &a;
        l.qty = qty;
        l.pieces = a.byPiece() ? int(qty) : 0;
        l.price = price;
        l.info = info;
        return l;
    };
    const Asort& ham = asort(QStringLiteral("W101"));
    order(*tour,
          {line(1, ham, 20, std::round(listPrice(ham, *tour, day) * 95) / 100),
           line(2, asort(QStringLiteral("W103")), 12.5, 0), line(3, skins, 8, 0),
           line(4, neck, 6, 0, QStringLiteral("Krojone w plastry")),
           line(5, asort(QStringLiteral("D407")), 20, 0)},
          QStringLiteral("Dostawa do 6:00"));
    order(plain,
          {line(1, asort(QStringLiteral("W102")), 10, 0), line(2, asort(QStringLiteral("W106")), 4.5, 0)},
          QString());
}

} // namespace wg::trade::demo
