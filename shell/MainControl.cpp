/*
 * Holds the main window's state and drives it: start runs once after the login, and station and
 * kind picks go through cmbStnwskCloseUp and rgRodzajClick into the shared choice context.
 * btnWazenieClick validates that choice, copies it into a fresh context for the station window and
 * copies it back when the window is done. beforeParamWindow and afterParamWindow save and restore
 * the choice around the parameters window, and FormClose writes station and kind to the settings.
 * The window supplies openStation, messageBox, processEvents and loop, and each of them may be
 * left unset.
 */
#include "shell/MainControl.h"

#include "core/Config.h"
#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/Station.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "ops/StationParams.h"
#include "scale/Scale.h"
#include "shell/Rights.h"

#include <QDir>

namespace wg {

namespace {
const QString kMain = QStringLiteral("Main");
const QString kWindow = QStringLiteral("Tmf");
} // namespace

MainControl::MainControl() : choice_(std::make_unique<StationContext>()) {}
MainControl::~MainControl() = default;

// Without a processEvents function the wait is skipped entirely.
void MainControl::wait(int ms) {
    if (processEvents) processEvents(ms);
}

void MainControl::choiceChanged() {
    // The local log's lines name the chosen station.
    st().LogStation = choice_->Stnwsk;
}

void MainControl::start() {
    State& s = st();
    StationContext& c = *choice_;
    SetTrace(kWindow, QStringLiteral("FormShow"));
    scale::setScaleTrace(false);
    showHistWaga = scale::ScaleTraceMarker(QDir::currentPath());
    InitParamOg();

    admin = IsAdministrator();
    batchRights = HasBatchRights();
    year = QDate::currentDate().year();

    // Both dates take the state's working date when it is valid, otherwise today.
    c.DataPracy = c.DataDok = s.WorkDate.isValid() ? s.WorkDate : QDate::currentDate();
    c.Stnwsk = s.Ini.readString(kMain, QStringLiteral("Stnwsk"));
    choiceChanged();
    stations = InitCmbStnwsk();
    testPanel = s.TestMode;
    if (testPanel) InitZmienne4(dm(), c);
    if (stations.isEmpty())
        ShowNotice(
            QStringLiteral("Brak wykazu stanowisk pracy\r\n Skontaktuj się z administratorem systemu"));

    // Only a station with a row in WR_PARAMS4 gets its list, kinds and label; otherwise weighing
    // is disabled, but CheckChoice still runs below.
    if (dm().Jest(QStringLiteral("select stnwsk from WR_PARAMS4 where stnwsk=") + Q(StationKey(c)))) {
        label1 = QStringLiteral("Stanowisko wagowe  ") + c.Stnwsk;
        stations = InitCmbStnwsk();
        stationIndex = SelectComboByCode(stations, StationKey(c));
        // -1 when the ini has no TypStnwsk; FillKinds then falls back to the first kind.
        c.TypStnwsk = s.Ini.readInteger(kMain, QStringLiteral("TypStnwsk"), -1);
        FillKinds();
        afterKindsFilled();
    } else {
        ShowNotice(QStringLiteral("Administrator systemu musi skonfigurować stanowisko ważenia"));
        wazenieEnabled = false;
    }
    CheckChoice(false);
    // The warehouse list preselects the warehouse of the chosen station and kind, so it is
    // filled once their parameters are loaded.
    if (testPanel) fillWarehouses();
    caption = TitleText(c);
}

void MainControl::afterKindsFilled() {
    // Weighing is enabled exactly when the station has kinds; the click handler then loads the
    // picked kind and the prints page flag.
    wazenieEnabled = !kinds.isEmpty();
    if (!kinds.isEmpty()) rgRodzajClick(kindIndex);
}

void MainControl::FillKinds() {
    StationContext& s = *choice_;
    kinds.clear();
    kindIndex = -1;
    const QStringList configured = InitRdzStnwsk(StationKey(s));
    if (configured.isEmpty()) return;
    kinds = configured;
    // Entries begin with the kind code right-justified to two characters, so kind 3 is looked for
    // as " 3" and kind 10 as "10".
    const QString wanted = QString::number(s.TypStnwsk).rightJustified(2, u' ');
    // With no match the first entry is chosen, and TypStnwsk is then replaced by that entry's own
    // code.
    kindIndex = 0;
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].left(2) == wanted) {
            kindIndex = i;
            break;
        }
    s.RodzajPracy = kinds[kindIndex];
    s.TypStnwsk = KindCode(s.RodzajPracy);
}

void MainControl::rgRodzajClick(int index) {
    StationContext& s = *choice_;
    if (index < 0 || index >= kinds.size()) return;
    kindIndex = index;
    s.RodzajPracy = kinds[index];
    s.TypStnwsk = KindCode(s.RodzajPracy);
    printsPage = admin && (s.TypStnwsk == 2 || s.TypStnwsk == 3);
}

void MainControl::cmbStnwskCloseUp(int index) {
    StationContext& s = *choice_;
    if (index < 0 || index >= stations.size()) return;
    stationIndex = index;
    // The station code is the entry's first four characters, trimmed.
    s.Stnwsk = stations[index].left(4).trimmed();
    choiceChanged();
    FillKinds();
    afterKindsFilled();
    CheckChoice(false);
    caption = TitleText(s);
}

// The checks run only with full, in the order shown, and only the first failure is shown. Without
// full, or once all pass, UstalParam loads the parameters and true is returned. valid is set true
// at entry, so a non-full call clears an earlier failure.
bool MainControl::CheckChoice(bool full) {
    StationContext& s = *choice_;
    SetTraceRoutine(QStringLiteral("CheckChoice"));
    valid = true;
    if (full) {
        QString msg;
        const QString comboText =
            stationIndex >= 0 && stationIndex < stations.size() ? stations[stationIndex] : QString();
        if (stations.isEmpty())
            msg = QStringLiteral("Nieustalony wykaz stanowisk wagowych");
        else if ((s.Stnwsk.isEmpty() && comboText.isEmpty()) || kindIndex < 0)
            msg = QStringLiteral("Nieustalone stanowisko wagowe");
        else if (!dm().Jest(QStringLiteral("select stnwsk from WR_PARAMS4 ") + StationWhere(s)))
            msg = QStringLiteral("Brak parametrów pracy");
        else if (!kinds.isEmpty() && s.TypStnwsk == -1)
            msg = QStringLiteral("Nieustalony rodzaj stanowiska wagowego");
        if (!msg.isEmpty()) {
            ShowNotice(msg);
            valid = false;
            return false;
        }
    }
    UstalParam(dm(), s);
    return true;
}

QString MainControl::dispatchCheck() {
    Schema schema(dm(), {});
    QString text;
    if (!schema.JestTabela(QStringLiteral("DYSPONENT")))
        text +=
            QStringLiteral("W bazie nie ma tabeli DYSPONENT\rNależy wykonać odświeżanie tabel w programie "
                           "handlowym\r\n");
    // The year is zero-padded to four digits, so a document date in 2024 checks for P_CENNIK2024.
    const QString year = QString::number(choice_->DataDok.year()).rightJustified(4, u'0');
    // Both missing-object messages can add up in one text.
    if (!schema.JestProcedura(QStringLiteral("P_CENNIK") + year))
        text += QStringLiteral("W bazie nie ma procedury P_CENNIK") + year +
                QStringLiteral("\rNależy wykonać odświeżanie procedur w programie handlowym");
    return text;
}

void MainControl::btnWazenieClick() {
    SetTrace(kWindow, QStringLiteral("btnWazenieClick"));
    if (!CheckChoice(true)) return;
    const QString savedCaption = caption;
    // The override panel's day and warehouse reach the choice before it is copied into the
    // station's context.
    if (testPanel) applyOverride();

    // The open station's own context: the choice with its parameters, fresh records, bindings
    // and flags.
    auto station = std::make_unique<StationContext>();
    // The window works on this separate context; its changes reach the choice only when After
    // copies them back.
    StationContext& stn = *station;
    CopyStationChoice(stn, *choice_);
    stn.StopRequested = false;
    const int kind = stn.TypStnwsk;
    // The loop starts before the dispatch check, so even a failed check passes through After,
    // which stops it.
    if (KindOpensWindow(kind) && loop) loop->start(stn);
    const QString title = TitleText(stn);
    WriteLog(stn, title);

    // Whatever happens while the window is open, the loop is stopped before the context goes, the
    // caption restored, and what the station changed (its dates, parameters) kept as the choice.
    struct After {
        MainControl& m;
        QString caption;
        StationContext& stn;
        // Runs on every exit from this method, the early return and exceptions included; declared
        // after station, After is destroyed first, while stn is still alive.
        ~After() {
            m.caption = caption;
            stn.StopRequested = true;
            // Gives the loop 100 ms of event processing to notice StopRequested before it is
            // stopped outright.
            m.wait(100);
            if (m.loop && m.loop->running()) m.loop->stop();
            m.open_ = nullptr;
            CopyStationChoice(*m.choice_, stn);
        }
    } after{*this, savedCaption, stn};

    // Kind 0 needs the dispatch table and the year's price procedure; its window does not open
    // when either is missing.
    if (kind == 0) {
        const QString msg = dispatchCheck();
        if (!msg.isEmpty()) {
            if (messageBox) messageBox(msg);
            return;
        }
    }
    if (KindOpensWindow(kind) && openStation) {
        caption = title;
        // open_ points at the local context only while openStation runs; After sets it back to
        // null.
        open_ = &stn;
        StationSession session{dm(), stn, loop ? loop->scaleLoop() : nullptr};
        openStation(session, title);
    }
}

void MainControl::FormClose() {
    const StationContext& c = *choice_;
    // A failure is shown and logged once: a failed "Stnwsk" skips the second write.
    if (!c.Stnwsk.isEmpty() && !SaveSetting(QStringLiteral("Stnwsk"), c.Stnwsk)) {
        reportUnwritten();
        return;
    }
    // The kind is written only when known, that is not -1.
    if (c.TypStnwsk != -1) SaveSetting(QStringLiteral("TypStnwsk"), QString::number(c.TypStnwsk));
    reportUnwritten();
}

void MainControl::reportUnwritten() {
    Tdm& db = dm();
    // Lists only the writes still kept after one reconnect attempt, each once after duplicates are
    // removed.
    if (db.keptWrites().isEmpty()) return;
    // One more attempt: the server may be back.
    db.reconnect();
    QStringList left = db.keptWrites();
    if (left.isEmpty()) return;
    left.removeDuplicates();
    const QString text = QStringLiteral("Brak połączenia z bazą danych - nie zostały zapisane:\r\n") +
                         left.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\nZapisy zostały wpisane do dziennika programu.");
    // The log gets the same text on a single line, with each line break replaced by "; ".
    WriteLog(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("; ")));
    ShowNotice(text, kRed);
}

void MainControl::beforeParamWindow() {
    StationContext& s = *choice_;
    // The choice is saved before a station without parameters is cleared, so afterParamWindow can
    // restore it.
    savedStnwsk_ = s.Stnwsk;
    savedTyp_ = s.TypStnwsk;
    savedRodzaj_ = s.RodzajPracy;
    if (!dm().Jest(QStringLiteral("select stnwsk from WR_PARAMS4 ") + StationWhere(s))) {
        s.Stnwsk.clear();
        s.RodzajPracy.clear();
        s.TypStnwsk = -1;
        choiceChanged();
    }
}

void MainControl::afterParamWindow() {
    StationContext& s = *choice_;
    stations = InitCmbStnwsk();
    // With an empty list nothing is restored, and the choice stays as beforeParamWindow left it.
    if (stations.isEmpty()) return;
    s.Stnwsk = savedStnwsk_;
    s.TypStnwsk = savedTyp_;
    s.RodzajPracy = savedRodzaj_;
    choiceChanged();
    stationIndex = SelectComboByCode(stations, StationKey(s));
    FillKinds();
    afterKindsFilled();
}

} // namespace wg
