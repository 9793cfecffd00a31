#pragma once
// "Parametry": the administrator's editor of the station parameters (rows of WR_PARAMS4), without
// a display. It lists the stations and, for the chosen one, its kinds of work; it holds the values
// of the chosen station and kind as texts, one per control of the window (ParamControls), and adds,
// changes and deletes stations and kinds. Saving writes what changed through the station parameter
// table (core/StationParamTable.h), each write with its history line.
#include "core/StationContext.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

class Tdm;
struct StationParamField;

// One control of the window: where it is, what it shows, which parameter it edits.
struct ParamControl {
    enum Kind { Text, Number, Check, Choice };
    QString tab;     // "Ogólne", "Waga", "Etykiety", "AVT" (kinds 12, 13), "AVT " (kind 10)
    QString name;    // the value's name: a key of the parameter table, or PARAMETY.n / BCPRZP.n for parts
    QString caption; // the control's caption
    Kind kind = Text;
    QList<QPair<QString, QString>> choices; // caption and value of each choice
    int maxLength = 0;
    bool upper = false;
    std::function<bool(int kind)> shown = nullptr; // null: for every kind
    bool hidden = false;                           // a parameter without a visible control
};

// The controls of the four tabs, in their order.
const QList<ParamControl>& ParamControls();

class ParamsEditor {
public:
    enum Mode { Idle = -1, AddStation = 1, DeleteStation = 2, AddKind = 3, DeleteKind = 4, Change = 5 };

    explicit ParamsEditor(Tdm& db);

    // ---- lists
    struct StationRow {
        QString key, opis;
    };
    QList<StationRow> stations();      // "select distinct stnwsk, pstring as opis … typ=-1"
    QList<int> kinds();                // kinds of the current station
    static QString kindName(int kind); // its entry among the enabled kinds (empty when not enabled)

    // ---- choosing (loads the values of a station and kind)
    void chooseStation(const QString& key);
    void chooseKind(int kind);
    const QString& station() const { return work_.Stnwsk; }
    int kind() const { return work_.TypStnwsk; }

    // ---- the values shown
    QString value(const QString& name) const { return values_.value(name); }
    void setValue(const QString& name, const QString& text);
    bool controlShown(const ParamControl& c) const;
    // What is wrong with the label printer among the `installed` ones (empty: nothing). The name
    // stays as it is, so that a save of other changes does not lose it.
    QString printerProblem(const QStringList& installed) const;
    bool tabShown(const QString& tab) const;

    // ---- editing
    Mode mode() const { return mode_; }
    bool editing() const { return mode_ != Idle; }
    void addStation();       // "Dopisz" (stations)
    void addKind();          // "Dopisz" (kinds)
    void change();           // "Zmień"
    void deleteStation();    // "Usuń" (stations): then save() after the question
    void deleteKind();       // "Usuń" (kinds)
    void pickKind(int kind); // "Możliwe rodzaje pracy" while editing
    void cancel();           // "Rezygnacja"
    // "Zachowaj zmiany": true when written; false with the reason in `message` (nothing written).
    // Editing ends in either case.
    bool save(QString& message);

    // The key of a new station: "SW" and two digits, the first free one; empty when all are taken.
    QString newStationKey();

private:
    void load();
    void fill();
    bool toContext(QString& message);
    QString shownOld(const StationParamField& f, const QVariant& v) const;

    Tdm& db_;
    StationContext work_; // the chosen station and kind, its parameters
    QString opis_;        // OPIS as loaded
    QHash<QString, QString> values_;
    QHash<QString, QVariant> snapshot_; // the parameters as filled
    Mode mode_ = Idle;
};

} // namespace wg
