#pragma once
// A station: its key, kinds, window title, year tables and weight rounding.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace wg {

struct StationContext;

// "SW" + characters 3 and 4 of Stnwsk left-padded with "0" (SW1 -> SW01).
QString StationKey(const QString& stnwsk);
QString StationKey(const StationContext& stn);
// "where stnwsk='SW01' and typ=1"
QString StationWhere(const StationContext& stn);
// The start of a station parameter write, up to and including the kind and its comma.
QString StationInsertPrefix(const StationContext& stn);

// Every station kind the program has a window for (or, kind 12, none), in order of code.
QList<int> KnownKinds();
// The entry of a kind as the station list shows it (" 1.Obrót wewnętrzny"); empty for an unknown code.
QString KindEntry(int code);
// The kinds this build enables (the build setting WG_KINDS, by default 0, 1, 10 and 12), in order.
QList<int> EnabledKinds();
bool KindEnabled(int code);
// The enabled kinds as the build setting lists them ("0;1;10;12").
QString EnabledKindsText();
// The entries of a set of kinds, in order of code; unknown codes are left out.
QStringList KindEntries(const QList<int>& codes);
// The entries of this build, in order.
QStringList BuildStationKinds();
// The code of a kinds entry: all its decimal digits read as an integer (0 when not valid).
int KindCode(const QString& entry);
// Index of the StationKinds entry whose first two characters are the code right-aligned; -1.
int FindKind(int code);
// Index of the first item whose first five characters, trimmed, equal the code; -1 when none.
int SelectComboByCode(const QStringList& items, const QString& code);

// Name of scale protocol 1..9 ("RadWag", ..., "AxisBA"); empty for another number.
QString ScaleProtocolName(int protocol);
struct PortSettings {
    QString port = QStringLiteral("1");
    QString baud = QStringLiteral("9600");
    int dataBits = 8;
    int stopBits = 1;
    QString parity = QStringLiteral("N");
};
struct TitleInputs {
    QString programName; // the program file's name without folder
    QString rodzajPracy; // the chosen kinds entry
    QString stnwsk;
    int protocol = 1;
    bool s20 = false;
    PortSettings port;
};
// The caption of the main window and of every station window.
QString TitleText(const TitleInputs& in);
// The same for a station (the program name, its kind, key, protocol and port parameters).
TitleInputs TitleInputsOf(const StationContext& stn);
QString TitleText(const StationContext& stn);

// "Kartas"/"Maga"/"KaMa" + the four-digit year of the date; date 0 means the station's DataDok.
QString KartasName(const StationContext& stn, const QDate& date = {});
QString MagaName(const StationContext& stn, const QDate& date = {});
QString KaMaName(const StationContext& stn, const QDate& date = {});

// " like '<pattern>' " with pattern text + "%", and "%" in front unless mKrtSzukPocz is on.
QString LikePattern(const QString& text);
// "PL" + the first 12 decimal digits of the text, left-padded with "0" to 12.
QString PlNumber(const QString& text);

// NBROUND 1 rounds to NRND decimals, 2 truncates (TruncWeight), anything else leaves x (the
// station's parameters).
double RoundWeight(const StationContext& stn, double x);
double TruncWeight(const StationContext& stn, double x);
// The station's weight format: NRND decimals, "." as the point.
QString FormatWeight(const StationContext& stn, double x);

} // namespace wg
