#pragma once
// The query layer: the one connection, statements with single-value reads and lists, and the
// explicit transaction that writers open and close.
//
// Writes never throw: they return false, keep the error in LastError and write a local log line.
// Reads and list opens throw fb::Error to the caller.
//
// The explicit transaction: after a statement fails inside it, the transaction is rolled back and
// marked failed; later statements of the same writer return false without running, and EndSQLA
// returns false. A save is therefore either whole or absent.
#include "db/DataSet.h"
#include "db/Firebird.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace wg {

class Tdm {
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // State of the last operations.
    QString LastError;
    QString TransError;
    bool Pusty = false;
    int ConnState = -1;
    int LockTimeoutSec = 10; // seconds a write waits for a row another station holds; 0 waits without limit
    // Kind of the last failed write, for writers that retry a whole save: a concurrent station
    // held or changed the row, or inserted the same key first.
    bool LastConflict = false;
    bool LastUniqueViolation = false;

    // ---- connection
    // Checks the working state's user and password with the server, then connects. A problem of
    // the configuration (ConfigProblem, a path without a server) is shown instead of an attempt.
    bool BazaConnect();
    // Credential check through the server's security service. Never the embedded engine.
    bool TestSeSeUser(QString user = {}, QString password = {});
    // Connects with the working state's DbPath, DbUser and DbPass.
    bool dbConnect();
    // Connects with explicit options; no message is shown, the error lands in LastError.
    bool connectWith(const fb::ConnectOptions& o);
    void disconnect();
    bool isConnected() const;
    fb::Attachment& attachment();
    // Server part of a connection string: what stands before its first ':' (all of it when none).
    static QString serverPart(const QString& dbPath);
    // What is wrong with a connection string that names no server (no "server:" in front, or a
    // drive letter there): the operator's message; empty when it names one.
    static QString pathProblem(const QString& dbPath);

    // ---- statements without result
    // A statement with parameters is kept prepared on the connection (its text with "?" markers
    // is the key): prepared at its first run, later runs send only the values, in one round trip.
    bool RunSQL(const QString& sql, const fb::Params& params = {});
    bool RunSQLA(const QString& sql, const fb::Params& params = {}) { return RunSQL(sql, params); }
    // A statement whose failure the writer tolerates (the history line of a save): the server undoes
    // the failed statement alone, the explicit transaction goes on, LastError stays as it was, and
    // the failure is only logged.
    bool RunOptional(const QString& sql, const fb::Params& params = {});
    // Runs a statement and returns the number of rows it changed; -1 on failure (as RunSQL).
    int RunCount(const QString& sql, const fb::Params& params = {});

    // ---- the explicit transaction
    void StartSQLA();
    bool EndSQLA(bool commit);
    bool RlbSQLA() { return EndSQLA(false); }
    bool inTransaction() const;
    bool transactionFailed() const { return txFailed_; }

    // ---- existence and single values (throw on database errors, except Jest)
    bool Jest(const QString& sql, const fb::Params& params = {});
    double ReadFloat(const QString& field, const QString& sql, double def, const fb::Params& params = {});
    int ReadInteger(const QString& field, const QString& sql, int def, const fb::Params& params = {});
    QString ReadString(const QString& field, const QString& sql, const fb::Params& params = {});
    int MReadInteger(const QString& field, const QString& table, int def, const QString& where);
    QString MReadString(const QString& field, const QString& table, const QString& where);

    // ---- lists: rows of a select, or the row of a RETURNING clause or an executed procedure.
    DataSet Open(const QString& sql, const fb::Params& params = {});
    DataSet OpenSQ(const QString& sql, const fb::Params& params = {}) { return Open(sql, params); }
    DataSet OpenSds(const QString& sql, const fb::Params& params = {}) { return Open(sql, params); }
    // The same for writes inside the explicit transaction: an error is caught like RunSQL's and
    // gives nothing.
    std::optional<DataSet> OpenWrite(const QString& sql, const fb::Params& params = {});
    // The same, always kept prepared (also without parameters), and a failure that `keep` accepts
    // (for example a unique-key violation of a row that another station has just inserted) undoes
    // only the statement: the explicit transaction goes on and the result is empty with LastError
    // set. Any other failure ends the transaction as in RunSQL.
    std::optional<DataSet> OpenWriteKeeping(const QString& sql, const fb::Params& params,
                                            const std::function<bool(const fb::Error&)>& keep);
    // A select of at most one row ("first 1"), kept prepared and fetched with its execution in
    // one round trip; reads inside the explicit transaction. Throws like the other reads.
    DataSet ReadRow(const QString& sql, const fb::Params& params);
    // Drops the kept statements (before changes of the schema, which they would hold up).
    void releaseStatements();

    bool EmptyTable(const QString& table);
    static bool NTabela(const QString& name) {
        return name.left(2).compare(QLatin1String("WR"), Qt::CaseInsensitive) == 0;
    }

    // Role the connection holds ("NONE" when the requested one was not granted or does not exist).
    QString currentRole();
    // The last statement's round trips are not counted; this counts statements sent, for benchmarks.
    long statementsRun() const { return statements_; }

private:
    fb::Rows query(const QString& sql, const fb::Params& params);
    fb::Statement& kept(fb::Transaction& tr, const QString& sql);
    std::optional<DataSet> openWrite(const QString& sql, const fb::Params& params, bool keepPrepared,
                                     const std::function<bool(const fb::Error&)>& keep);
    int exec(const QString& sql, const fb::Params& params, bool wantCount);
    fb::Transaction& readTransaction();
    void fail(const fb::Error& e, const QString& sql);
    static QString withRows1(const QString& sql);
    static QString defaultField(const QString& sql);

    std::unique_ptr<fb::Attachment> db_;
    std::unique_ptr<fb::Transaction> tx_;                 // the explicit transaction
    std::unique_ptr<fb::Transaction> readTx_;             // read-only, for reads outside it
    QHash<QString, std::shared_ptr<fb::Statement>> kept_; // prepared statements by their text
    bool txOpen_ = false;
    bool txFailed_ = false;
    long statements_ = 0;
};

// The program's one data module.
Tdm& dm();

// Where connection errors are shown (a message box in the terminal). Default: standard error.
void setDbMessageSink(std::function<void(const QString&)> sink);
void ShowDbMessage(const QString& text);

using fb::redactSecrets;

} // namespace wg
