// The spice issue station: lifecycle, fields, focus and keys.
#include "production/Spice.h"

#include "core/Dates.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/Station.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/CodeEntry.h"
#include "ops/Lookups.h"
#include "ops/Save.h"
#include "ops/StationParams.h"
#include "scale/Settings.h"

namespace wg {

namespace {
// Makes an empty field; the constructor gives one to each field, each label and the reading
// button, so none of those members is null afterwards.
std::shared_ptr<PlainField> plain() {
    return std::make_shared<PlainField>();
}

// Reads the number a setting part starts with, after trimming; when LeadInt throws ConversionError
// the part counts as 0, which leaves the layout invalid.
int leadingNumber(const QString& s) {
    try {
        return LeadInt(s.trimmed());
    } catch (const ConversionError&) {
        return 0;
    }
}
} // namespace

// Splits at the first ';': "3;5" gives start 3 and length 5. Without a ';' both stay 0, so valid()
// is false and scans are taken whole.
PackageCodeLayout PackageCodeLayout::parse(const QString& setting) {
    const qsizetype semi = setting.indexOf(u';');
    PackageCodeLayout l;
    if (semi < 0) return l;
    l.start = leadingNumber(setting.left(semi));
    l.length = leadingNumber(setting.mid(semi + 1));
    return l;
}

PackageCode SplitPackageCode(const PackageCodeLayout& layout, const QString& scanned) {
    PackageCode c;
    const QString t = scanned.trimmed();
    // Without a valid layout the trimmed scan is the assortment; an empty scan fails with no error
    // text, so ScanPackage shows no notice.
    if (!layout.valid()) {
        c.asort = t;
        c.ok = !t.isEmpty();
        return c;
    }
    // end is the last position of the assortment. Start 3 and length 5 give end 7, so "AB12345XYZ"
    // (10 characters) passes, while a 6-character code is refused.
    const qsizetype end = layout.start - 1 + layout.length;
    if (t.size() < end) {
        c.error = QStringLiteral("Kod paczki za krótki: ") + t + QStringLiteral(" (asortyment od pozycji ") +
                  QString::number(layout.start) + QStringLiteral(", długość ") +
                  QString::number(layout.length) + u')';
        return c;
    }
    // Counting from 1 means index start-1: with start 3 and length 5 the assortment of
    // "AB12345XYZ" is "12345".
    c.asort = t.mid(layout.start - 1, layout.length).trimmed();
    // The batch is at most 20 characters right after the assortment ("XYZ" above); a code that
    // ends with the assortment gives an empty batch.
    c.batch = t.mid(end, 20).trimmed();
    // An assortment part made only of spaces fails even when the code is long enough.
    c.ok = !c.asort.isEmpty();
    if (!c.ok) c.error = QStringLiteral("Kod paczki bez kodu asortymentu: ") + t;
    return c;
}

// ops_ works on the same database and station context as the controller.
SpiceStation::SpiceStation(Tdm& db, StationContext& stn, QObject* parent)
    : QObject(parent), db_(db), stn_(stn), ops_(std::make_unique<StationOps>(db, stn)) {
    for (auto* p : {&dokad_, &asort_, &partia_, &brutto_, &asortP_, &lbDokad_, &lbAsort_, &lbAsortP_,
                    &dtField_, &btnWaga_})
        *p = plain();
}

SpiceStation::~SpiceStation() = default;

// None and Grid have no field: callers get an empty FieldRef, so text() returns an empty string
// and setText() does nothing for them.
FieldRef SpiceStation::field(Sp f) const {
    switch (f) {
    case Sp::Dokad:
        return dokad_;
    case Sp::Asort:
        return asort_;
    case Sp::Partia:
        return partia_;
    case Sp::Brutto:
        return brutto_;
    case Sp::AsortP:
        return asortP_;
    case Sp::Dt:
        return dtField_;
    default:
        return {};
    }
}

QString SpiceStation::text(Sp f) const {
    const FieldRef r = field(f);
    return r ? r->text() : QString();
}

void SpiceStation::setText(Sp f, const QString& t) {
    const FieldRef r = field(f);
    if (!r) return;
    // The weight keeps what was typed; codes are upper-cased, so "ab12" is stored as "AB12".
    r->setText(f == Sp::Brutto ? t : t.toUpper());
    emitChanged();
}

// Only the three code fields have a name label; any other value gives an empty string.
QString SpiceStation::label(Sp f) const {
    switch (f) {
    case Sp::Dokad:
        return lbDokad_->text();
    case Sp::Asort:
        return lbAsort_->text();
    case Sp::AsortP:
        return lbAsortP_->text();
    default:
        return {};
    }
}

// ---------------------------------------------------------------- lifecycle

void SpiceStation::FormShow() {
    StationContext& s = stn_;
    SetTrace(QStringLiteral("TfmRoPrz"), QStringLiteral("FormShow"));
    // The layout is parsed only here, so a changed BCPRZP setting is used from the next FormShow;
    // label1_ shows the setting next to the parsed numbers, e.g. "3;5  3;5".
    bcprzp_ = s.par.BCPRZP;
    layout_ = PackageCodeLayout::parse(bcprzp_);
    label1_ = bcprzp_ + QStringLiteral("  ") + QString::number(layout_.start) + u';' +
              QString::number(layout_.length);

    ScreenBindings& b = s.Bindings;
    // Earlier bindings are dropped first so the shared routines work only on this station's
    // fields.
    b.clearEntries();
    b.Brutto = brutto_;
    b.Asort = asort_;
    b.Partia = partia_;
    b.Dokad = dokad_;
    b.Data = dtField_;
    b.lbAsort = lbAsort_;
    b.btnWaga = btnWaga_;

    // The production date: the weighing's date, the document's date and the year of its tables.
    dt_ = s.DataPracy.isValid() ? s.DataPracy : QDate::currentDate();
    s.DataDok = dt_;
    dtField_->setDate(dt_);
    lbDz_ = u' ' + WeekdayName(0, dt_) + u' ';
    s.KartasCurrent = KartasName(stn_, dt_);
    TRekWaga& rw = s.RekWaga;
    // The station's own values are assigned after InitRW, so they are what the record holds
    // whatever InitRW sets.
    InitRW(rw, dt_, s);
    rw.SKAD = s.par.MSKAD;
    // The destination and document number come back from the station settings that FormClose
    // writes (mdokad, mnumfak).
    rw.DOKAD = ReadStnParS(db_, stn_, QStringLiteral("mdokad"));
    rw.NUMFAK = ReadStnParS(db_, stn_, QStringLiteral("mnumfak"));
    rw.DATA = dt_;
    rw.STANOWISKO = s.Stnwsk;
    rw.NR_TERM = s.TypStnwsk;
    rw.OPERATOR = st().DbUser;
    dokad_->setText(rw.DOKAD);
    // The destination's name is looked up now so its label is filled before the operator moves.
    eNazwaKier(*ops_, rw.DOKAD, *lbDokad_);

    // With a toggleScale hook its result decides whether readings are shown; without one the
    // station's AktywnaWaga flag does.
    setScaleOn(toggleScale ? toggleScale() : bool(s.AktywnaWaga));
    // Runs after rw.DOKAD and dt_ are set, because the day's document and list are queried by
    // them.
    openDay();
    WriteLog(stn_, QStringLiteral("Rozchód przypraw: stanowisko ") + s.Stnwsk + QStringLiteral(" otwarte"));
    // focus_ is cleared so moveTo always runs lbeEnter for the target, even if it had the focus
    // before, and no field gets an exit.
    focus_ = Sp::None;
    // Without a remembered destination the operator starts there, otherwise at the package scan.
    moveTo(dokad_->text().isEmpty() ? Sp::Dokad : Sp::Asort);
    emitChanged();
}

void SpiceStation::FormClose() {
    StationContext& s = stn_;
    // Set first so lbeExit and showReading do nothing while the station is torn down.
    closing_ = true;
    // The reading no longer has a weight field or button to write to.
    s.Bindings.Brutto.reset();
    s.Bindings.btnWaga.reset();
    WriteStnParS(db_, stn_, QStringLiteral("mdokad"), dokad_->text());
    WriteStnParS(db_, stn_, QStringLiteral("mnumfak"), s.RekWaga.NUMFAK);
    // Stored inverted: "bezwagi" is true when readings were off.
    WriteStnParL(db_, stn_, QStringLiteral("bezwagi"), !scaleOn_);
    s.AktywnaWaga = false;
    SaveParExit(db_, stn_);
    s.Bindings.clearEntries();
    WriteLog(stn_, QStringLiteral("Rozchód przypraw: stanowisko ") + s.Stnwsk + QStringLiteral(" zamknięte"));
}

void SpiceStation::btnExitClick() {
    // Set before the hook so field exits during the window's closing look nothing up.
    closing_ = true;
    if (closeWindow) closeWindow();
}

// ---------------------------------------------------------------- date

void SpiceStation::dtChange(const QDate& d) {
    // An invalid date or the date already shown changes nothing, so the day is not reopened.
    if (!d.isValid() || d == dt_) return;
    dt_ = d;
    // The document, its number and the year tables follow the production date.
    stn_.DataDok = d;
    stn_.KartasCurrent = KartasName(stn_, d);
    dtField_->setDate(d);
    lbDz_ = u' ' + WeekdayName(0, d) + u' ';
    stn_.RekWaga.DATA = d;
    // Runs after dt_ is set, because openDay and reopen query by dt_.
    openDay();
    emitChanged();
}

void SpiceStation::btnDtClick(int tag) {
    // 0 jumps to today, any other tag moves from the shown date: -1 gives the day before dt_.
    dtChange(tag == 0 ? QDate::currentDate() : dt_.addDays(tag));
}

// ---------------------------------------------------------------- focus

void SpiceStation::setFocus(Sp f) {
    // Refocusing the same field does nothing, not even changed(); otherwise the old field's exit
    // runs before the new field's enter.
    if (f == focus_) return;
    const Sp old = focus_;
    focus_ = f;
    if (old != Sp::None) lbeExit(old);
    lbeEnter(f);
    emitChanged();
}

// AsortP uses the assortment list too; Dt, Brutto, Grid and None have no list (0).
int SpiceStation::listTag() const {
    switch (focus_) {
    case Sp::Dokad:
        return kTagDokad;
    case Sp::Asort:
    case Sp::AsortP:
        return kTagAsort;
    case Sp::Partia:
        return kTagPartia;
    default:
        return 0;
    }
}

QString SpiceStation::listCaption() const {
    return rEditIni(listTag()).Title;
}

void SpiceStation::lbeEnter(Sp f) {
    if (f == Sp::Grid) {
        // lb1Click looks for "Storno" in this hint to choose a reversal over a save.
        hint_ = QStringLiteral(" [ Storno ważenia: Delete ] ");
        return;
    }
    hint_ = QStringLiteral(" [ Zatwierdzenie rozchodu: Enter ] ");
    // The pick list follows every non-grid field, also Dt and Brutto whose tag is 0.
    stn_.Bindings.PickList = rEditIni(listTag());
    // Only the four list fields become the list's target; entering Dt or Brutto keeps the previous
    // target.
    if (f == Sp::Dokad || f == Sp::Asort || f == Sp::Partia || f == Sp::AsortP) current_ = f;
}

void SpiceStation::lbeExit(Sp f) {
    // Nothing is looked up while closing.
    if (closing_) return;
    if (f == Sp::Asort || f == Sp::AsortP) nameAsort(f);
    if (f == Sp::Dokad) eNazwaKier(*ops_, dokad_->text(), *lbDokad_);
}

// An empty code clears the label; a known code shows the trimmed catalogue name, an unknown one a
// message.
void SpiceStation::nameAsort(Sp f) {
    const QString code = text(f);
    auto& lb = f == Sp::Asort ? lbAsort_ : lbAsortP_;
    if (code.isEmpty())
        lb->setText(QString());
    else
        lb->setText(ops_->NazwaAsort(code) ? ops_->cur.nazwa.trimmed()
                                           : QStringLiteral("Brak odpowiednika w kartotece asortymentów"));
}

// ---------------------------------------------------------------- keys

bool SpiceStation::key(int k, Qt::KeyboardModifiers mods) {
    // Ctrl shortcuts come first and work whatever has the focus; an unknown Ctrl key is not used.
    if (mods & Qt::ControlModifier) {
        switch (k) {
        case Qt::Key_C:
            moveTo(Sp::Dt);
            return true;
        case Qt::Key_Q:
            btnExitClick();
            return true;
        case Qt::Key_W:
            btnWagaClick();
            return true;
        case Qt::Key_T:
            btnTaraClick();
            return true;
        case Qt::Key_Z:
            btnWykazClick();
            return true;
        default:
            return false;
        }
    }
    // In the list only Delete is taken, and it reverses the selected row.
    if (focus_ == Sp::Grid) {
        if (k == Qt::Key_Delete) {
            Storno();
            return true;
        }
        return false;
    }
    // Dt and None get no editing keys; changed() is emitted only when editKey used the key.
    if (focus_ != Sp::None && focus_ != Sp::Dt && editKey(k)) {
        emitChanged();
        return true;
    }
    return false;
}

bool SpiceStation::editKey(int k) {
    // Enter walks Dokad, Asort, Partia, Brutto, AsortP; in Asort it scans the package instead,
    // which moves on only for a known assortment.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        switch (focus_) {
        case Sp::Dokad:
            if (OpenDokad()) moveTo(Sp::Asort);
            return true;
        case Sp::Asort:
            ScanPackage();
            return true;
        case Sp::Partia:
            moveTo(Sp::Brutto);
            return true;
        case Sp::Brutto:
            moveTo(Sp::AsortP);
            return true;
        case Sp::AsortP:
            nameAsort(Sp::AsortP);
            // A produced assortment found in the catalogue is saved at once; otherwise the
            // produced-assortment list opens so the operator can pick one.
            if (ops_->NazwaAsort(asortP_->text()))
                SaveIssue();
            else
                openProducedList();
            return true;
        default:
            return false;
        }
    }
    if (k == Qt::Key_Up) {
        // Indexed by the enum's order (None 0 to AsortP 6): Up in Partia (4) goes to Asort, in
        // Dokad (2) nowhere. Grid (7) never gets here because key() handles it first; Up is used
        // even when nothing moves.
        static const Sp back[] = {Sp::None, Sp::None, Sp::None, Sp::Dokad, Sp::Asort, Sp::Partia, Sp::Brutto};
        const Sp to = back[int(focus_)];
        if (to != Sp::None) moveTo(to);
        return true;
    }
    return false;
}

bool SpiceStation::OpenDokad() {
    const QString code = dokad_->text();
    SearchHook search;
    // The search hook exists only when lists can open; it keeps the filter for btnWykazClick,
    // which clears it after one use.
    if (openList)
        search = [this](const QString& filter) {
            filter_ = filter;
            btnWykazClick();
        };
    // A destination that is not accepted keeps the focus on Dokad.
    if (!OpenKier(*ops_, code, *lbDokad_, search)) return false;
    // The same destination keeps the loaded document and list.
    if (code != stn_.RekWaga.DOKAD) {
        // Another destination: its document of the day and its list.
        stn_.RekWaga.DOKAD = code;
        openDay();
    }
    return true;
}

// ---------------------------------------------------------------- lists, scale, keyboard

void SpiceStation::btnWykazClick() {
    const int tag = listTag();
    // No list for the focused field, or no window hook: nothing happens.
    if (!IsListTag(tag) || !openList) return;
    const TREdit e = rEditIni(tag);
    ListRequest r;
    r.tag = tag;
    r.condition = filter_;
    r.key = e.KeyField;
    r.caption = e.Title;
    // The target is the last list field entered, which need not be the focused one.
    const Sp target = current_;
    r.target = field(target);
    // For batches the record gets the assortment in the field and the source as issue warehouse
    // before the list opens.
    if (tag == kTagPartia) {
        stn_.RekWaga.ASORT = asort_->text();
        stn_.RekWaga.MAGWYD = stn_.RekWaga.SKAD;
    }
    // Runs after a pick to refresh the name label of the field that was filled.
    r.nameRoutine = [this, target] {
        if (target == Sp::Dokad)
            eNazwaKier(*ops_, dokad_->text(), *lbDokad_);
        else if (target == Sp::Asort || target == Sp::AsortP)
            nameAsort(target);
    };
    openList(r);
    filter_.clear();
    if (target != Sp::None) {
        // Cleared so moveTo enters the target again and its pick list and hint are set anew.
        focus_ = Sp::None;
        moveTo(target);
    }
    emitChanged();
}

void SpiceStation::openProducedList() {
    if (!openList) return;
    // The produced assortment is looked for anywhere in the names.
    ListRequest r;
    r.tag = kTagAsort;
    r.key = QStringLiteral("asort");
    r.caption = rEditIni(kTagAsort).Title;
    // This list always fills the produced field, whatever current_ is, and the focus does not
    // move.
    r.target = asortP_;
    r.anywhere = true;
    r.nameRoutine = [this] { nameAsort(Sp::AsortP); };
    openList(r);
    emitChanged();
}

void SpiceStation::showReading(const QString& t) {
    // Readings are dropped while reading is off or the station is closing.
    if (!scaleOn_ || closing_) return;
    brutto_->setText(t);
    emitChanged();
}

void SpiceStation::setScaleOn(bool on) {
    scaleOn_ = on;
    scaleCaption_ = scale::ReadingCaption(on);
    // Enabled when there is no scaleAvailable hook or it reports that a reading can be switched
    // on.
    scaleButtonEnabled_ = !scaleAvailable || scaleAvailable();
    btnWaga_->setText(scaleCaption_);
    emitChanged();
}

void SpiceStation::btnWagaClick() {
    // A disabled button or a missing hook leaves reading as it is.
    if (scaleButtonEnabled_ && toggleScale) setScaleOn(toggleScale());
}

void SpiceStation::btnTaraClick() {
    // Nothing happens without a tare hook.
    if (tareScale) tareScale();
}

void SpiceStation::btnKbdClick() {
    if (showKeyboard) showKeyboard();
}

void SpiceStation::lb1Click() {
    // Before any field is entered the hint is empty, so a click saves.
    if (hint_.contains(QLatin1String("Storno")))
        Storno();
    else
        SaveIssue();
}

} // namespace wg
