#pragma once
// Small RAII classes over the Firebird client library: attachment, transaction, statement.
// Text crosses the connection in code page 1250; values are QVariants.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace wg::fb {

// A database error with the server's text and its primary error code.
class Error : public std::runtime_error {
public:
    Error(const QString& text, long gdsCode = 0, int sqlCode = 0);
    // A value the program refused to send (too long for its parameter block, a character outside
    // code page 1250): the server never saw it. The text names the value, never a secret's text.
    static Error input(const QString& text);
    bool isInput() const { return input_; }
    QString text() const { return text_; }
    long gdsCode() const { return gds_; }
    int sqlCode() const { return sql_; }
    // Codes in the status vector, for telling conflicts from other failures.
    std::vector<long> codes;
    bool has(long code) const;
    // A concurrent station holds or changed the row (lock conflict, update conflict, deadlock).
    bool isConflict() const;
    bool isUniqueViolation() const;
    // The connection to the server is gone (network error, server shut down or restarted).
    bool isConnectionLost() const;

private:
    QString text_;
    long gds_;
    int sql_;
    bool input_ = false;
};

using Params = std::vector<QVariant>;

struct ConnectOptions {
    QString path; // "host:file" or "host/port:file"
    QString user, password, role = QStringLiteral("ADMINISTRATOR");
    QString charset = QStringLiteral("WIN1250");
    bool remoteOnly = true;    // refuse the embedded engine: the server always checks the login
    int connectTimeoutSec = 0; // how long an attach waits for an unreachable server; 0: the library's
};

class Attachment {
public:
    Attachment() = default;
    explicit Attachment(const ConnectOptions& o);
    ~Attachment();
    Attachment(Attachment&& o) noexcept;
    Attachment& operator=(Attachment&& o) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    bool isOpen() const { return handle_ != 0; }
    void close();
    void drop(); // drops the database and closes
    unsigned int* handle() { return &handle_; }
    // The server's number of this attachment (CURRENT_CONNECTION), asked in one round trip; it also
    // tells whether the server still answers.
    qint64 id();

    // Creates a database (dialect 3) and returns it attached.
    static Attachment create(const ConnectOptions& o, int pageSize = 8192);

private:
    unsigned int handle_ = 0;
};

class Transaction {
public:
    enum class Kind { ReadWrite, ReadOnly };
    Transaction() = default;
    Transaction(Attachment& db, Kind kind = Kind::ReadWrite, int lockTimeoutSec = 10);
    ~Transaction(); // rolls back when still active
    Transaction(Transaction&& o) noexcept;
    Transaction& operator=(Transaction&& o) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return handle_ != 0; }
    void commit();
    void rollback();
    unsigned int* handle() { return &handle_; }
    Attachment& attachment() { return *db_; }

private:
    Attachment* db_ = nullptr;
    unsigned int handle_ = 0;
};

// Result rows of a statement, fetched whole.
struct Rows {
    QStringList names; // column aliases, upper case as the server gives them
    std::vector<std::vector<QVariant>> data;
    int column(const QString& name) const; // -1 when absent; case-insensitive
};

class Statement {
public:
    Statement(Transaction& tr, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int type() const { return type_; }
    bool hasResult() const;
    // Executes with the given parameters; returns the rows of a select, or the one row of a
    // RETURNING clause or an executed procedure (no rows for other statements).
    Rows run(const Params& params = {});
    // The same in another transaction of the attachment: a prepared statement outlives the
    // transaction it was prepared in and is executed again with new values.
    Rows run(Transaction& tr, const Params& params = {});
    // A select that gives at most one row (its text says "first 1"), fetched with the execution in
    // one round trip; other statements as run().
    Rows runSingleton(Transaction& tr, const Params& params = {});
    // Rows affected by the last run (insert, update, delete).
    int affected();

private:
    struct Impl;
    Impl* d_;
    int type_ = 0;
};

// One statement in its own transaction, for DDL and simple one-off work.
void executeImmediate(Attachment& db, Transaction& tr, const QString& sql);
// A statement whose RETURNING clause gives one integer (a key the server drew), in the one round
// trip of executeImmediate. Null when the statement returned nothing.
QVariant executeImmediateInt(Attachment& db, Transaction& tr, const QString& sql);

// Checks user and password against the security service of `host`. Throws on refusal.
// Parameter block items (user, password, role) longer than 255 bytes are refused (Error::input).
void checkService(const QString& host, const QString& user, const QString& password);

// Hides password literals of a statement ("password '...'") before it is logged or quoted.
QString redactSecrets(const QString& sql);

} // namespace wg::fb
