/*
 * Backs the general parameters window with a table of definitions, one row per Og setting, giving
 * caption, kind, case, length, parameter name and history form. FormShow copies the plant part of
 * the working state into two maps: values_ (what is edited) and shown_ (what was last stored).
 * setValue edits values_, and fieldLeft checks typed codes against the database. btnSaveClick
 * compares the two maps and writes only changed settings plus those marked always. After each
 * successful write it updates st().plant and shown_, and it records the changed settings in the
 * history.
 */
#include "shell/GeneralParams.h"

#include "core/Barcode.h"
#include "core/Literals.h"
#include "core/Notice.h"
#include "core/Numbers.h"
#include "core/State.h"
#include "core/Station.h"
#include "db/History.h"
#include "db/Params.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "ops/StationParams.h"

#include <QRegularExpression>

namespace wg {

namespace {

using enum Og;

// How a written change is recorded in the history: not at all, both values as they are, the new
// value as an SQL literal, as booleans, as integers.
enum class Hist { None, Raw, Quoted, Bool, Int };

struct Def {
    // Must equal the row's position in defs(), because def() and ogField() index the list by
    // int(f).
    Og f;
    const char* caption;
    OgKind kind;
    // Upper-cased by setValue as typed.
    bool upper;
    // setValue truncates to this many characters; 0 means no limit.
    int maxLength;
    const char* param;   // the parameter's name; for the barcode positions the layout's (BC, BC29)
    const char* histKey; // "Og: …" as recorded
    Hist hist;
    // Written at every save even when unchanged, but recorded in the history only when changed.
    bool always; // written at every save
};

// Every setting in the window's order (the order of Og).
const QList<Def>& defs() {
    using K = OgKind;
    // Built once; the rows follow the order of Og, on which every lookup by int(f) depends.
    static const QList<Def> d = {
        {KodPalety, "Kod asortymentowy palety", K::Text, true, 0, "cKodPalety", "Og: cKodPalety", Hist::Raw,
         false},
        {KodyPojem, "Kod asortymentowe pojemników rozdzielone przecinkami", K::Text, true, 0, "cKodyPojem",
         "Og: cKodyPojem", Hist::Raw, false},
        {SzukPocz, "od początku nazwy", K::Check, false, 0, "mKrtSzukPocz", "Og: mKrtSzukPocz", Hist::Bool,
         false},
        {Cena, "Nazwa pola z ceną ewid.", K::PriceColumn, false, 0, "cenaewid", "Og: cenaewid ", Hist::Quoted,
         false},
        {KierZakupu, "Symbol kierunku zakupu", K::Text, false, 0, "KierZakupu", "Og: KierZakupu",
         Hist::Quoted, false},
        {RejZakupu, "Nr rejestru zakupu", K::Integer, false, 0, "RejZakupu", "Og: RejZakupu ", Hist::Int,
         false},
        {EtFrma, "Nazwa firmy na etykiecie", K::Text, false, 0, "EtFrma", "Og: EtFrma ", Hist::Quoted, false},
        {BCdl, "Długość kodu", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCmp, "Ilość miejsc po przec.", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCAp, "Kod asortymentu od znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCAk, "do znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCPp, "Nr partii od znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCPk, "do znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCCp, "Ciężar od znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCCk, "do znaku", K::Position, false, 2, "BC", "", Hist::None, true},
        {BCdl29, "Długość kodu", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BCmp29, "Ilość miejsc po przec.", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BCAp29, "Kod asortymentu od znaku", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BCAk29, "do znaku", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BCCp29, "Ciężar od znaku", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BCCk29, "do znaku", K::Position, false, 2, "BC29", "", Hist::None, true},
        {BarKod29, "Dopuszczalny kod kreskowy bez partii (29...)", K::Check, false, 0, "BB29", "", Hist::None,
         true},
        {TBlokWyd, "Tolerancja dla blokady wydania poniżej stanu (kg)", K::Number, false, 0, "TBlokWyd", "",
         Hist::None, false},
        {TolPartia, "Tolerancja dla stanu partii (kg)", K::Number, false, 0, "TolPartia", "", Hist::None,
         false},
        {TBlokWydP, "Min. stan partii  (kg) dla blokady wydania", K::Number, false, 0, "TBlokWydP", "",
         Hist::None, false},
        {ZmStanPart, "Ilość dla domyślnej partii  (kg) ", K::Number, false, 0, "ZmStanPart", "", Hist::None,
         false},
        {MagKPart, "Magazyn  korekt partii", K::Text, true, 3, "MagKPart", "Og: MagKPart ", Hist::Quoted,
         false},
        {MagBuf, "Magazyn  \"bufor\"", K::Text, true, 3, "MagBuf", "", Hist::None, true},
        {WritMagBuf, "Zapis do magazynu \"bufor\"", K::Check, false, 0, "WritMagBuf", "", Hist::None, true},
        {PartieKama, "Stany partii w Kama", K::Check, false, 0, "PartieKama", "", Hist::None, false},
        {GrMWo, "Mięso woł.", K::Text, true, 0, "GrMWo", "Og: GrMWo ", Hist::Quoted, false},
        {GrMWp, "Mięso wp.", K::Text, true, 0, "GrMWp", "Og: GrMWp ", Hist::Quoted, false},
        {GrMDr, "Drób", K::Text, true, 0, "GrMDr", "Og: GrMDr ", Hist::Quoted, false},
        {GrMWoTxt, "Mięso woł.", K::Text, true, 0, "GrMWoTxt", "Og: GrMWoTxt ", Hist::Quoted, false},
        {GrMWpTxt, "Mięso wp.", K::Text, true, 0, "GrMWpTxt", "Og: GrMWpTxt ", Hist::Quoted, false},
        {GrMDrTxt, "Drób", K::Text, true, 0, "GrMDrTxt", "Og: GrMDrTxt ", Hist::Quoted, false},
        {AsorPlt, "Kod asortymentowe:                 Półtusze", K::Text, true, 0, "AsorPlt", "Og: AsorPlt ",
         Hist::Quoted, false},
        {AsorCwP, "Ćwierci przednie", K::Text, true, 0, "AsorCwP", "Og: AsorCwP ", Hist::Quoted, false},
        {AsorCwT, "Ćwierci tylne", K::Text, true, 0, "AsorCwT", "Og: AsorCwT ", Hist::Quoted, false},
    };
    return d;
}

const Def& def(Og f) {
    // No lookup by field: correctness rests on the table order matching the enum.
    return defs()[int(f)];
}

// The order of the writes and of the history lines; BCdl stands for the layout BC, BCdl29 for BC29.
const QList<Og> kWriteOrder = {
    KodPalety, KodyPojem, SzukPocz,  KierZakupu, RejZakupu,  EtFrma,     Cena,       AsorPlt, AsorCwP,
    AsorCwT,   TBlokWyd,  TBlokWydP, TolPartia,  ZmStanPart, MagKPart,   PartieKama, GrMWo,   GrMWp,
    GrMDr,     GrMWoTxt,  GrMWpTxt,  GrMDrTxt,   MagBuf,     WritMagBuf, BCdl,       BCdl29,  BarKod29};
// Index i of kBc matches index i of positionsOf(BC, true), and kBc29 matches positionsOf(BC29,
// false), which has no PP or PK.
const QList<Og> kBc = {BCdl, BCmp, BCAp, BCAk, BCPp, BCPk, BCCp, BCCk};
const QList<Og> kBc29 = {BCdl29, BCmp29, BCAp29, BCAk29, BCCp29, BCCk29};

// Every setting of kind Text or PriceColumn in defs() has a case here, which write() relies on
// when it dereferences the result; for other settings, nullptr tells FormShow to skip.
QString PlantParams::*textMember(Og f) {
    switch (f) {
    case KodPalety:
        return &PlantParams::cKodPalety;
    case KodyPojem:
        return &PlantParams::cKodyPojem;
    case KierZakupu:
        return &PlantParams::KierZakupu;
    case EtFrma:
        return &PlantParams::EtFrma;
    case Cena:
        return &PlantParams::cenaewid;
    case MagKPart:
        return &PlantParams::MagKPart;
    case MagBuf:
        return &PlantParams::MagBuf;
    case GrMWo:
        return &PlantParams::GrMWo;
    case GrMWp:
        return &PlantParams::GrMWp;
    case GrMDr:
        return &PlantParams::GrMDr;
    case GrMWoTxt:
        return &PlantParams::GrMWoTxt;
    case GrMWpTxt:
        return &PlantParams::GrMWpTxt;
    case GrMDrTxt:
        return &PlantParams::GrMDrTxt;
    case AsorPlt:
        return &PlantParams::AsorPlt;
    case AsorCwP:
        return &PlantParams::AsorCwP;
    case AsorCwT:
        return &PlantParams::AsorCwT;
    default:
        return nullptr;
    }
}

// Covers every Check setting in defs(), which write() dereferences.
bool PlantParams::*flagMember(Og f) {
    switch (f) {
    case SzukPocz:
        return &PlantParams::mKrtSzukPocz;
    case BarKod29:
        return &PlantParams::BB29;
    case WritMagBuf:
        return &PlantParams::WritMagBuf;
    case PartieKama:
        return &PlantParams::PartieKama;
    default:
        return nullptr;
    }
}

// Covers every Number setting in defs(), which write() dereferences.
double PlantParams::*numberMember(Og f) {
    switch (f) {
    case TBlokWyd:
        return &PlantParams::TBlokWyd;
    case TolPartia:
        return &PlantParams::TolPartia;
    case TBlokWydP:
        return &PlantParams::TBlokWydP;
    case ZmStanPart:
        return &PlantParams::ZmStanPart;
    default:
        return nullptr;
    }
}

// The "1"/"0" form that checked() and setChecked() use.
QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Order DL, MP, AP, AK, then PP, PK only with the batch, then CP, CK: eight values or six.
QList<int> positionsOf(const BarcodeLayout& l, bool withBatch) {
    QList<int> v = {l.DL, l.MP, l.AP, l.AK};
    if (withBatch) v << l.PP << l.PK;
    v << l.CP << l.CK;
    return v;
}

// A tolerance as typed: empty is 0, otherwise a decimal number with "." or "," as the point.
bool readNumber(const QString& text, double& out) {
    // Optional minus, digits, optionally one point followed by digits: "1.5" and "-2,25" match;
    // ".5", "1." and "1e3" do not.
    static const QRegularExpression re(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    const QString t = text.trimmed();
    // out is 0 even when the text is refused, but the caller refuses then anyway.
    out = 0;
    if (t.isEmpty()) return true;
    if (!re.match(t).hasMatch()) return false;
    out = StrToNum(t, 0);
    return true;
}

// For TBlokWyd typed as " 1x " the message names the trimmed caption in quotes, then "1x", then a
// CRLF and the not-saved sentence; trimming drops trailing spaces that some captions carry.
QString refusal(const QString& what, Og f, const QString& text) {
    return what + QStringLiteral(" w polu \"") + QString::fromUtf8(def(f).caption).trimmed() +
           QStringLiteral("\": ") + text.trimmed() + QStringLiteral("\r\nParametry nie zostały zapisane.");
}

} // namespace

// Table order, which is the order of Og.
QList<Og> allSettings() {
    QList<Og> all;
    for (const Def& d : defs())
        all << d.f;
    return all;
}

const OgField& ogField(Og f) {
    // Built on first call from defs(); the static list never changes, so returned references stay
    // valid.
    static const QList<OgField> fields = [] {
        QList<OgField> l;
        for (const Def& d : defs())
            l << OgField{QString::fromUtf8(d.caption), d.kind, d.upper, d.maxLength};
        return l;
    }();
    return fields[int(f)];
}

// An invalid date falls back to today, so kartas() always has a year.
GeneralParams::GeneralParams(Tdm& db, const QDate& docDate)
    : db_(db), docDate_(docDate.isValid() ? docDate : QDate::currentDate()) {}

// A document year Y gives the table name "KartasY".
QString GeneralParams::kartas() const {
    // The document year's card, named here: the window needs no station window to have set it.
    return QStringLiteral("Kartas") + QString::number(docDate_.year());
}

void GeneralParams::FormShow() {
    const PlantParams& p = st().plant;
    priceColumns_.clear();
    Schema schema(db_, {});
    // Only columns whose name starts with "CENA_" in any case are kept, upper-cased.
    for (const QString& c : schema.ListaPol(kartas(), true))
        if (c.toUpper().startsWith(QLatin1String("CENA_"))) priceColumns_ << c.toUpper();
    QHash<int, QString> v;
    // Settings without a member (RejZakupu and the barcode positions) are filled after the loop;
    // Cena gets its raw text here and is replaced below.
    for (const Def& d : defs()) {
        if (auto m = textMember(d.f)) v[int(d.f)] = p.*m;
        if (auto m = flagMember(d.f)) v[int(d.f)] = flagText(p.*m);
        if (auto m = numberMember(d.f)) v[int(d.f)] = QString::number(p.*m, 'g', 15);
    }
    // The stored price column is the part after "CENA_"; an unknown one shows the first column.
    const QString suffix = p.cenaewid.contains(u'_') ? p.cenaewid.section(u'_', 1) : p.cenaewid;
    const QString cena = QStringLiteral("CENA_") + suffix.toUpper();
    // When the card has no price columns this is an empty string.
    v[int(Cena)] = priceColumns_.contains(cena) ? cena : priceColumns_.value(0);
    v[int(RejZakupu)] = QString::number(p.RejZakupu);
    const QList<int> bc = positionsOf(p.BC, true), bc29 = positionsOf(p.BC29, false);
    for (int i = 0; i < kBc.size(); ++i)
        v[int(kBc[i])] = QString::number(bc[i]);
    for (int i = 0; i < kBc29.size(); ++i)
        v[int(kBc29[i])] = QString::number(bc29[i]);
    // Both maps equal, so nothing counts as changed until edited; red flags from a previous
    // showing are dropped.
    values_ = shown_ = v;
    red_.clear();
}

void GeneralParams::setValue(Og f, const QString& v) {
    const OgField& d = ogField(f);
    QString t = d.upper ? v.toUpper() : v;
    // MagKPart (limit 3) typed "ab12" becomes "AB1"; barcode positions are limited to 2
    // characters.
    if (d.maxLength > 0) t = t.left(d.maxLength);
    values_[int(f)] = t;
}

bool GeneralParams::visible(Og f) const {
    // The barcode panels depend on st().ScanPanelOnOpen, the half-carcass codes on FindKind
    // finding kind 2 or 3.
    if (kBc.contains(f) || kBc29.contains(f) || f == BarKod29) return st().ScanPanelOnOpen;
    if (f == AsorPlt || f == AsorCwP || f == AsorCwT) return FindKind(2) >= 0 || FindKind(3) >= 0;
    return true;
}

// ---------------------------------------------------------------- checks

bool GeneralParams::codeExists(const QString& sql) {
    // A database error counts as a code not found, so the field turns red instead of the error
    // escaping.
    try {
        return db_.Jest(sql);
    } catch (const fb::Error&) {
        return false;
    }
}

bool GeneralParams::check(Og f) {
    const QString t = value(f).trimmed();
    // Empty fields always pass; only typed codes are looked up.
    if (t.isEmpty()) return true;
    const auto asort = [&](const QString& code) {
        return codeExists(QStringLiteral("select asort from ") + kartas() +
                          QStringLiteral(" where asort = ") + Q(code));
    };
    switch (f) {
    case KodPalety:
    case AsorPlt:
    case AsorCwP:
    case AsorCwT:
        return asort(t);
    case KodyPojem:
        // Empty items are skipped, so "A,,B" checks A and B; the first missing code fails the
        // field.
        for (const QString& code : t.split(u','))
            if (!code.trimmed().isEmpty() && !asort(code.trimmed())) return false;
        return true;
    case KierZakupu:
    case MagKPart:
    case MagBuf:
        // "999" is accepted for these three without a query.
        return t == QLatin1String("999") ||
               codeExists(QStringLiteral("select kierunek from kierunki where kierunek = ") + Q(t));
    case RejZakupu:
        if (t == QLatin1String("0")) return true; // no purchase register
        return codeExists(QStringLiteral("select rej from rejestry where rej = ") + Q(t));
    default:
        return true;
    }
}

bool GeneralParams::fieldLeft(Og f) {
    const bool ok = check(f);
    // Holds the latest result; FormShow clears it.
    red_[int(f)] = !ok;
    return ok;
}

// ---------------------------------------------------------------- save

bool GeneralParams::readNumbers(QHash<int, double>& out) const {
    // Read in this order; the first unreadable value stops the read with its own message.
    for (Og f : {TBlokWyd, TolPartia, TBlokWydP, ZmStanPart}) {
        double x = 0;
        if (!readNumber(value(f), x)) {
            ShowNotice(refusal(QStringLiteral("Niepoprawna liczba"), f, value(f)), kRed);
            return false;
        }
        out[int(f)] = x;
    }
    try {
        out[int(RejZakupu)] = LeadInt(value(RejZakupu));
    } catch (const ConversionError&) {
        ShowNotice(refusal(QStringLiteral("Niepoprawny numer"), RejZakupu, value(RejZakupu)), kRed);
        return false;
    }
    return true;
}

// Writes one setting (a whole barcode layout for BCdl and BCdl29) and, when written, takes it into
// the working state.
bool GeneralParams::write(Og f, const QHash<int, double>& numbers) {
    // st().plant changes only after the store write succeeds, so a failed write leaves the working
    // state as it was.
    PlantParams& p = st().plant;
    const Def& d = def(f);
    const QString name = QString::fromLatin1(d.param);
    switch (d.kind) {
    case OgKind::Text:
        if (!WriteParS(name, value(f))) return false;
        p.*textMember(f) = value(f);
        return true;
    case OgKind::PriceColumn: {
        // "CENA_HURT" is stored as "HURT".
        const QString suffix = value(f).section(u'_', 1);
        if (!WriteParS(name, suffix)) return false;
        p.cenaewid = suffix;
        return true;
    }
    case OgKind::Check:
        if (!WriteParI(name, checked(f) ? 1 : 0)) return false;
        p.*flagMember(f) = checked(f);
        return true;
    case OgKind::Number:
        if (!WriteParF(name, kParGlobal, kParWrb, numbers.value(int(f)))) return false;
        p.*numberMember(f) = numbers.value(int(f));
        return true;
    case OgKind::Integer:
        // RejZakupu is the only Integer setting; its value is the one readNumbers produced.
        if (!WriteParI(name, int(numbers.value(int(f))))) return false;
        p.RejZakupu = int(numbers.value(int(f)));
        return true;
    case OgKind::Position: {
        // Positions as integers, 0 when not a number.
        const bool withBatch = f == BCdl;
        BarcodeLayout l;
        int* at[] = {&l.DL, &l.MP, &l.AP, &l.AK, &l.PP, &l.PK, &l.CP, &l.CK};
        const QList<Og>& fields = withBatch ? kBc : kBc29;
        // For BC29, fields 0–3 fill DL, MP, AP, AK; field 4 jumps to slot 6 (CP) and field 5 to 7
        // (CK), leaving PP and PK as BarcodeLayout sets them.
        for (int i = 0, slot = 0; i < fields.size(); ++i, ++slot) {
            if (!withBatch && slot == 4) slot = 6; // BC29 has no batch positions
            *at[slot] = DigitsInt(value(fields[i]));
        }
        const QString text = BarcodeLayoutText(l, withBatch);
        if (!WriteParS(name, text)) return false;
        (withBatch ? p.BCText : p.BC29Text) = text;
        (withBatch ? p.BC : p.BC29) = l;
        // Every field of the group is reset in both maps to the number stored, so a typed "x"
        // shows as 0 and the fields compare equal at the next save.
        const QList<int> shown = positionsOf(l, withBatch);
        for (int i = 0; i < fields.size(); ++i)
            values_[int(fields[i])] = shown_[int(fields[i])] = QString::number(shown[i]);
        return true;
    }
    }
    // Reached only for a kind not handled above.
    return false;
}

bool GeneralParams::btnSaveClick() {
    // The uncaught-error handler logs this routine name if the save throws.
    SetTraceRoutine(QStringLiteral("ParOgSave"));
    // Cleared first, so lastHistory() reflects only this save.
    lastHistory_.clear();
    // The codes: a missing one is allowed after the question.
    const QList<std::pair<Og, const char*>> codes = {
        {KodPalety, "Błędny kod palety"},
        {KodyPojem, "Błędne kody pojemników"},
        {AsorPlt, "Błędny kod asortymentowy półtusz"},
        {AsorCwP, "Błędny kod asortymentowy ćwierci przednich"},
        {AsorCwT, "Błędny kod asortymentowy ćwierci tylnych"},
        {KierZakupu, "Błędny kod kierunku zakupu"},
        {RejZakupu, "Błędny kod rejestru zakupu"},
        {MagKPart, "Błędny kod magazynu korekt partii"},
        {MagBuf, "Błędny kod magazynu - bufora"},
    };
    QStringList problems;
    // Each call also sets or clears the field's red flag.
    for (const auto& [f, text] : codes)
        if (!fieldLeft(f)) problems << QString::fromUtf8(text);
    // With problems and no confirm handler, or a No answer, the save ends before anything is
    // written.
    if (!problems.isEmpty() && !(confirm && confirm(problems.join(QStringLiteral("\r\n"))))) return false;

    // Numbers: a tolerance that cannot be read is refused, never taken as 0.
    QHash<int, double> numbers;
    // Nothing is written when a number cannot be read.
    if (!readNumbers(numbers)) return false;

    // Writes: what changed since opening (or since the last save), and always the buffer, its
    // switch and the barcode layouts. Only what was written is recorded.
    QStringList history, failed;
    for (Og f : kWriteOrder) {
        const Def& d = def(f);
        // A text comparison: a tolerance shown as "1.5" and retyped "1.50" counts as changed.
        const bool changed = shown_.value(int(f)) != value(f);
        if (!changed && !d.always) continue;
        // A failure is collected and the loop goes on with the remaining settings.
        if (!write(f, numbers)) {
            failed << QString::fromUtf8(d.caption).trimmed() + QStringLiteral(": ") +
                          dm().LastError; // the parameter store writes on dm()
            continue;
        }
        const QString before = shown_.value(int(f)), after = value(f);
        // The next save compares against what was written now.
        shown_[int(f)] = after;
        // Settings written only because they are always written are not recorded.
        if (d.hist == Hist::None || !changed) continue;
        QString line = QString::fromUtf8(d.histKey) + QStringLiteral(" : ");
        switch (d.hist) {
        case Hist::Raw:
            line += before + QStringLiteral(" -> ") + after;
            break;
        case Hist::Quoted:
            // The price column is recorded by its suffix: "CENA_A" to "CENA_B" records A, then B.
            if (f == Cena)
                line += before.section(u'_', 1) + QStringLiteral(" -> ") + Q(after.section(u'_', 1));
            else
                line += before + QStringLiteral(" -> ") + Q(after);
            break;
        case Hist::Bool:
            // "1" is True; anything else, including empty, is False.
            line += QString(before == QLatin1String("1") ? "True" : "False") + QStringLiteral(" -> ") +
                    QString(after == QLatin1String("1") ? "True" : "False");
            break;
        case Hist::Int:
            // The old text through DigitsInt, the new value as readNumbers produced it.
            line += QString::number(DigitsInt(before)) + QStringLiteral(" -> ") +
                    QString::number(int(numbers.value(int(f))));
            break;
        case Hist::None:
            break;
        }
        // Each line ends in CRLF, so the entry is joined with no separator.
        history << line + QStringLiteral("\r\n");
    }
    PlantParams& p = st().plant;
    // Derived values are recomputed from the working state after every save that reaches here,
    // failures included.
    p.KodyPojemSql = QuotedCodeList(p.cKodyPojem);
    // ZmStanPart 50 and TBlokWydP 10 give FloatLit(60).
    p.PartiaProg = FloatLit(p.ZmStanPart + p.TBlokWydP);

    // The history holds only the successful writes and is written even when some writes failed.
    if (!history.isEmpty()) {
        lastHistory_ = history.join(QString());
        WriteHist(db_, lastHistory_);
    }
    if (!failed.isEmpty()) {
        ShowNotice(QStringLiteral("Nie zapisano parametrów:\r\n") + failed.join(QStringLiteral("\r\n")),
                   kRed);
        // Returned after the history is written, so recorded changes stay recorded.
        return false;
    }
    return true;
}

} // namespace wg
