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
//
// A lost connection (a network error, the server shut down, killed or restarted) is told apart
// from a statement's error: the attachment is dropped, an open explicit transaction counts as
// failed, a write returns false with LastConnectionLost set and lostText() in LastError, a read
// throws an fb::Error with that text (isConnectionLost() stays true). The next operation outside
// a transaction first attaches again with the same login and settings and checks the role again,
// at most once per step of a back-off (100 ms doubling up to 1 s); while the server cannot be
// reached nothing is sent. After a reconnect, commits in doubt are resolved, writes kept during
// the loss run in their order, and onConnection hears of it.
#include "db/DataSet.h"
#include "db/Firebird.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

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
    // The last failed operation failed because the connection is gone (nothing of it was done,
    // unless LastCommitInDoubt).
    bool LastConnectionLost = false;
    // The last EndSQLA(true) lost the connection after the commit was sent: it may have landed.
    bool LastCommitInDoubt = false;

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
    // Ends the connection for good (no reconnect); writes still kept are logged as not written.
    void disconnect();
    bool isConnected() const;
    // The attachment, attached again first when the connection was lost; throws when there is none.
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
    // Runs a write whose RETURNING clause gives one integer (the key the server drew) and returns
    // it; -1 on failure (as RunSQL), 0 when nothing was returned. Without parameters it takes the
    // one round trip of a plain statement.
    qint64 RunSQLKey(const QString& sql, const fb::Params& params = {});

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

    // ---- a lost connection (Reconnect.cpp)
    enum class ConnectionEvent { Lost, Restored };
    // What the operator reads while the connection is down.
    static QString lostText();
    bool connectionLost() const { return lost_; }
    // Losses since the object was made: a long job compares it before and after to tell that it
    // was interrupted.
    long connectionLosses() const { return losses_; }
    // A new attachment replaces the old one after every reconnect: whatever a caller prepared on
    // the old one (statements) belongs to an older generation and must be made again.
    long generation() const { return generation_; }
    // Whether the connection can be used now: when it was lost, attaches again if the back-off
    // allows it (or takes up the background attempt). Never throws.
    bool ensureConnected();
    // Attaches again now whatever the back-off says (waiting for a background attempt first).
    bool reconnect();
    // For a timer: when connected (and no transaction is open) asks the server whether it still
    // answers, one round trip; when lost, attaches again when due. Returns whether connected.
    bool probe();
    // Attach in a thread of its own while the connection is down, so that the caller never waits
    // for an unreachable server; the attempt is taken up by the next probe() or operation.
    void setBackgroundReconnect(bool on) { background_ = on; }
    // Told when the connection is lost and when it is back (with what the reconnect found: commits
    // in doubt resolved, kept writes the server refused), on the thread that uses the object.
    std::function<void(ConnectionEvent, const QStringList& messages)> onConnection;
    // Called right before EndSQLA sends a commit (a test breaks the connection there).
    std::function<void()> beforeCommit;

    // While held, a lost connection stays lost: a job that must not go on over a new connection
    // (the refresh) stops at the loss, and everything after it fails at once.
    class ReconnectHold {
    public:
        explicit ReconnectHold(Tdm& db) : db_(db) { ++db_.holds_; }
        ~ReconnectHold() { --db_.holds_; }
        ReconnectHold(const ReconnectHold&) = delete;
        ReconnectHold& operator=(const ReconnectHold&) = delete;

    private:
        Tdm& db_;
    };

    // ---- writes that belong to no weighing (station settings on close, history rows)
    // Runs a statement outside the explicit transaction; when the connection is lost it is kept
    // and run right after the reconnect, in order with the others (`what` names it for the log and
    // the operator). True when written or kept; false when the server refused it.
    bool RunSQLKept(const QString& sql, const QString& what, const fb::Params& params = {});
    // What is kept and not written yet.
    QStringList keptWrites() const;

    // ---- commits in doubt
    // A commit whose answer was lost: whether it landed is told by a query that finds what the
    // transaction wrote (a row by the key drawn in it).
    struct InDoubt {
        QString check; // a select giving a row when the commit landed
        fb::Params params;
        QString what; // for the log and the operator
        // Told once when the answer is known after a later reconnect (not when resolveInDoubt
        // answers at once).
        std::function<void(bool landed)> resolved;
    };
    // Resolves it now when the server can be reached: first the lost attachment is made sure to be
    // gone (its commit has then landed or never will), then the check runs. 1 landed, 0 did not;
    // -1 not known yet: kept and resolved right after the reconnect.
    int resolveInDoubt(InDoubt d);
    bool hasDoubts() const { return !doubts_.empty(); }

    // Role the connection holds ("NONE" when the requested one was not granted or does not exist).
    QString currentRole();
    // The last statement's round trips are not counted; this counts statements sent, for benchmarks.
    long statementsRun() const { return statements_; }

private:
    struct Deferred {
        QString sql, what;
        fb::Params params;
    };
    struct Doubt {
        InDoubt d;
        qint64 attachment; // the lost attachment whose commit is in doubt
    };
    struct Attempt {
        std::unique_ptr<fb::Attachment> db;
        qint64 id = 0;
        std::optional<fb::Error> error;
    };
    using Clock = std::chrono::steady_clock;

    fb::Rows query(const QString& sql, const fb::Params& params);
    fb::Statement& kept(fb::Transaction& tr, const QString& sql);
    std::optional<DataSet> openWrite(const QString& sql, const fb::Params& params, bool keepPrepared,
                                     const std::function<bool(const fb::Error&)>& keep);
    // Reconnect.cpp
    void handleLost(const fb::Error& e);
    void failLost();
    fb::Error lostError(const fb::Error* cause = nullptr) const;
    bool adopt(Attempt a);
    void attemptFailed(const fb::Error& e);
    static Attempt attach(const fb::ConnectOptions& o);
    bool takeBackground();
    void checkRole();
    void replayKept(QStringList& messages);
    void resolveDoubts(QStringList& messages);
    int settleAndCheck(const InDoubt& d, qint64 lostAttachment);
    bool lostAttachmentGone(qint64 id);

    enum class Result { None, Count, Key };
    qint64 exec(const QString& sql, const fb::Params& params, Result want);
    // A read: lost connections told apart (the attachment let go, an error of the query layer thrown).
    fb::Rows guardedRead(const QString& sql, const std::function<fb::Rows(fb::Transaction&)>& run);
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

    // connection
    std::optional<fb::ConnectOptions> options_; // the login to attach again with
    qint64 attachmentId_ = 0;
    qint64 lostAttachment_ = 0;
    bool lost_ = false;
    long losses_ = 0;
    long generation_ = 0;
    int holds_ = 0;
    bool background_ = false;
    std::future<Attempt> pending_;
    int delayMs_ = 0;
    Clock::time_point nextAttempt_{};
    QString lastAttemptError_;
    std::vector<Deferred> deferred_; // writes kept for the reconnect (RunSQLKept)
    std::vector<Doubt> doubts_;
};

// The program's one data module.
Tdm& dm();

// Where connection errors are shown (a message box in the terminal). Default: standard error.
void setDbMessageSink(std::function<void(const QString&)> sink);
void ShowDbMessage(const QString& text);

using fb::redactSecrets;

} // namespace wg
