#pragma once
// The main window's logic: the start sequence after the login, the station list and kinds of work,
// the checks before weighing, opening the station window around the scale reading loop, the
// test-mode override panel, the administrator's functions and writing the choice back on close.
// It holds what the window shows; the window only mirrors it and forwards the operator's actions.
#include "core/StationContext.h"
#include "shell/StationSession.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace wg {

// Starts and stops the scale reading loop of a station around its window.
class ReadingLoopControl {
public:
    virtual ~ReadingLoopControl() = default;
    // The station must outlive the loop (until stop()).
    virtual void start(StationContext& station) = 0;
    // Never hangs: a loop that does not end in time is abandoned.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // The running loop, for the station window; none when not running (or in a test).
    virtual scale::ScaleLoop* scaleLoop() const { return nullptr; }
};

class MainControl {
public:
    MainControl();
    ~MainControl();

    // ---- what the window provides (a test gives plain functions)
    // Opens the station window of the kind (the station's TypStnwsk) modally with the caption;
    // false when the kind has none.
    std::function<bool(StationSession& session, const QString& title)> openStation;
    // A plain message box (the database check before dispatch).
    std::function<void(const QString& text)> messageBox;
    // Lets window messages run for the given milliseconds.
    std::function<void(int ms)> processEvents;
    ReadingLoopControl* loop = nullptr;

    // ---- what the window shows
    bool admin = false;        // DbUser is exactly "SYSDBA"
    bool batchRights = false;  // "Partie" and "Korekty partii"
    bool showHistWaga = false; // "HistWaga.dat" exists
    bool testPanel = false;    // the working-date and warehouse override panel
    QStringList stations;      // "  SW01 description"
    int stationIndex = -1;
    QStringList kinds; // entries of the station's kinds of work
    int kindIndex = -1;
    QString label1 = QStringLiteral("Stanowisko wagowe");
    bool wazenieEnabled = true;
    bool valid = false;      // the current choice passed CheckChoice
    bool printsPage = false; // page "Wydruki": administrator and kind 2 or 3
    QString caption;
    int year = QDate::currentDate().year(); // the year field of the functions page

    // Override panel (test mode).
    QStringList warehouses; // "CODE    name"
    int warehouseIndex = -1;
    QStringList days; // "dd.MM.yyyy", newest first
    int dayIndex = -1;

    int kindsHeight() const { return int(kinds.size()) * 25 + 30; }

    // The station and kind chosen, with their loaded parameters and the working and document
    // dates (the test-mode panel's override included). "Ważenie" opens a station context made from
    // it; what the station leaves (its dates and parameters) comes back into it when the window
    // closes.
    StationContext& choice() { return *choice_; }
    const StationContext& choice() const { return *choice_; }
    // The context of the open station window; null when none is open.
    StationContext* openStationContext() const { return open_; }

    // ---- actions
    // Steps of the start after a successful login: rights, plant parameters, station list, the
    // last station and kind, the parameters of the choice and the caption.
    void start();
    void FillKinds();
    void rgRodzajClick(int index);
    void cmbStnwskCloseUp(int index);
    // Validates the choice (with `full`, showing the first failure) and loads its parameters.
    bool CheckChoice(bool full);
    void btnWazenieClick();
    // Writes the station and kind back to the configuration file; says what could not be written
    // to the database for want of a connection (the writes themselves go to the log).
    void FormClose();

    // The message of the database check before the dispatch window; empty when it may open.
    QString dispatchCheck();

    void fillWarehouses();
    void fill30();
    void pickDay(int index);
    void pickWarehouse(int index);
    void resetDate(); // "R"
    void applyOverride();

    // Administrator's functions; `progress` gets one line per step, the result is the summary.
    QString testFazy();
    QString testProcedures(const std::function<void(const QString&)>& progress);
    QString testWholeDatabase(const std::function<void(const QString&)>& progress);

    // Station parameters window: remembers the choice around it (see btnParamClick).
    void beforeParamWindow();
    void afterParamWindow();

private:
    void reportUnwritten();
    void afterKindsFilled();
    void wait(int ms);
    void choiceChanged();
    std::unique_ptr<StationContext> choice_;
    StationContext* open_ = nullptr;
    QString savedStnwsk_, savedRodzaj_;
    int savedTyp_ = -1;
};

// Kinds of work whose station window this build has no use for: 12 opens none.
inline bool KindOpensWindow(int kind) {
    return kind != 12;
}

} // namespace wg
