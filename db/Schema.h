#pragma once
// The schema engine: existence tests on the system tables, creators that run the scripts of the
// catalogue, the structure comparison of a table with its definition, the two script runners and
// the per-year procedure templates.
//
// Every change the engine makes goes through one place (`exec`), which reports it to `onChange`
// and keeps it in `changes()`. In a dry run nothing is sent to the server: the change is only
// reported, and the existence tests answer as if it had been made, so that a whole refresh can be
// walked to tell what it would do.
#include "db/Query.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

// Gives the lines of a catalogue entry; an unknown name gives an empty list.
using ScriptSource = std::function<QStringList(const QString& name)>;

class Schema {
public:
    Schema(Tdm& q, ScriptSource catalogue);

    // ---- existence tests (names compared as stored: upper case, through the system indexes)
    bool JestTabela(const QString& table);
    bool JestPole(const QString& table, const QString& column);
    bool JestProcedura(const QString& name);
    bool JestTrigger(const QString& name);
    bool JestGenerator(const QString& name);
    bool JestIndeks(const QString& table, const QString& index);
    bool JestRola(const QString& role);
    bool JestWyjatek(const QString& name);
    // Whether `grantee` holds every privilege of `privileges` ("SIUDR" for ALL, "X" for EXECUTE)
    // on `object`; with grant option when asked.
    bool MaPrawa(const QString& grantee, const QString& object, const QString& privileges, bool grantOption);
    bool isReadOnly();

    QStringList ListaPol(const QString& table, bool sorted);
    QString ListaPolIdnx(const QString& index);

    // ---- creators
    // 1 when the table existed, 0 when it was created, -1 when its script failed.
    int DopiszTabele(const QString& table);
    bool DopiszGenerator(const QString& name);
    bool DopiszTrigger(const QString& name);
    // Creates an exception of the catalogue (entry of the same name) when missing.
    bool DopiszWyjatek(const QString& name);
    // GRANT USAGE ON GENERATOR (or EXCEPTION) ... TO ADMINISTRATOR, unless already held.
    bool GrantUsage(const QString& name, const QString& kind = QStringLiteral("GENERATOR"));
    // Adds to an existing table the columns of its catalogue definition that it lacks.
    bool DopiszPola(const QString& entry, QString table = {});
    // Structure comparison: adds the columns of `definition` that `table` lacks. Nullable
    // columns go in one statement; each NOT NULL column on a table with rows is added empty,
    // filled with its default (or zero / empty text) and only then made NOT NULL, so that one
    // refused column cannot take the others down with it.
    bool SpStru(const QString& table, const QStringList& definition);
    // GRANT ALL ... TO ADMINISTRATOR WITH GRANT OPTION, unless already held.
    bool GrantAll(const QString& table);
    // GRANT EXECUTE ON PROCEDURE ... TO ADMINISTRATOR, unless already held.
    bool GrantExecute(const QString& procedure);

    // Whether procedure `name` exists and holds exactly `text`.
    enum class ProcState { Missing, Outdated, Current };
    ProcState stanProcedury(const QString& name, const QStringList& text);
    // Creates or replaces procedure `name` from `text` (a template already instantiated).
    // A procedure whose stored text already is this text is left alone. Returns false on failure.
    bool Procedura(const QString& name, QStringList text, bool grant = true);
    // The year's copy of a template ("XXXX" → year, "YYYY" → year - 1).
    bool ProcNaRok(const QString& templ, int year, bool grant = true);
    // The year tables (MAGA, KAMA, KARTAS with a year) that a procedure text names and the
    // database lacks.
    QStringList brakTabelRocznych(const QStringList& text);
    static QStringList instantiate(const QStringList& text, int year);

    // ---- script runners
    // One statement per line; stops at the first error.
    bool RunScr(const QStringList& script, const QString& title, bool quiet = true);
    // Blocks of lines closed by a line ending in "#"; an error does not stop the next block.
    bool RunScript(const QStringList& script, const QString& title);
    // Runs one statement in the caller's transaction or in a transaction of its own whose
    // commit is checked. Reported as a change.
    bool exec(const QString& sql, const QString& title);

    QStringList script(const QString& name) const { return catalogue_ ? catalogue_(name) : QStringList(); }

    // ---- dry run and reporting
    void setDryRun(bool on) { dryRun_ = on; }
    bool dryRun() const { return dryRun_; }
    const QStringList& changes() const { return changes_; }
    const QStringList& errors() const { return errors_; }
    void clearReport();
    std::function<void(const QString& statement)> onChange;
    std::function<void(const QString& message)> onError;
    QString lastError;

private:
    bool exists(const QString& sql, const fb::Params& params);
    void notePlanned(const QString& sql);
    bool planned(const QString& key) const { return dryRun_ && planned_.contains(key); }
    void reportError(const QString& message);

    Tdm& q_;
    ScriptSource catalogue_;
    bool dryRun_ = false;
    QSet<QString> planned_;
    QStringList changes_, errors_;
};

} // namespace wg
