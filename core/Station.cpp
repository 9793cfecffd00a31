/*
 * Builds the station's SQL key and the fragments of its parameter queries, and lists the station
 * kinds, filtered by the WG_KINDS build setting. It also composes window captions from a station's
 * parameters, names the year tables and rounds or formats weights. Kind lookups read either the
 * fixed kKinds table or the StationKinds list held in the working state. Weight handling follows
 * the NRND and NBROUND parameters of the given StationContext.
 */
#include "core/Station.h"

#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "core/Text.h"

#include <cmath>

namespace wg {

QString StationKey(const QString& stnwsk) {
    // Takes the characters at indexes 2 and 3 and pads them to two digits: "SW1" gives "SW01",
    // "SW01" stays "SW01", and an empty key gives "SW00".
    return QStringLiteral("SW") + PadLeft(stnwsk.mid(2, 2), 2, u'0');
}

QString StationKey(const StationContext& stn) {
    return StationKey(stn.Stnwsk);
}

QString StationWhere(const StationContext& stn) {
    return QStringLiteral("where stnwsk=") + Q(StationKey(stn)) + QStringLiteral(" and typ=") +
           IntLit(stn.TypStnwsk);
}

// The text ends after the kind and its comma, so the caller appends the values from pole onward
// and the closing parenthesis.
QString StationInsertPrefix(const StationContext& stn) {
    return QStringLiteral("update or insert into wr_params4 "
                          "(stnwsk,typ,pole,tp,pinteger,pfloat,pstring,pblob) values (") +
           QC(StationKey(stn)) + IntLitC(stn.TypStnwsk);
}

namespace {
struct KindDef {
    int code;
    const char16_t* entry;
};
// Kinds 8 and 9 have no entry of the trade program's table: theirs are this program's own.
constexpr KindDef kKinds[] = {
    {0, u" 0.Wydawka detal."},
    {1, u" 1.Obrót wewnętrzny"},
    {2, u" 2.Zakup ćwierci wołowych"},
    {3, u" 3.Zakup półtusz wp."},
    {4, u" 4.Zakup mięsa"},
    {5, u" 5.Rozchód ćwierci do rozbioru"},
    {6, u" 6.Rozchód półtusz do rozbioru"},
    {7, u" 7.Rozchód mięsa do rozbioru"},
    {8, u" 8.Zakup i obrót ogólny"},
    {9, u" 9.Rozchód przypraw"},
    {10, u"10.Obrót wewnętrzny (W)"},
    {12, u"12.Weryfikacja pojemników"},
};

#ifndef WG_KINDS
#define WG_KINDS 0, 1, 10, 12
#endif
// The enabled codes come from the build setting. Order and duplicates in it do not matter, because
// EnabledKinds walks kKinds.
constexpr int kBuildKinds[] = {WG_KINDS};
} // namespace

QList<int> KnownKinds() {
    QList<int> out;
    for (const KindDef& k : kKinds)
        out << k.code;
    return out;
}

QString KindEntry(int code) {
    for (const KindDef& k : kKinds)
        if (k.code == code) return QString::fromUtf16(k.entry);
    return {};
}

// The result follows kKinds order and drops duplicates and codes absent from the table, so
// WG_KINDS 10,0,0,99 gives 0,10.
QList<int> EnabledKinds() {
    QList<int> out;
    for (const KindDef& k : kKinds)
        for (int c : kBuildKinds)
            if (c == k.code && !out.contains(c)) out << c;
    return out;
}

// The enabled list is rebuilt on every call.
bool KindEnabled(int code) {
    return EnabledKinds().contains(code);
}

QString EnabledKindsText() {
    QStringList parts;
    for (int c : EnabledKinds())
        parts << QString::number(c);
    return parts.join(u';');
}

QStringList KindEntries(const QList<int>& codes) {
    QStringList out;
    for (const KindDef& k : kKinds)
        if (codes.contains(k.code)) out << QString::fromUtf16(k.entry);
    return out;
}

QStringList BuildStationKinds() {
    return KindEntries(EnabledKinds());
}

// " 1.Obrót wewnętrzny" gives 1 and "10.Obrót wewnętrzny (W)" gives 10; this works only while
// entry texts carry no digits beyond the code.
int KindCode(const QString& entry) {
    return DigitsInt(entry);
}

// Searches the StationKinds list of the working state, not kKinds. Code 1 becomes the key " 1" and
// code 10 the key "10", matching the right-aligned codes of the entries.
int FindKind(int code) {
    const QString key = PadLeft(QString::number(code), 2, u' ');
    const QStringList& kinds = st().StationKinds;
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].left(2) == key) return i;
    return -1;
}

// The item's first five characters are trimmed before comparing, so "SW01 scale" matches the code
// "SW01".
int SelectComboByCode(const QStringList& items, const QString& code) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].left(5).trimmed() == code) return i;
    return -1;
}

QString ScaleProtocolName(int protocol) {
    static const char* names[] = {"RadWag",  "Axis",  "Lublin", "WPT",   "DIGI",
                                  "Soehnle", "Axis2", "Dibal",  "AxisBA"};
    // The protocol number is one-based, so protocol 6 maps to names[5], "Soehnle".
    return protocol >= 1 && protocol <= 9 ? QString::fromLatin1(names[protocol - 1]) : QString();
}

QString TitleText(const TitleInputs& in) {
    const QString five = Blanks(5);
    QString t = in.programName + QStringLiteral("  v.") + kVersion + five + in.rodzajPracy + five +
                QStringLiteral("Stanowisko: ") + in.stnwsk + five + QStringLiteral(" Waga: ") +
                ScaleProtocolName(in.protocol);
    // The S20 suffix is added only for protocol 6 with the S20 variant set.
    if (in.protocol == 6 && in.s20) t += QStringLiteral("-S20");
    t += QStringLiteral(" (COM") + in.port.port + u',' + in.port.baud + u',' +
         QString::number(in.port.dataBits) + u',' + QString::number(in.port.stopBits) + u',' +
         in.port.parity + u')';
    return t;
}

TitleInputs TitleInputsOf(const StationContext& stn) {
    TitleInputs in;
    in.programName = st().ProgramName;
    in.rodzajPracy = stn.RodzajPracy;
    in.stnwsk = stn.Stnwsk;
    in.protocol = stn.ProtokWagi;
    in.s20 = stn.par.SHNLE_S20;
    // The port settings come from the station's parameters, in the order port, baud, data bits,
    // stop bits, parity.
    in.port = {stn.par.COMWAGA, stn.par.COMWAGABD, stn.par.BDANE, stn.par.BSTOP, stn.par.BPARITY};
    return in;
}

QString TitleText(const StationContext& stn) {
    return TitleText(TitleInputsOf(stn));
}

namespace {
QString yearTable(const char* prefix, const StationContext& stn, const QDate& date) {
    // A zero date falls back to the document date, and an invalid one to the year 1899; a date in
    // 2024 gives "Kartas2024".
    const QDate d = IsDate0(date) ? stn.DataDok : date;
    return QString::fromLatin1(prefix) + PadLeft(QString::number(d.isValid() ? d.year() : 1899), 4, u'0');
}
} // namespace

QString KartasName(const StationContext& stn, const QDate& date) {
    return yearTable("Kartas", stn, date);
}
QString MagaName(const StationContext& stn, const QDate& date) {
    return yearTable("Maga", stn, date);
}
QString KaMaName(const StationContext& stn, const QDate& date) {
    return yearTable("KaMa", stn, date);
}

QString LikePattern(const QString& text) {
    QString pattern = text + u'%';
    // With mKrtSzukPocz off the search matches anywhere in the name: "AB" gives " like '%AB%' ",
    // otherwise " like 'AB%' ".
    if (!st().plant.mKrtSzukPocz) pattern = u'%' + pattern;
    return QStringLiteral(" like ") + Q(pattern) + u' ';
}

QString PlNumber(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    // "12-345" keeps the digits "12345" and gives "PL000000012345"; digits past the twelfth are
    // cut off.
    return QStringLiteral("PL") + PadLeft(digits.left(12).trimmed(), 12, u'0');
}

double RoundWeight(const StationContext& stn, double x) {
    switch (stn.par.NBROUND) {
    case 1:
        return RoundTo(stn.par.NRND, x);
    case 2:
        return TruncWeight(stn, x);
    default:
        return x;
    }
}

double TruncWeight(const StationContext& stn, double x) {
    QString s = FloatLit(x);
    // An exponent form of x with a magnitude of 1 or more is returned unchanged; a smaller value
    // is rewritten with 20 fixed decimals so that a point can be found.
    if (s.contains(u'e')) {
        // The general form of a very small or very large number has an exponent: cut its plain form.
        if (std::fabs(x) >= 1) return x;
        s = QString::number(x, 'f', 20);
    }
    const qsizetype point = s.indexOf(u'.');
    if (point < 0) return x;
    // Cuts after NRND decimals, toward zero: NRND 2 turns "-3.4567" into -3.45, and a negative
    // NRND keeps no decimals.
    return s.left(point + 1 + qMax(0, stn.par.NRND)).toDouble();
}

QString FormatWeight(const StationContext& stn, double x) {
    return FormatFixed(stn.par.NRND, x);
}

} // namespace wg
