// The station parameters editor: its controls, the lists, loading, editing and saving.
#include "dispatch/ParamsEditor.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationParamTable.h"
#include "core/Text.h"
#include "db/History.h"
#include "db/Query.h"
#include "ops/StationParams.h"

namespace wg {

namespace {

using C = ParamControl;

// Builds one control. The default arguments give a control with no choices, no length limit, no
// upper-casing, shown for every kind and visible.
C ctl(const QString& tab, const char* name, const char* caption, C::Kind kind,
      QList<QPair<QString, QString>> choices = {}, int maxLength = 0, bool upper = false,
      std::function<bool(int)> shown = nullptr, bool hidden = false) {
    return C{tab,   QString::fromLatin1(name), QString::fromUtf8(caption),
             kind,  std::move(choices),        maxLength,
             upper, std::move(shown),          hidden};
}

// Visibility test that passes only for the listed kinds of work; only({0}) shows a control just
// for kind 0.
std::function<bool(int)> only(std::initializer_list<int> kinds) {
    const QList<int> k(kinds);
    return [k](int kind) { return k.contains(kind); };
}
// The reverse of only: allBut({9, 12, 13}) shows the control for every kind except those three.
std::function<bool(int)> allBut(std::initializer_list<int> kinds) {
    const QList<int> k(kinds);
    return [k](int kind) { return !k.contains(kind); };
}
// Pairs each caption with a counted value starting at `first`. numbered({"a","b"}, 1) gives
// ("a","1") and ("b","2"), so the stored number follows the caption's position.
QList<QPair<QString, QString>> numbered(std::initializer_list<const char*> captions, int first) {
    QList<QPair<QString, QString>> out;
    for (const char* c : captions)
        out << qMakePair(QString::fromUtf8(c), QString::number(first++));
    return out;
}
// Choices whose stored value is their own caption, as for the port speeds.
QList<QPair<QString, QString>> same(std::initializer_list<const char*> values) {
    QList<QPair<QString, QString>> out;
    for (const char* v : values)
        out << qMakePair(QString::fromUtf8(v), QString::fromUtf8(v));
    return out;
}

// The order of appends is the order of the controls on each tab. The tab texts must match those
// tested in tabShown, where "AVT " with its trailing space is a different tab from "AVT".
QList<ParamControl> makeControls() {
    const QString og = QStringLiteral("Ogólne"), waga = QStringLiteral("Waga"),
                  ety = QStringLiteral("Etykiety"), avt = QStringLiteral("AVT"),
                  avt2 = QStringLiteral("AVT ");
    QList<ParamControl> c;
    c << ctl(og, "OPIS", "Opis stanowiska", C::Text, {}, 40, true)
      << ctl(og, "MWDPOJEM", "Ewidencja pojemników", C::Choice,
             numbered({"0 - bez ewidencji", "1 -pojemniki przy ważeniu", "2 -zbiorczo do zamów.",
                       "3 - metoda (1+2)"},
                      0),
             0, false, only({0}))
      << ctl(og, "MBLOKWYD", "Blokada wydania poniżej stanu magazynowego", C::Check, {}, 0, false, only({0}))
      << ctl(og, "MBLOKWYDP", "Blokada wydania poniżej min. stanu partii ", C::Check, {}, 0, false, only({0}))
      << ctl(og, "MMAGAZYN", "Magazyn wydający", C::Text, {}, 3, false, only({0}))
      << ctl(og, "PRDRUK", "Program drukujący", C::Choice,
             {{"TARSK.exe", "TARSK.exe"}, {"VureVa.exe", "VureVa.exe"}, {"Bez faktur", ""}}, 0, false,
             only({0}))
      << ctl(og, "MSKAD", "Kierunek skąd", C::Text, {}, 3, false, only({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
      << ctl(og, "MDOKAD", "Kierunek dokąd", C::Text, {}, 3, false, only({1, 2, 3, 4, 5, 6, 7, 8, 9}))
      << ctl(og, "ZMIANAWIERSZA", "Automatyczna zmiana wiersza po zapisie ", C::Check, {}, 0, false,
             only({0}))
      << ctl(og, "ZAPISHIST", "Włączony zapis ważeń do logu ", C::Check, {}, 0, false, only({0}));
    // The protocol choice stores 1 to 9 by position. controlShown tests "1" and "6" among these,
    // and fill shows "6" when the stored value is 0.
    c << ctl(waga, "PROTOK_WAGI", "Waga", C::Choice,
             numbered(
                 {"Radwag", "Axis", "Lublin", "WPT", "DIGI", "Soenhle", "Axis 2", "Dibal G-310", "Axis BA"},
                 1))
      << ctl(waga, "SHNLE_S20", "Typ S20", C::Check)
      << ctl(waga, "WAGATAROWANIEAUTO", "Automatyczne tarowanie wagi", C::Check, {}, 0, false, only({0}))
      << ctl(waga, "WAGAZEROWANIEAUTO", "Automatyczne zerowanie wagi", C::Check, {}, 0, false, only({0}))
      << ctl(waga, "NBROUND", "Zaokrąglanie", C::Choice,
             numbered({"Zaokrąglanie", "Obcinanie", "Dokładnie"}, 1))
      << ctl(waga, "NRND", "Dokładność odczytu ciężaru (mpp)", C::Number)
      << ctl(waga, "NOCHECKW", "Ciężar bez kontroli wartości ujemnych", C::Check, {}, 0, false, nullptr, true)
      << ctl(waga, "WAGAREADTIMEOUT", "Opóźnienie między zapytaniem o wagę a odczytem odpowiedzi (ms)",
             C::Number, {}, 0, false, nullptr, true)
      << ctl(waga, "WAGAREPEAT", "Maksymalna ilość powtórzeń odczytów - odczyt stabilny", C::Number, {}, 0,
             false, nullptr, true)
      << ctl(waga, "WAGAINTERVAL", "Częstość odczytów (ms)", C::Number, {}, 0, false, nullptr, true)
      << ctl(waga, "WAGACONTREPEAT", "Ilość kolejnych stabilnych odczytów przed zapisem asortymentu",
             C::Number, {}, 0, false, nullptr, true)
      << ctl(waga, "SPRSTBLN", "Sprawdzanie stabilności odczytu", C::Check)
      << ctl(waga, "SPRSTBLNSNHL", "Sprawdzaj wskaźnik stabilności", C::Check)
      << ctl(waga, "COMWAGA", "Numer portu szeregowego", C::Number)
      << ctl(waga, "BPARITY", "Parzystość", C::Choice,
             {{"Parzystość (Even)", "E"}, {"Nieparzystość (Odd)", "O"}, {"Wyłączony (None)", "N"}})
      << ctl(waga, "BSTOP", "Bity stopu", C::Choice, {{"1 bit", "1"}, {"2 bity", "2"}})
      << ctl(waga, "BDANE", "Bity danych", C::Choice, {{"7 bitów", "7"}, {"8 bitów", "8"}})
      << ctl(waga, "COMWAGABD", "Prędkość", C::Choice, same({"2400", "4800", "9600", "19200", "57600"}))
      << ctl(waga, "BEZWAGI", "Bez odczytu ciężaru", C::Check, {}, 0, false, nullptr, true);
    // Each PARAMETY.n and BCPRZP.n is one part of a single stored text: fill splits the text on
    // ';' and toContext joins the parts back.
    c << ctl(ety, "PRINTERETY", "Drukarka etykiet ", C::Text)
      << ctl(ety, "NBARKODTYP", "Typ kodu kreskowego", C::Choice,
             numbered({"Code 93", "Code 128A", "Code EAN 128A"}, 0))
      << ctl(ety, "PARAMETY.0", "Od lewej mm", C::Number) << ctl(ety, "PARAMETY.1", "Od góry mm", C::Number)
      << ctl(ety, "PARAMETY.2", "Wysokość kodu kreskowego", C::Number)
      << ctl(ety, "ARCHETY", "Archiwum etykiet (folder)", C::Text, {}, 50)
      << ctl(ety, "FONTSIZEETY", "Reszta etykiety", C::Number, {}, 0, false, allBut({9, 12, 13}))
      << ctl(ety, "FONTSIZEETYS", " Wielkość znaków składu", C::Number, {}, 0, false, allBut({9, 12, 13}))
      << ctl(ety, "BCPRZP.0", "Kod asortymentu od znaku", C::Number, {}, 0, false, only({9}))
      << ctl(ety, "BCPRZP.1", "do znaku", C::Number, {}, 0, false, only({9}))
      << ctl(ety, "DRETYAUTO", "Automatyczny wydruk etykiety po ustaleniu nowego pojemnika", C::Check, {}, 0,
             false, allBut({8, 9, 12, 13}))
      << ctl(ety, "BARKODVERT", "Kod kreskowy pionowo", C::Check, {}, 0, false, only({8}));
    // This tab is shown only for kinds 12 and 13 (see tabShown).
    c << ctl(avt, "COMAVT", "Numer portu szeregowego", C::Number)
      << ctl(avt, "ACTIVEAVT1", "Przekaźnik 1 - waga", C::Check)
      << ctl(avt, "ACTIVEAVT2", "Przekaźnik 2 - zwrotnica", C::Check)
      << ctl(avt, "TIMEOUTAVT1", "Przekaźnik 1 ", C::Number)
      << ctl(avt, "TIMEOUTAVT2", "Przekaźnik 2 ", C::Number)
      << ctl(avt, "TARAPOJAVT", "Tara pojemnika", C::Number)
      << ctl(avt, "RZNCAVT", "Dopuszczalna różnica ciężarów: etykieta - pomiar", C::Number)
      << ctl(avt, "INTERVALAVT", "Częstość odczytów (ms)", C::Number);
    // This tab is shown only for kind 10; ACTIVEAVTF stores 0, 1 or 2 for the relay.
    c << ctl(avt2, "COMAVTF", "Numer portu szeregowego", C::Number)
      << ctl(avt2, "ACTIVEAVTF", "Przekaźnik", C::Choice,
             {{"Wyłączony", "0"}, {"Przekaźnik 1", "1"}, {"Przekaźnik 2", "2"}})
      << ctl(avt2, "TIMEOUTAVTF", "Czas przekaźnika", C::Number);
    return c;
}

// The keys written on saving, in their order.
const char* const kWriteOrder[] = {"bDane",
                                   "BcPrzp",
                                   "BezWagi",
                                   "bParity",
                                   "bStop",
                                   "ComWaga",
                                   "ComWagaBD",
                                   "DrEtyAuto",
                                   "FontSizeEty",
                                   "FontSizeEtyS",
                                   "mBlokWyd",
                                   "mBlokWydP",
                                   "mDokad",
                                   "mMagazyn",
                                   "mSkad",
                                   "mWDPojem",
                                   "nbRound",
                                   "NoCheckW",
                                   "nRnd",
                                   "nBarKodTyp",
                                   "ParamEty",
                                   "ArchEty",
                                   "PrDruk",
                                   "PrinterEty",
                                   "Protok_Wagi",
                                   "Shnle_S20",
                                   "SprStbln",
                                   "SprStblnSnhl",
                                   "WagaContRepeat",
                                   "WagaInterval",
                                   "WagaReadTimeout",
                                   "WagaRepeat",
                                   "WagaTarowanieAuto",
                                   "WagaZerowanieAuto",
                                   "ZapisHist",
                                   "ZmianaWiersza",
                                   "BarKodVert",
                                   "ComAvt",
                                   "TimeOutAvt1",
                                   "TimeOutAvt2",
                                   "TaraPojAvt",
                                   "RznCAvt",
                                   "ActiveAvt1",
                                   "ActiveAvt2",
                                   "IntervalAVT",
                                   "ComAvtF",
                                   "TimeOutAvtF",
                                   "ActiveAvtF"};

// Uses up to 12 significant digits, so a stored 0.1 shows as "0.1" and whole numbers show without
// a decimal part.
QString numberText(double x) {
    return QString::number(x, 'g', 12);
}

// Accepts a decimal comma: " 2,5 " becomes 2.5. Empty or unparsable text returns false with `out`
// set to 0.
bool parseNumber(const QString& text, double& out) {
    bool ok = false;
    out = text.trimmed().replace(u',', u'.').toDouble(&ok);
    return ok;
}

} // namespace

// Built once on first use, and every caller gets the same list. toContext follows this order when
// it joins the PARAMETY and BCPRZP parts.
const QList<ParamControl>& ParamControls() {
    static const QList<ParamControl> controls = makeControls();
    return controls;
}

// Kind -1 means no kind chosen; with it, load clears the parameters instead of reading them.
ParamsEditor::ParamsEditor(Tdm& db) : db_(db) {
    work_.TypStnwsk = -1;
}

// A station's description is stored in its row of kind -1, so that row both lists the station and
// supplies its text.
QList<ParamsEditor::StationRow> ParamsEditor::stations() {
    QList<StationRow> out;
    DataSet d = db_.Open(
        QStringLiteral("select distinct stnwsk, pstring as opis from wr_params4 where typ=-1 order by 1"));
    for (d.first(); !d.eof(); d.next())
        out << StationRow{d.str(QStringLiteral("STNWSK")).trimmed(), d.str(QStringLiteral("OPIS")).trimmed()};
    return out;
}

// Kinds are the station's rows with kind 0 or more, each listed once. With no station chosen, the
// list is empty and no query runs.
QList<int> ParamsEditor::kinds() {
    QList<int> out;
    if (work_.Stnwsk.isEmpty()) return out;
    DataSet d = db_.Open(QStringLiteral("select distinct typ from wr_params4 where stnwsk=") +
                         Q(work_.Stnwsk) + QStringLiteral(" and typ>-1 order by 1"));
    for (d.first(); !d.eof(); d.next())
        out << int(d.integer(QStringLiteral("TYP")));
    return out;
}

// Empty for a kind that KindEnabled rejects.
QString ParamsEditor::kindName(int kind) {
    return KindEnabled(kind) ? KindEntry(kind) : QString();
}

// Chooses the station's lowest kind, or -1 when it has none, and loads it.
void ParamsEditor::chooseStation(const QString& key) {
    work_.Stnwsk = key.trimmed();
    const QList<int> k = kinds();
    chooseKind(k.isEmpty() ? -1 : k.first());
}

// Every choice reloads from the database and rebuilds the shown texts, which discards unsaved
// edits.
void ParamsEditor::chooseKind(int kind) {
    work_.TypStnwsk = kind;
    load();
    fill();
}

// Reads the parameters only when both a station and a kind are set; otherwise clears them. The
// description is read separately from the kind -1 row, so it is present even with no kind.
void ParamsEditor::load() {
    if (work_.TypStnwsk >= 0 && !work_.Stnwsk.isEmpty()) {
        InitZmienne4(db_, work_);
        // The load leaves the working flag opposite to the stored value; the editor shows and
        // writes the stored one, once per load (never again on a later fill).
        work_.BezWagi = !work_.BezWagi;
    } else {
        ClearZmienne(work_);
    }
    // opis_ keeps the loaded description, so save writes the description row only when the text
    // changed.
    opis_ = work_.Stnwsk.isEmpty()
                ? QString()
                : db_.ReadString(QStringLiteral("PSTRING"),
                                 QStringLiteral("select pstring from wr_params4 where typ=-1 and stnwsk=") +
                                     Q(work_.Stnwsk));
    work_.par.OPIS = opis_.trimmed();
}

// The snapshot holds the values as loaded; save compares against it to write only changed keys.
// Flags become "1"/"0" and integers plain numbers.
void ParamsEditor::fill() {
    snapshot_.clear();
    values_.clear();
    for (const StationParamField& f : StationParamFields()) {
        const QVariant v = f.get(work_);
        snapshot_.insert(f.key, v);
        QString t;
        switch (f.type) {
        case 'L':
            t = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case 'I':
            t = QString::number(v.toInt());
            break;
        case 'F':
            t = numberText(v.toDouble());
            break;
        default:
            t = v.toString();
        }
        values_.insert(f.key, t);
    }
    // Empty values are shown with their defaults.
    const auto dflt = [this](const char* key, const char* empty, const char* shown) {
        if (values_.value(QLatin1String(key)) == QLatin1String(empty))
            values_.insert(QLatin1String(key), QString::fromLatin1(shown));
    };
    // A stored empty or zero is shown as its default, e.g. PROTOK_WAGI 0 shows as "6". The
    // snapshot keeps the stored value, so saving the shown default counts as a change.
    dflt("PROTOK_WAGI", "0", "6");
    dflt("BPARITY", "", "N");
    dflt("BSTOP", "0", "1");
    dflt("BDANE", "0", "8");
    dflt("COMWAGABD", "", "9600");
    dflt("WAGAREADTIMEOUT", "0", "25");
    dflt("WAGAREPEAT", "0", "20");
    dflt("WAGAINTERVAL", "0", "500");
    dflt("WAGACONTREPEAT", "0", "5");
    // Splits the label geometry into three parts. "5;10" gives PARAMETY.0 "5", .1 "10" and .2
    // empty, because a missing part reads as empty.
    const QStringList geo = values_.value(QStringLiteral("PARAMETY")).split(u';');
    for (int i = 0; i < 3; ++i)
        values_.insert(QStringLiteral("PARAMETY.%1").arg(i), geo.value(i).trimmed());
    // The barcode range is split the same way, into two parts.
    const QStringList bc = values_.value(QStringLiteral("BCPRZP")).split(u';');
    for (int i = 0; i < 2; ++i)
        values_.insert(QStringLiteral("BCPRZP.%1").arg(i), bc.value(i).trimmed());
}

// Edits are ignored outside an editing mode, so values change only between an add, change or
// delete and the following save or cancel.
void ParamsEditor::setValue(const QString& name, const QString& text) {
    if (!editing()) return;
    values_.insert(name, text);
}

// A control is shown only when it is not hidden, its tab is shown and its kind test passes.
// SHNLE_S20 and SPRSTBLNSNHL then also need protocol 6, and auto tare/zero need protocol 1 or 6.
// The protocol is read from the current text, so choosing a new one takes effect at once.
bool ParamsEditor::controlShown(const ParamControl& c) const {
    if (c.hidden || !tabShown(c.tab)) return false;
    const int kind = work_.TypStnwsk;
    if (c.shown && !c.shown(kind)) return false;
    const QString protocol = values_.value(QStringLiteral("PROTOK_WAGI"));
    if (c.name == QLatin1String("SHNLE_S20") || c.name == QLatin1String("SPRSTBLNSNHL"))
        return protocol == QLatin1String("6");
    if (c.name == QLatin1String("WAGATAROWANIEAUTO") || c.name == QLatin1String("WAGAZEROWANIEAUTO"))
        return protocol == QLatin1String("1") || protocol == QLatin1String("6");
    return true;
}

// Reports nothing for an empty name or an installed one; otherwise only reports and leaves the
// value untouched.
QString ParamsEditor::printerProblem(const QStringList& installed) const {
    const QString name = values_.value(QStringLiteral("PRINTERETY")).trimmed();
    if (name.isEmpty() || installed.contains(name)) return {};
    return QStringLiteral("Drukarka etykiet \"") + name +
           QStringLiteral("\" nie jest zainstalowana na tym komputerze");
}

// "AVT" is for kinds 12 and 13, "AVT " for kind 10 and "Waga" for every kind. Any other tab is for
// every kind except 12 and 13.
bool ParamsEditor::tabShown(const QString& tab) const {
    const int kind = work_.TypStnwsk;
    if (tab == QLatin1String("AVT")) return kind == 12 || kind == 13;
    if (tab == QLatin1String("AVT ")) return kind == 10;
    if (tab == QLatin1String("Waga")) return true;
    return kind != 12 && kind != 13;
}

// A new station starts with no key and no kind, so load clears everything; save assigns the key.
void ParamsEditor::addStation() {
    mode_ = AddStation;
    work_.Stnwsk.clear();
    work_.TypStnwsk = -1;
    load();
    fill();
}

// Keeps the station but drops the kind, so the new kind starts from cleared values until pickKind.
void ParamsEditor::addKind() {
    mode_ = AddKind;
    work_.TypStnwsk = -1;
    load();
    fill();
}

void ParamsEditor::change() {
    mode_ = Change;
}

void ParamsEditor::deleteStation() {
    mode_ = DeleteStation;
}

void ParamsEditor::deleteKind() {
    mode_ = DeleteKind;
}

// While adding, picking a kind resets the parameters to their defaults and keeps only the typed
// description. While changing, only the kind number changes and the shown values stay.
void ParamsEditor::pickKind(int kind) {
    if (!editing()) return;
    work_.TypStnwsk = kind;
    if (mode_ == AddKind || mode_ == AddStation) {
        const QString opis = values_.value(QStringLiteral("OPIS"));
        ResetStationParams(work_, true);
        work_.BezWagi = true;
        work_.par.OPIS = opis;
        // Kinds 2 to 4 take MSKAD from the plant's KierZakupu; other kinds get it empty.
        work_.par.MSKAD = kind >= 2 && kind <= 4 ? st().plant.KierZakupu : QString();
        fill();
    }
}

// Leaves editing and reloads the current station and kind, dropping the edits.
void ParamsEditor::cancel() {
    mode_ = Idle;
    chooseKind(work_.TypStnwsk);
}

// Moves the texts into the parameters in control order. A number field holding a non-number stops
// the move with that field's caption in the message; fields before it have already been set. Empty
// number fields count as 0.
bool ParamsEditor::toContext(QString& message) {
    QString geo, bc;
    for (const ParamControl& c : ParamControls()) {
        QString v = values_.value(c.name);
        if (c.kind == ParamControl::Number) {
            double x = 0;
            if (!v.trimmed().isEmpty() && !parseNumber(v, x)) {
                message = QStringLiteral("Pole \"") + c.caption.trimmed() +
                          QStringLiteral("\" musi być liczbą: ") + v;
                return false;
            }
            if (v.trimmed().isEmpty()) v = QStringLiteral("0");
        }
        // Geometry parts are joined in control order: "5", empty and "7" give "5;0;7", because an
        // empty number has already become 0.
        if (c.name.startsWith(QLatin1String("PARAMETY."))) {
            geo += (geo.isEmpty() && c.name.endsWith(u'0') ? QString() : QStringLiteral(";")) + v.trimmed();
            continue;
        }
        // Barcode parts use the raw texts, so empty parts stay empty. "3" and "8" give "3;8"; two
        // empties give ";", which is stored as empty.
        if (c.name.startsWith(QLatin1String("BCPRZP."))) {
            const QString raw = values_.value(c.name).trimmed();
            bc += (c.name.endsWith(u'0') ? QString() : QStringLiteral(";")) + raw;
            continue;
        }
        // Names with no entry in the parameter table are skipped.
        const StationParamField* f = FindStationParam(c.name);
        if (!f) continue;
        switch (f->type) {
        case 'L':
            f->set(work_, v == QLatin1String("1"));
            break;
        // Integers are truncated, so "2,9" stores 2; an unparsable text stores 0.
        case 'I': {
            double x = 0;
            parseNumber(v, x);
            f->set(work_, int(x));
            break;
        }
        case 'F': {
            double x = 0;
            parseNumber(v, x);
            f->set(work_, x);
            break;
        }
        default:
            f->set(work_, v.trimmed());
        }
    }
    work_.par.PARAMETY = geo;
    work_.par.BCPRZP = bc == QLatin1String(";") ? QString() : bc;
    // Any rounding other than 1 or 2 is stored as 3.
    if (work_.par.NBROUND != 1 && work_.par.NBROUND != 2) work_.par.NBROUND = 3;
    return true;
}

// DigitsInt of the largest key sets how many keys are checked, starting from SW01; the first free
// one is returned. With SW01 and SW03 present and 3 read from "SW03", SW02 is returned. If none is
// free, the next number is used, or empty past 99.
QString ParamsEditor::newStationKey() {
    const QString max =
        db_.ReadString(QStringLiteral("ST"), QStringLiteral("select max(stnwsk) as st from WR_PARAMS4"));
    const int n = DigitsInt(max);
    for (int i = 1; i <= n && i <= 99; ++i) {
        const QString key = QStringLiteral("SW%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!db_.Jest(QStringLiteral("select stnwsk from WR_PARAMS4 where stnwsk=") + Q(key))) return key;
    }
    return n + 1 <= 99 ? QStringLiteral("SW%1").arg(n + 1, 2, 10, QLatin1Char('0')) : QString();
}

// Text for the history lines: flags as True/False, strings through Q, floats through FloatLit,
// everything else as an integer.
QString ParamsEditor::shownOld(const StationParamField& f, const QVariant& v) const {
    switch (f.type) {
    case 'L':
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case 'S':
        return Q(v.toString());
    case 'F':
        return FloatLit(v.toDouble());
    default:
        return QString::number(v.toInt());
    }
}

// Takes the mode first because end() resets it. Every return passes through end(), so editing ends
// whatever the outcome.
bool ParamsEditor::save(QString& message) {
    const Mode mode = mode_;
    const auto end = [this](bool ok) {
        const QString key = work_.Stnwsk;
        const int kind = work_.TypStnwsk;
        mode_ = Idle;
        work_.Stnwsk = key;
        work_.TypStnwsk = kind;
        return ok;
    };
    message.clear();
    // Deleting runs none of the checks. Deleting a station removes all its rows; deleting a kind
    // removes only that kind's rows. History is written only when the delete succeeded.
    if (mode == DeleteStation || mode == DeleteKind) {
        const QString sql =
            QStringLiteral("delete from WR_PARAMS4 where stnwsk=") + Q(work_.Stnwsk) +
            (mode == DeleteKind ? QStringLiteral(" and typ=") + IntLit(work_.TypStnwsk) : QString());
        const bool ok = db_.RunSQL(sql);
        if (!ok)
            message = db_.LastError;
        else
            WriteHist(db_, work_, sql);
        return end(ok);
    }
    if (mode == Idle) return end(false);
    // Each failed check overwrites the message, so only the last one is reported. Any message
    // stops the save before anything is written.
    if (work_.TypStnwsk == -1) message = QStringLiteral("Nieustalony rodzaj pracy\r\n");
    if (work_.Stnwsk.isEmpty() && mode != AddStation)
        message = QStringLiteral("Nieustalona nazwa stanowiska");
    const QString com = values_.value(QStringLiteral("COMWAGA")).trimmed();
    if ((work_.TypStnwsk == 10 && com == values_.value(QStringLiteral("COMAVTF")).trimmed()) ||
        (work_.TypStnwsk == 12 && com == values_.value(QStringLiteral("COMAVT")).trimmed()))
        message = QStringLiteral("Waga i zwrotnica nie mogą być podłączone do tego samego portu");
    // Values are moved into the parameters only when the checks passed; a number error leaves its
    // text in the message.
    if (message.isEmpty()) toContext(message);
    // A new station's key is assigned last, once the values are known to be valid.
    if (message.isEmpty() && mode == AddStation) {
        work_.Stnwsk = newStationKey();
        if (work_.Stnwsk.isEmpty())
            message =
                QStringLiteral("Nie można dopisać stanowiska: zajęte są wszystkie klucze od SW01 do SW99");
    }
    if (!message.isEmpty()) return end(false);

    WriteHist(db_, work_, QStringLiteral("WR_Param: Zmiany"));
    // Adding writes every key; changing writes only keys whose value differs from the snapshot.
    const bool all = mode == AddStation || mode == AddKind;
    // All writes run in one transaction. After the first failed write the remaining keys are
    // skipped, and the transaction ends as failed.
    db_.StartSQLA();
    bool ok = !db_.transactionFailed();
    QStringList lines;
    for (const char* k : kWriteOrder) {
        const StationParamField* f = FindStationParam(QLatin1String(k));
        if (!f || !ok) continue;
        const QVariant now = f->get(work_), old = snapshot_.value(f->key);
        if (!all && now == old) continue;
        ok = WriteStnPar(db_, work_, *f);
        lines << QStringLiteral("WR_Param:") + QLatin1String(k) + QStringLiteral(" : ") + shownOld(*f, old) +
                     QStringLiteral(" -> ") + shownOld(*f, now);
    }
    const QString opis = work_.par.OPIS;
    // The description lives in the kind -1 row. update or insert creates that row for a new
    // station and rewrites it when the text changed.
    if (ok && (opis != opis_.trimmed() || mode == AddStation)) {
        ok = db_.RunSQL(
            QStringLiteral("update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,pstring,"
                           "pblob) values (") +
            QC(work_.Stnwsk) + QStringLiteral("-1,") + QC(QStringLiteral("STNWSKOPIS")) +
            QC(QStringLiteral("S")) + QStringLiteral("0,0,") + QC(opis) + Q(QString()) +
            QStringLiteral(") "));
        lines << QStringLiteral("StnwskOpis : ") + Q(opis_.trimmed()) + QStringLiteral(" -> ") + Q(opis);
    }
    // Per-key history lines are written only after a successful end, so a failed save leaves only
    // the opening "Zmiany" line.
    if (!db_.EndSQLA(ok) || !ok) {
        message = db_.LastError.isEmpty() ? QStringLiteral("Parametry nie zostały zapisane") : db_.LastError;
        return end(false);
    }
    for (const QString& l : lines)
        WriteHist(db_, work_, l);
    WriteHist(db_, work_, QStringLiteral("WR_Param: Koniec zmian"));
    WriteLog(QStringLiteral("Po zmianie parametrów"));
    LogStationSettings(work_);
    // Keeps the saved description as the loaded one, for the next comparison.
    opis_ = opis;
    return end(true);
}

} // namespace wg
