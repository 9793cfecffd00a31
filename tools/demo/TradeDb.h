#pragma once
// The trade program's database objects that the terminal uses (scripts in trade/), created
// in a test or demo database. They stand in for the trade program and are never run against a
// plant's database.
#include "db/Firebird.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg::trade {

// Old: as an older terminal version leaves the database (the refresh still has columns to add).
// Refreshed: with the columns the terminal's refresh adds, as after a refresh.
enum class State { Old, Refreshed };

// One statement of a script: its text and the line it starts on.
struct ScriptStatement {
    QString sql;
    int line = 0;
};

// Splits a script into statements. A statement ends with the current terminator at the end of a
// line (";" until "SET TERM x ;" changes it); comment lines between statements are dropped.
QList<ScriptStatement> splitScript(const QString& text);

// Text of an embedded script ("common", "year", "refreshed"); "XXXX" replaced by `year` when given.
// Its "@catalogue NAME" lines are replaced by the terminal's catalogue entry NAME; empty when the
// script or an entry it names does not exist.
QString tradeScript(const QString& name, int year = 0);

// Outcome of a run: ok, or the failing script, statement and the server's text.
struct Result {
    bool ok = true;
    QString error;
    int executed = 0; // statements run
    int skipped = 0;  // statements skipped because their object already exists
};

using Progress = std::function<void(const QString&)>;

// Runs one script: each statement in its own transaction whose commit is checked. A CREATE TABLE,
// GENERATOR/SEQUENCE, INDEX or ROLE of an existing object and an ALTER TABLE ... ADD of an
// existing column are skipped, so a second run changes nothing. Stops at the first failure.
Result runScript(fb::Attachment& db, const QString& name, const QString& text, const Progress& progress = {});

// Creates role ADMINISTRATOR when missing, the year-independent objects, and the year objects of
// every year in `years`; with State::Refreshed also the columns the refresh adds.
Result createTradeObjects(fb::Attachment& db, const QList<int>& years, State state = State::Old,
                          const Progress& progress = {});

// The trade tables that do not depend on the year, and the year tables' prefixes.
QStringList commonTables();
QStringList yearTables(int year); // MAGA<year>, KAMA<year>, KARTAS<year>

} // namespace wg::trade
