/*
 * Implements Tdm, the program's database gateway; dm() returns its one static instance. It
 * connects only after the configuration, the path and the credentials pass their checks. Writes
 * run either in their own read-write transaction, committed at once, or in the writer's explicit
 * transaction, opened by StartSQLA and ended by EndSQLA. Reads use the writer's transaction or a
 * long-lived read-only one. Prepared statements are cached by SQL text in kept_, and failures
 * become return values plus the fields LastError, LastConflict, LastUniqueViolation and
 * TransError; once a writer's statement fails, the rest of its transaction is skipped until
 * EndSQLA.
 */
#include "db/Query.h"

#include "core/Log.h"
#include "core/State.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace wg {

namespace {
// A function-local static, so the sink exists before any call to setDbMessageSink. By default it
// prints to stderr in the local 8-bit encoding.
std::function<void(const QString&)>& messageSink() {
    static std::function<void(const QString&)> s = [](const QString& m) {
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    };
    return s;
}
} // namespace

void setDbMessageSink(std::function<void(const QString&)> sink) {
    messageSink() = std::move(sink);
}
void ShowDbMessage(const QString& text) {
    messageSink()(text);
}

// Built on first use. Its destructor disconnects at program exit, which logs the writes it drops.
Tdm& dm() {
    static Tdm instance;
    return instance;
}

Tdm::Tdm() = default;
Tdm::~Tdm() {
    disconnect();
}

// ------------------------------------------------------------------ connection

QString Tdm::serverPart(const QString& dbPath) {
    // Returns what precedes the first colon: "srv/3050:/d/x.fdb" gives "srv/3050". A path with no
    // colon is returned whole.
    const qsizetype colon = dbPath.indexOf(':');
    return colon < 0 ? dbPath : dbPath.left(colon);
}

// Returns an empty string when a server is named. "srv:/d/x.fdb" (colon at 3) passes, and so does
// "c:x.fdb", because path[2] is not a slash. "C:\d\x.fdb", "x.fdb" and ":x.fdb" get the message.
QString Tdm::pathProblem(const QString& dbPath) {
    const QString path = dbPath.trimmed();
    const qsizetype colon = path.indexOf(':');
    // No colon, nothing before it, or a drive letter ("C:\...") before it: no server named.
    const bool driveLetter =
        colon == 1 && path[0].isLetter() && path.size() > 2 && (path[2] == u'\\' || path[2] == u'/');
    if (colon > 0 && !driveLetter) return {};
    return QStringLiteral("Ścieżka bazy danych \"%1\" nie wskazuje serwera. Podaj ją jako serwer:plik bazy, "
                          "np. 127.0.0.1:/dane/baza.fdb (w pliku konfiguracji albo po naciśnięciu F2 w "
                          "oknie logowania)")
        .arg(path);
}

// ConnState is the success flag here. It is -1 until TestSeSeUser sets it to 0, then reset to -1
// so that only a successful connectWith inside dbConnect leaves it at 0.
bool Tdm::BazaConnect() {
    ConnState = -1;
    // What is wrong with the configuration is said as it is, not as a refused password.
    for (const QString& problem : {st().ConfigProblem, pathProblem(st().DbPath)}) {
        if (problem.isEmpty()) continue;
        LastError = problem;
        WriteLog(problem);
        ShowDbMessage(problem);
        return false;
    }
    // The return value is ignored; ConnState carries the outcome.
    TestSeSeUser(st().DbUser, st().DbPass);
    if (ConnState == -1) return false;
    ConnState = -1;
    return dbConnect();
}

// Checks the login against the security service of the server part only, without attaching a
// database. Empty arguments fall back to the configured user and password.
bool Tdm::TestSeSeUser(QString user, QString password) {
    if (user.isEmpty()) user = st().DbUser;
    if (password.isEmpty()) password = st().DbPass;
    try {
        fb::checkService(serverPart(st().DbPath), user, password);
        ConnState = 0;
        return true;
    } catch (const fb::Error& e) {
        // The password never goes to the log or the screen. A value the program could not send
        // (too long, a character outside the code page) is said as it is.
        const QString msg =
            e.isInput() ? e.text() : QStringLiteral("Błędna nazwa użytkownika lub hasło ") + user;
        LastError = e.text();
        WriteLog(msg + QStringLiteral(" User: ") + user + QStringLiteral(" :: ") +
                 QString(e.text()).replace('\n', ' '));
        ShowDbMessage(msg);
        return false;
    }
}

bool Tdm::connectWith(const fb::ConnectOptions& o) {
    // Dropping the old connection first also clears the cached statements, both transactions and
    // the deferred rows (logging them) before the new attach.
    disconnect();
    Attempt a = attach(o);
    if (a.error) {
        ConnState = -1;
        LastError = a.error->text();
        return false;
    }
    db_ = std::move(a.db);
    attachmentId_ = a.id;
    // Counts successful attaches.
    ++generation_;
    ConnState = 0;
    try {
        // A role mismatch is only logged. A throw here comes from the role query itself, and it
        // undoes the attach just made.
        checkRole();
    } catch (const fb::Error& e) {
        db_.reset();
        ConnState = -1;
        LastError = e.text();
        return false;
    }
    options_ = o;
    return true;
}

// An empty wanted role skips the comparison. A mismatch never refuses the connection.
void Tdm::checkRole() {
    const QString wanted = options_ ? options_->role : QStringLiteral("ADMINISTRATOR");
    const QString role = currentRole();
    if (!wanted.isEmpty() && role.compare(wanted, Qt::CaseInsensitive) != 0)
        WriteLog(
            QStringLiteral("Połączenie bez roli %1 (rola: %2) - uprawnienia programu mogą nie wystarczyć")
                .arg(wanted, role));
}

bool Tdm::dbConnect() {
    // Only path, user and password come from the program state. The role, charset, remoteOnly and
    // timeout keep their ConnectOptions defaults.
    fb::ConnectOptions o;
    o.path = st().DbPath;
    o.user = st().DbUser;
    o.password = st().DbPass;
    if (connectWith(o)) return true;
    const QString msg =
        QStringLiteral("dbConnect\r\n") + QString(LastError).replace('\n', QStringLiteral("\r\n"));
    WriteLog(msg);
    ShowDbMessage(msg);
    return false;
}

void Tdm::disconnect() {
    // Deferred rows and writes in doubt are logged before they are cleared, since nothing retries
    // them after this point. Statement texts pass through redactSecrets first.
    if (pending_.valid()) pending_.get(); // an attach in the background ends within its timeout
    for (const Deferred& k : deferred_)
        WriteLog(QStringLiteral("Nie zapisano w bazie danych (brak połączenia): ") + k.what +
                 QStringLiteral(" :: ") + redactSecrets(k.sql));
    for (const Doubt& d : doubts_)
        WriteLog(QStringLiteral("Nie ustalono, czy zapis doszedł do bazy danych: ") + d.d.what);
    deferred_.clear();
    doubts_.clear();
    // The cached statements and both transactions are released before db_, so nothing of the old
    // attachment is left after it.
    kept_.clear();
    tx_.reset();
    readTx_.reset();
    txOpen_ = txFailed_ = false;
    db_.reset();
    options_.reset();
    lost_ = false;
    delayMs_ = 0;
}

bool Tdm::isConnected() const {
    return db_ && db_->isOpen();
}

fb::Attachment& Tdm::attachment() {
    // Inside a writer's transaction a dropped connection is never replaced, because the
    // transaction cannot move to a new attachment. Outside one, ensureConnected may reconnect.
    if (!isConnected() && (txOpen_ || !ensureConnected())) throw lostError();
    return *db_;
}

// The alias R is the field ReadString looks up. trim drops the padding of the role name.
QString Tdm::currentRole() {
    return ReadString(QStringLiteral("R"),
                      QStringLiteral("select trim(current_role) as r from rdb$database"));
}

// ------------------------------------------------------------------ statements

void Tdm::fail(const fb::Error& e, const QString& sql) {
    // A lost connection leaves the writer's transaction and the conflict flags alone and goes
    // through handleLost and failLost.
    if (e.isConnectionLost()) {
        WriteLog(QString(e.text()).replace('\n', ' ') + QStringLiteral(" :: ") + redactSecrets(sql));
        handleLost(e);
        failLost();
        return;
    }
    LastConflict = e.isConflict();
    LastUniqueViolation = e.isUniqueViolation();
    LastError = e.text();
    TransError = e.text();
    // The writer's transaction is rolled back only once. txFailed_ then makes every later exec,
    // RunOptional and openWrite return at once and EndSQLA return false. If the rollback itself
    // fails, the handle is simply dropped.
    if (txOpen_ && !txFailed_) {
        txFailed_ = true;
        try {
            if (tx_) tx_->rollback();
        } catch (const fb::Error&) {
            tx_.reset();
        }
    }
    WriteLog(QString(e.text()).replace('\n', ' ') + QStringLiteral(" :: ") + redactSecrets(sql));
}

// Cached by exact SQL text. The statement is prepared in tr but reused in other transactions of
// the attachment. The returned reference lives only until a later kept call clears the cache or
// releaseStatements runs.
fb::Statement& Tdm::kept(fb::Transaction& tr, const QString& sql) {
    auto it = kept_.find(sql);
    if (it != kept_.end()) return **it;
    // Texts with values inlined would each take a place: the set stays bounded.
    constexpr qsizetype kMaxKept = 96;
    // At 96 entries the whole cache is emptied rather than one entry evicted.
    if (kept_.size() >= kMaxKept) kept_.clear();
    auto s = std::make_shared<fb::Statement>(tr, sql);
    kept_.insert(sql, s);
    return *s;
}

void Tdm::releaseStatements() {
    kept_.clear();
}

// Returns -1 on failure. On success it returns 0, the affected row count (Count) or the returned
// key (Key).
qint64 Tdm::exec(const QString& sql, const fb::Params& params, Result want) {
    if (sql.isEmpty()) return -1;
    if (txOpen_ && txFailed_) {
        // The writer's transaction already failed: nothing more of it runs.
        return -1;
    }
    LastConnectionLost = false;
    if (!txOpen_ && !ensureConnected()) {
        failLost();
        return -1;
    }
    const auto run = [&](fb::Transaction& tr) -> qint64 {
        // Only Key and None without parameters take the one-round-trip paths. Count always goes
        // through a prepared statement, because affected() needs one.
        if (params.empty() && want == Result::Key) {
            // One round trip, the key in its answer.
            const QVariant key = fb::executeImmediateInt(tr.attachment(), tr, sql);
            return key.isNull() ? 0 : key.toLongLong();
        }
        if (params.empty() && want == Result::None) {
            // One round trip: no prepare, no describe.
            fb::executeImmediate(tr.attachment(), tr, sql);
            return 0;
        }
        fb::Statement& s = kept(tr, sql);
        const fb::Rows rows = s.run(tr, params);
        // Reads the first column of the first returned row; no row gives 0.
        if (want == Result::Key) return rows.data.empty() ? 0 : rows.data[0][0].toLongLong();
        return want == Result::Count ? s.affected() : 0;
    };
    try {
        ++statements_;
        qint64 n;
        // Inside the writer's transaction nothing is committed here. Otherwise the statement gets
        // its own transaction; if run or commit throws, that transaction's destructor rolls it
        // back.
        if (txOpen_) {
            n = run(*tx_);
        } else {
            fb::Transaction tr(attachment(), fb::Transaction::Kind::ReadWrite, LockTimeoutSec);
            n = run(tr);
            tr.commit();
        }
        // LastError is cleared only after success, so it holds the last failure until the next
        // successful write.
        LastError.clear();
        return n;
    } catch (const fb::Error& e) {
        fail(e, sql);
        return -1;
    }
}

// Unlike exec, a failure here is only logged. It does not roll back or mark the writer's
// transaction failed, and it does not touch LastError or the conflict flags.
bool Tdm::RunOptional(const QString& sql, const fb::Params& params) {
    if (sql.isEmpty() || (txOpen_ && txFailed_)) return false;
    const auto run = [&](fb::Transaction& tr) {
        if (params.empty())
            fb::executeImmediate(tr.attachment(), tr, sql);
        else
            kept(tr, sql).run(tr, params);
    };
    if (!txOpen_ && !ensureConnected()) return false;
    try {
        ++statements_;
        if (txOpen_) {
            // Each statement is atomic on the server: its failure leaves the transaction usable.
            run(*tx_);
        } else {
            fb::Transaction tr(attachment(), fb::Transaction::Kind::ReadWrite, LockTimeoutSec);
            run(tr);
            tr.commit();
        }
        return true;
    } catch (const fb::Error& e) {
        // Only a lost connection is treated as fatal for the transaction.
        if (e.isConnectionLost()) {
            // Not the statement: the whole transaction is gone with the connection.
            handleLost(e);
            failLost();
            return false;
        }
        WriteLog(QString(e.text()).replace('\n', ' ') + QStringLiteral(" :: ") + redactSecrets(sql));
        return false;
    }
}

int Tdm::RunCount(const QString& sql, const fb::Params& params) {
    // -1 on failure, otherwise the number of rows affected.
    return static_cast<int>(exec(sql, params, Result::Count));
}

qint64 Tdm::RunSQLKey(const QString& sql, const fb::Params& params) {
    // -1 on failure; 0 when the statement returned no row.
    return exec(sql, params, Result::Key);
}

bool Tdm::RunSQL(const QString& sql, const fb::Params& params) {
    // True for any non-negative result, so a statement that touched no row still counts as
    // success.
    return exec(sql, params, Result::None) >= 0;
}

std::optional<DataSet> Tdm::OpenWrite(const QString& sql, const fb::Params& params) {
    // Without parameters the values are inlined in the text, so the statement is prepared once and
    // not cached.
    return openWrite(sql, params, !params.empty(), {});
}

std::optional<DataSet> Tdm::OpenWriteKeeping(const QString& sql, const fb::Params& params,
                                             const std::function<bool(const fb::Error&)>& keep) {
    // keep decides which errors leave the writer's transaction running.
    return openWrite(sql, params, true, keep);
}

std::optional<DataSet> Tdm::openWrite(const QString& sql, const fb::Params& params, bool keepPrepared,
                                      const std::function<bool(const fb::Error&)>& keep) {
    if (sql.isEmpty() || (txOpen_ && txFailed_)) return std::nullopt;
    LastConnectionLost = false;
    if (!txOpen_ && !ensureConnected()) {
        failLost();
        return std::nullopt;
    }
    const auto run = [&](fb::Transaction& tr) {
        if (keepPrepared) return kept(tr, sql).run(tr, params);
        fb::Statement s(tr, sql);
        return s.run(params);
    };
    try {
        ++statements_;
        if (txOpen_) {
            DataSet ds(run(*tx_));
            LastError.clear();
            return ds;
        }
        fb::Transaction tr(attachment(), fb::Transaction::Kind::ReadWrite, LockTimeoutSec);
        fb::Rows rows = run(tr);
        tr.commit();
        LastError.clear();
        return DataSet(std::move(rows));
    } catch (const fb::Error& e) {
        // keep is consulted only for errors other than a lost connection. When it returns true,
        // nothing is rolled back or logged, and only the error fields are set.
        if (!e.isConnectionLost() && keep && keep(e)) {
            // The server undid the statement alone; the transaction goes on.
            LastConflict = e.isConflict();
            LastUniqueViolation = e.isUniqueViolation();
            LastError = e.text();
            return std::nullopt;
        }
        fail(e, sql);
        return std::nullopt;
    }
}

DataSet Tdm::ReadRow(const QString& sql, const fb::Params& params) {
    ++statements_;
    // The select executes and fetches in one round trip. Errors other than a lost connection
    // propagate as fb::Error.
    DataSet ds(guardedRead(sql, [&](fb::Transaction& tr) { return kept(tr, sql).runSingleton(tr, params); }));
    Pusty = ds.isEmpty();
    return ds;
}

void Tdm::StartSQLA() {
    TransError.clear();
    LastConnectionLost = LastCommitInDoubt = false;
    // Resetting tx_ destroys the old transaction, and the Transaction destructor rolls back what
    // is still active.
    if (txOpen_) {
        // A writer forgot to end its transaction: roll it back rather than mix two saves.
        WriteLog(QStringLiteral("StartSQLA: poprzednia transakcja nie została zakończona - wycofana"));
        tx_.reset();
    }
    txOpen_ = true;
    txFailed_ = false;
    // When the server cannot be reached, the transaction is opened already failed. Every statement
    // then returns failure, and EndSQLA returns false.
    if (!ensureConnected()) {
        // Nothing of the writer is sent while the server cannot be reached.
        failLost();
        txFailed_ = true;
        return;
    }
    try {
        tx_ =
            std::make_unique<fb::Transaction>(attachment(), fb::Transaction::Kind::ReadWrite, LockTimeoutSec);
    } catch (const fb::Error& e) {
        tx_.reset();
        fail(e, QStringLiteral("StartSQLA"));
        txFailed_ = true;
    }
}

bool Tdm::inTransaction() const {
    return txOpen_;
}

bool Tdm::EndSQLA(bool commit) {
    if (!txOpen_) return false;
    txOpen_ = false;
    // The transaction is moved out and txOpen_ cleared first, so the writer's state ends even when
    // commit or rollback throws.
    std::unique_ptr<fb::Transaction> tx = std::move(tx_);
    if (txFailed_) {
        txFailed_ = false;
        if (!TransError.isEmpty()) WriteLog(QStringLiteral("$") + TransError);
        TransError.clear();
        return false; // already rolled back when its statement failed
    }
    try {
        // The beforeCommit hook runs only for a commit. If it throws fb::Error, the hook's error
        // takes the same path as a failed commit.
        if (commit && beforeCommit) beforeCommit();
        if (commit)
            tx->commit();
        else
            tx->rollback();
    } catch (const fb::Error& e) {
        if (e.isConnectionLost()) {
            // The request may have reached the server and its answer been lost: the commit may
            // have landed. The writer finds out by what it wrote (resolveInDoubt).
            tx.reset();
            handleLost(e);
            failLost();
            // Only a lost commit is in doubt; a lost rollback leaves nothing committed.
            LastCommitInDoubt = commit;
            TransError.clear();
            return false;
        }
        LastConflict = e.isConflict();
        LastUniqueViolation = e.isUniqueViolation();
        LastError = e.text();
        WriteLog(QString(e.text()).replace('\n', QStringLiteral("\r\n")));
        TransError.clear();
        return false; // the destructor rolls back what did not commit
    }
    // TransError may still hold an error that did not fail the transaction (Jest sets it), so a
    // successful commit logs it.
    if (!TransError.isEmpty()) WriteLog(QStringLiteral("$") + TransError);
    TransError.clear();
    return true;
}

// ------------------------------------------------------------------ reads

fb::Transaction& Tdm::readTransaction() {
    // One read-only transaction serves all reads outside a writer and is reopened when inactive.
    // Nothing here commits it.
    if (!readTx_ || !readTx_->isActive())
        readTx_ = std::make_unique<fb::Transaction>(attachment(), fb::Transaction::Kind::ReadOnly);
    return *readTx_;
}

fb::Rows Tdm::guardedRead(const QString& sql, const std::function<fb::Rows(fb::Transaction&)>& run) {
    // Inside a writer's transaction the writer is not taken over to a new connection.
    if (txOpen_ ? lost_ : !ensureConnected()) {
        failLost();
        throw lostError();
    }
    try {
        // Reads inside a healthy writer's transaction use it, so they see the writer's uncommitted
        // rows. After a failure they fall back to the read-only transaction.
        return run((txOpen_ && !txFailed_ && tx_) ? *tx_ : readTransaction());
    } catch (const fb::Error& e) {
        // Other errors reach the caller unchanged and are not logged here.
        if (!e.isConnectionLost()) throw;
        handleLost(e);
        failLost();
        WriteLog(QString(e.text()).replace('\n', ' ') + QStringLiteral(" :: ") + redactSecrets(sql));
        throw lostError(&e);
    }
}

fb::Rows Tdm::query(const QString& sql, const fb::Params& params) {
    ++statements_;
    return guardedRead(sql, [&](fb::Transaction& tr) {
        // Only parameterised texts are cached, for the same reason as in OpenWrite.
        if (!params.empty()) return kept(tr, sql).run(tr, params);
        fb::Statement s(tr, sql);
        return s.run(params);
    });
}

// Limits a read to one row unless the text already limits itself. "select x from t" becomes
// "select x from t rows 1", while "select first 5 x from t" matches \bFIRST\s and stays as it is.
QString Tdm::withRows1(const QString& sql) {
    const QString up = sql.toUpper();
    if (up.contains(QLatin1String("ROWS 1")) || up.contains(QLatin1String("FIRST 1")) ||
        up.contains(QRegularExpression(QStringLiteral("\\b(FIRST|ROWS)\\s"))))
        return sql;
    return sql + QStringLiteral(" rows 1");
}

// Takes the second word in upper case: "select nazwa from t" gives "NAZWA". "select count(*) as
// ile from t" gives "COUNT(*)", not the alias.
QString Tdm::defaultField(const QString& sql) {
    const QStringList words = sql.toUpper().split(' ', Qt::SkipEmptyParts);
    return words.size() > 1 ? words[1] : QString();
}

// True when at least one row exists. Failures other than a lost connection are logged and read as
// "no row".
bool Tdm::Jest(const QString& sql, const fb::Params& params) {
    try {
        const fb::Rows rows = query(withRows1(sql), params);
        Pusty = rows.data.empty();
        return !Pusty;
    } catch (const fb::Error& e) {
        if (e.isConnectionLost()) {
            LastConnectionLost = true;
            LastError = TransError = e.text();
            // Outside a writer's transaction "no row" would be a guess: the caller hears of the
            // loss. Inside, the transaction has failed and the writer sees it.
            if (!txOpen_) throw;
            return false;
        }
        LastError = e.text();
        TransError = e.text();
        WriteLog(QString(e.text()).replace(QLatin1String("\r\n"), QLatin1String("\n")) + '\r' + sql);
        return false;
    }
}

double Tdm::ReadFloat(const QString& field, const QString& sql, double def, const fb::Params& params) {
    DataSet ds(query(withRows1(sql), params));
    Pusty = ds.isEmpty();
    // No row gives the default, but a null value gives 0.0.
    if (Pusty) return def;
    const QVariant v = ds.value(field.isEmpty() ? defaultField(sql) : field);
    if (v.isNull()) return 0.0;
    // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(v.toDouble() * 10000.0) / 10000.0;
}

int Tdm::ReadInteger(const QString& field, const QString& sql, int def, const fb::Params& params) {
    DataSet ds(query(withRows1(sql), params));
    Pusty = ds.isEmpty();
    if (Pusty) return def;
    const QVariant v = ds.value(field.isEmpty() ? defaultField(sql) : field);
    // Unlike ReadFloat, a null value gives the default.
    if (v.isNull()) return def;
    return static_cast<int>(ds.integer(field.isEmpty() ? defaultField(sql) : field, def));
}

QString Tdm::ReadString(const QString& field, const QString& sql, const fb::Params& params) {
    DataSet ds(query(withRows1(sql), params));
    Pusty = ds.isEmpty();
    if (Pusty) return {};
    return ds.str(field.isEmpty() ? defaultField(sql) : field);
}

// The field, table and condition are inlined into the text, and the value is read by position.
// With no parameters, the statement is prepared afresh each call and never cached.
int Tdm::MReadInteger(const QString& field, const QString& table, int def, const QString& where) {
    QString sql = QStringLiteral("select first 1 ") + field + QStringLiteral(" from ") + table;
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    DataSet ds(query(sql, {}));
    Pusty = ds.isEmpty();
    if (Pusty) return def;
    const QVariant v = ds.value(0);
    return v.isNull() ? def : v.toInt();
}

QString Tdm::MReadString(const QString& field, const QString& table, const QString& where) {
    QString sql = QStringLiteral("select first 1 ") + field + QStringLiteral(" from ") + table;
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    DataSet ds(query(sql, {}));
    Pusty = ds.isEmpty();
    return Pusty ? QString() : ds.value(0).toString();
}

DataSet Tdm::Open(const QString& sql, const fb::Params& params) {
    DataSet ds(query(sql, params));
    Pusty = ds.isEmpty();
    return ds;
}

bool Tdm::EmptyTable(const QString& table) {
    // The field is named explicitly, because defaultField would give "COUNT(*)" rather than the
    // alias.
    return ReadInteger(QStringLiteral("ile"), QStringLiteral("select count(*) as ile  from ") + table, 0) ==
           0;
}

} // namespace wg
