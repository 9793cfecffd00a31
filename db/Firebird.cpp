/*
 * Wraps the Firebird C client API in RAII classes: Attachment holds a connection, Transaction a
 * read-committed transaction on it, and Statement a prepared statement whose run methods bind
 * parameters, execute and return rows as QVariants. Text sent to the server is encoded to code
 * page 1250 by encode(), which turns a character outside it into an input error. Results are
 * decoded from code page 1250 on the way back. Each failing API call goes through raise(), which
 * throws an Error carrying the message, the first code, the SQL code and every GDS code of the
 * status vector for the isConflict, isUniqueViolation and isConnectionLost checks. A Statement
 * runs on a Transaction, which keeps a pointer to its Attachment, so the attachment must outlive
 * both.
 */
#include "db/Firebird.h"

#include "core/Cp1250.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <memory>

namespace wg::fb {

namespace {

constexpr int kDialect = 3;
// Sub-type of a text column in the OCTETS character set; such values come back as raw QByteArray
// instead of decoded text.
constexpr short kCharsetOctets = 1;

QString statusText(const ISC_STATUS* status) {
    QString text;
    char buf[1024];
    const ISC_STATUS* p = status;
    // fb_interpret moves p through the status vector and returns each message's length, so each
    // server message becomes one line of the text.
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty()) text += '\n';
        text += fromCp1250(QByteArray(buf));
    }
    return text;
}

std::vector<long> statusCodes(const ISC_STATUS* s) {
    std::vector<long> out;
    // The status vector is walked in clusters of a kind and a value, except a counted string,
    // which takes three slots; only GDS codes are kept, in order.
    for (int i = 0; i < ISC_STATUS_LENGTH && s[i] != isc_arg_end;) {
        ISC_STATUS kind = s[i];
        if (kind == isc_arg_gds) out.push_back(static_cast<long>(s[i + 1]));
        i += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return out;
}

[[noreturn]] void raise(const ISC_STATUS* status) {
    // status[1] is the first error code of the vector; the full list is added afterwards so that
    // Error::has can match any of them.
    Error e(statusText(status), static_cast<long>(status[1]), static_cast<int>(isc_sqlcode(status)));
    e.codes = statusCodes(status);
    throw e;
}

// What a value is, for messages; a secret's text is never quoted in them.
struct Field {
    QString name; // "hasło", "nazwa użytkownika", "parametr 2", ...
    bool secret = false;
};
const Field kUserField{QStringLiteral("nazwa użytkownika")};
const Field kPasswordField{QStringLiteral("hasło"), true};
const Field kRoleField{QStringLiteral("rola")};
const Field kCharsetField{QStringLiteral("zestaw znaków")};
const Field kConfigField{QStringLiteral("ustawienia połączenia")};
const Field kPathField{QStringLiteral("ścieżka bazy")};
const Field kServerField{QStringLiteral("serwer")};
const Field kStatementField{QStringLiteral("polecenie SQL")};

// Only the first character is raised; the rest stays as it is.
QString capitalized(const QString& s) {
    return s.left(1).toUpper() + s.mid(1);
}

// Text in code page 1250. A character outside it is an input error that says where it stands:
// the text around it, but nothing of a secret and nothing of a password literal in a statement.
QByteArray encode(const QString& text, const Field& field) {
    QChar bad;
    auto bytes = toCp1250(text, &bad);
    if (bytes) return *bytes;
    // For a secret field the message names only the field, never the character or the text around
    // it.
    if (field.secret)
        throw Error::input(capitalized(field.name) +
                           QStringLiteral(" zawiera znak, którego nie można przesłać do bazy danych "
                                          "(spoza strony kodowej 1250)"));
    QString message = QStringLiteral("Znak \"%1\" (U+%2) nie mieści się w stronie kodowej 1250 (%3)")
                          .arg(bad)
                          .arg(bad.unicode(), 4, 16, QChar('0'))
                          .arg(field.name);
    // Password literals are masked before the excerpt is taken, so the text around the character
    // cannot show them.
    const QString shown = redactSecrets(text);
    if (const qsizetype at = shown.indexOf(bad); at >= 0)
        message += QStringLiteral(": ") + shown.mid(std::max<qsizetype>(0, at - 30), 60);
    throw Error::input(message);
}

// One item of a database or service parameter block: its tag, a one-byte length and the value. A
// longer value would spill into further items (a password could carry settings of its own), so
// it is refused.
constexpr qsizetype kMaxItem = 255;
// A text parameter's length travels in a 16-bit field.
constexpr qsizetype kMaxText = 32767;

void addItem(std::string& block, char item, const QString& value, const Field& field) {
    const QByteArray bytes = encode(value, field);
    // The limit is checked on the encoded bytes, which in single-byte code page 1250 number the
    // same as the characters.
    if (bytes.size() > kMaxItem)
        throw Error::input(
            QStringLiteral("Za długie pole \"%1\": połączenie z bazą danych przyjmuje najwyżej %2 znaków")
                .arg(field.name)
                .arg(kMaxItem));
    block += item;
    // The length fits in one byte because the size was just capped at 255.
    block += static_cast<char>(bytes.size());
    block.append(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string buildDpb(const ConnectOptions& o) {
    // The block opens with the version tag, followed by user, password, optional role and
    // character set as text items.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    addItem(dpb, isc_dpb_user_name, o.user, kUserField);
    addItem(dpb, isc_dpb_password, o.password, kPasswordField);
    // An empty role is left out rather than sent as an empty item.
    if (!o.role.isEmpty()) addItem(dpb, isc_dpb_sql_role_name, o.role, kRoleField);
    addItem(dpb, isc_dpb_lc_ctype, o.charset, kCharsetField);
    // Numeric items are written by hand as tag, length 4 and four value bytes, since addItem only
    // takes text.
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(4);
    dpb.append("\x03\x00\x00\x00", 4);
    // With only the Remote provider, the client connects through a server and never opens the file
    // itself.
    if (o.remoteOnly) addItem(dpb, isc_dpb_config, QStringLiteral("Providers=Remote"), kConfigField);
    if (o.connectTimeoutSec > 0) {
        dpb += static_cast<char>(isc_dpb_connect_timeout);
        dpb += static_cast<char>(4);
        const int32_t t = o.connectTimeoutSec;
        dpb.append(reinterpret_cast<const char*>(&t), 4);
    }
    return dpb;
}

// Day number conversions between Firebird's ISC_DATE and QDate.
QDate toDate(ISC_DATE d) {
    tm t{};
    // struct tm counts years from 1900 and months from 0; the offsets here and in fromDate convert
    // between that and QDate's calendar values.
    isc_decode_sql_date(&d, &t);
    return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}
QTime toTime(ISC_TIME v) {
    // ISC_TIME counts tenths of milliseconds since midnight: 10:00 is 360000000 units, which read
    // as 36000000 ms.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(v / 10));
}
ISC_DATE fromDate(const QDate& d) {
    tm t{};
    t.tm_year = d.year() - 1900;
    t.tm_mon = d.month() - 1;
    t.tm_mday = d.day();
    ISC_DATE out;
    isc_encode_sql_date(&t, &out);
    return out;
}
ISC_TIME fromTime(const QTime& t) {
    // The reverse multiplies by 10, so the sub-millisecond digit sent is always zero.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

// Owns one XSQLDA and the data and indicator buffers its variables point to, so those pointers
// stay valid while the Sqlda lives and its vectors are not cleared.
struct Sqlda {
    XSQLDA* p = nullptr;
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<std::unique_ptr<short>> inds;
    explicit Sqlda(int n) {
        // At least one slot is allocated, even for a statement with no columns or parameters.
        n = std::max(n, 1);
        p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        p->version = SQLDA_VERSION1;
        p->sqln = static_cast<short>(n);
    }
    ~Sqlda() { std::free(p); }
    // Reallocating discards the variables' descriptions, so both callers describe again right
    // after.
    void resize(int n) {
        std::free(p);
        p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        p->version = SQLDA_VERSION1;
        p->sqln = static_cast<short>(n);
    }
    char* alloc(size_t n) {
        buffers.emplace_back(new char[n]());
        return buffers.back().get();
    }
    short* ind() {
        inds.emplace_back(new short(0));
        return inds.back().get();
    }
    void bindOutput() {
        for (int i = 0; i < p->sqld; ++i) {
            XSQLVAR& v = p->sqlvar[i];
            // A VARCHAR's data is preceded by its two-byte length, so its buffer gets two more
            // bytes; every buffer also gets one spare byte.
            size_t len = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            v.sqldata = alloc(len + 1);
            // Each output column gets its own zeroed indicator, which a fetch sets negative for
            // null.
            v.sqlind = ind();
        }
    }
};

} // namespace

// ---------------------------------------------------------------- Error

Error::Error(const QString& text, long gdsCode, int sqlCode)
    : std::runtime_error(text.toStdString()), text_(text), gds_(gdsCode), sql_(sqlCode) {}

Error Error::input(const QString& text) {
    // Marks the error as caused by the input rather than reported by the server.
    Error e(text);
    e.input_ = true;
    return e;
}

QString redactSecrets(const QString& sql) {
    // Matches "password", any whitespace and a quoted literal in which doubled quotes belong to
    // the text, in any letter case. Group 1 keeps the keyword and spacing, so PASSWORD 'it''s'
    // becomes PASSWORD '***'.
    static const QRegularExpression re(QStringLiteral("(password\\s*)'(?:[^']|'')*'"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(re, QStringLiteral("\\1'***'"));
}

bool Error::has(long code) const {
    for (long c : codes)
        if (c == code) return true;
    // Besides the collected codes, the primary code is checked, which covers an Error built
    // without a status vector.
    return gds_ == code;
}

bool Error::isConflict() const {
    // Lock time-outs are grouped here with deadlocks and update and lock conflicts.
    return has(isc_deadlock) || has(isc_update_conflict) || has(isc_lock_conflict) || has(isc_lock_timeout);
}

bool Error::isConnectionLost() const {
    return has(isc_network_error) || has(isc_net_read_err) || has(isc_net_write_err) ||
           has(isc_lost_db_connection) || has(isc_att_shutdown) || has(isc_shutdown);
}

bool Error::isUniqueViolation() const {
    return has(isc_unique_key_violation) || has(isc_no_dup);
}

// ---------------------------------------------------------------- Attachment

Attachment::Attachment(const ConnectOptions& o) {
    ISC_STATUS_ARRAY st;
    const std::string dpb = buildDpb(o);
    const QByteArray path = encode(o.path, kPathField);
    isc_db_handle h = 0;
    // On failure raise throws before handle_ is set, so no object holds a half-open connection.
    if (isc_attach_database(st, 0, path.constData(), &h, static_cast<short>(dpb.size()), dpb.data()))
        raise(st);
    handle_ = h;
}

Attachment::~Attachment() {
    close();
}

Attachment::Attachment(Attachment&& o) noexcept : handle_(o.handle_) {
    o.handle_ = 0;
}

Attachment& Attachment::operator=(Attachment&& o) noexcept {
    if (this != &o) {
        close();
        handle_ = o.handle_;
        o.handle_ = 0;
    }
    return *this;
}

void Attachment::close() {
    if (!handle_) return;
    ISC_STATUS_ARRAY st;
    isc_db_handle h = handle_;
    // Detach errors are ignored: close also runs from the destructor, where a throw would end the
    // program, and the handle is cleared regardless.
    if (isc_detach_database(st, &h)) {
        // The server may be gone; the handle is useless either way.
    }
    handle_ = 0;
}

qint64 Attachment::id() {
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char buf[32];
    ISC_STATUS_ARRAY st;
    isc_db_handle h = handle_;
    if (isc_database_info(st, &h, sizeof items, items, sizeof buf, buf)) raise(st);
    // When the reply does not start with the requested item the id is 0; otherwise it holds a
    // two-byte length and a value of that length.
    if (buf[0] != isc_info_attachment_id) return 0;
    // Info replies store integers little-endian whatever the platform, hence isc_vax_integer.
    const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buf + 3), len);
}

void Attachment::drop() {
    if (!handle_) return;
    ISC_STATUS_ARRAY st;
    isc_db_handle h = handle_;
    const bool failed = isc_drop_database(st, &h) != 0;
    // On failure the connection is closed before the error is raised, so the object keeps no
    // handle to a database whose drop failed.
    if (failed) {
        close();
        raise(st);
    }
    handle_ = 0;
}

Attachment Attachment::create(const ConnectOptions& o, int pageSize) {
    // Quotes in path, user and password are doubled so each stays inside its SQL literal; page
    // size and character set go in unquoted.
    const QString sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE %4 "
                                       "DEFAULT CHARACTER SET %5")
                            .arg(QString(o.path).replace('\'', QStringLiteral("''")),
                                 QString(o.user).replace('\'', QStringLiteral("''")),
                                 QString(o.password).replace('\'', QStringLiteral("''")))
                            .arg(pageSize)
                            .arg(o.charset);
    // The block is built only for its checks: an over-long or unencodable user, password or role
    // throws before the database is created.
    buildDpb(o); // refuses what the attachment below would refuse
    const QByteArray text = encode(sql, kStatementField);
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    // CREATE DATABASE runs with no attachment and no transaction; on success the call fills h with
    // a connection to the new database.
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(st, &h, &tr, 0, text.constData(), kDialect, nullptr)) raise(st);
    ISC_STATUS_ARRAY st2;
    // That connection is dropped and a new one is opened from the full options, so the returned
    // Attachment has the same role, character set and timeout as any other.
    isc_detach_database(st2, &h);
    return Attachment(o);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Attachment& db, Kind kind, int lockTimeoutSec) : db_(&db) {
    std::string tpb;
    tpb += static_cast<char>(isc_tpb_version3);
    tpb += static_cast<char>(kind == Kind::ReadOnly ? isc_tpb_read : isc_tpb_write);
    // Read committed with record versions: each statement sees the latest committed data and reads
    // past other transactions' uncommitted changes instead of blocking on them.
    tpb += static_cast<char>(isc_tpb_read_committed);
    tpb += static_cast<char>(isc_tpb_rec_version);
    // A read-only transaction fails at once on a lock; a writing one waits, up to lockTimeoutSec
    // when it is positive, otherwise without limit.
    if (kind == Kind::ReadOnly) {
        tpb += static_cast<char>(isc_tpb_nowait);
    } else {
        tpb += static_cast<char>(isc_tpb_wait);
        if (lockTimeoutSec > 0) {
            tpb += static_cast<char>(isc_tpb_lock_timeout);
            tpb += static_cast<char>(4);
            const int32_t t = lockTimeoutSec;
            tpb.append(reinterpret_cast<const char*>(&t), 4);
        }
    }
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = 0;
    if (isc_start_transaction(st, &h, 1, db.handle(), static_cast<unsigned short>(tpb.size()), tpb.data()))
        raise(st);
    handle_ = h;
}

Transaction::~Transaction() {
    if (handle_) {
        ISC_STATUS_ARRAY st;
        isc_tr_handle h = handle_;
        // An unfinished transaction is rolled back on destruction with its error ignored, so only
        // an explicit commit keeps changes.
        isc_rollback_transaction(st, &h);
        handle_ = 0;
    }
}

Transaction::Transaction(Transaction&& o) noexcept : db_(o.db_), handle_(o.handle_) {
    o.handle_ = 0;
}

Transaction& Transaction::operator=(Transaction&& o) noexcept {
    if (this != &o) {
        // Any transaction this object still holds is rolled back before it takes over the other's
        // handle.
        this->~Transaction();
        db_ = o.db_;
        handle_ = o.handle_;
        o.handle_ = 0;
    }
    return *this;
}

void Transaction::commit() {
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = handle_;
    if (isc_commit_transaction(st, &h)) raise(st); // still active: the destructor rolls back
    handle_ = 0;
}

void Transaction::rollback() {
    if (!handle_) return;
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = handle_;
    const bool failed = isc_rollback_transaction(st, &h) != 0;
    // The handle is cleared before raising, so the destructor does not try the rollback again.
    handle_ = 0;
    if (failed) raise(st);
}

// ---------------------------------------------------------------- Statement

int Rows::column(const QString& name) const {
    // Names match in any letter case and the first match wins, so of duplicate column names the
    // earliest is found; -1 when absent.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

struct Statement::Impl {
    // Holds the statement handle, both descriptors and the transaction the next run uses, which
    // run(tr, ...) replaces.
    Impl(Transaction* t, QString text) : tr(t), sql(std::move(text)) {}
    Transaction* tr;
    QString sql;
    isc_stmt_handle h = 0;
    // Both descriptors start with 8 slots and are enlarged once when the server reports more.
    Sqlda out{8};
    Sqlda in{8};

    QVariant readBlob(ISC_QUAD id, bool text) {
        ISC_STATUS_ARRAY st;
        isc_blob_handle b = 0;
        if (isc_open_blob2(st, tr->attachment().handle(), tr->handle(), &b, &id, 0, nullptr)) raise(st);
        QByteArray data;
        char buf[32768];
        for (;;) {
            unsigned short len = 0;
            ISC_STATUS r = isc_get_segment(st, &b, &len, sizeof buf, buf);
            // isc_segment means the buffer held only part of a segment; the part is kept and
            // reading goes on, so segments longer than the buffer are joined.
            if (r == 0 || st[1] == isc_segment) {
                data.append(buf, len);
                continue;
            }
            // The end of the blob ends the loop; any other error closes the blob with its own
            // status array, so the original error is the one raised.
            if (st[1] == isc_segstr_eof) break;
            ISC_STATUS_ARRAY st2;
            isc_close_blob(st2, &b);
            raise(st);
        }
        isc_close_blob(st, &b);
        // Sub-type 1 is text and is decoded from code page 1250; any other sub-type comes back as
        // raw bytes.
        if (text) return fromCp1250(data);
        return data;
    }

    ISC_QUAD writeBlob(const QByteArray& data) {
        ISC_STATUS_ARRAY st;
        isc_blob_handle b = 0;
        ISC_QUAD id{};
        if (isc_create_blob2(st, tr->attachment().handle(), tr->handle(), &b, &id, 0, nullptr)) raise(st);
        // The data goes in 32000-byte segments, each within the 16-bit segment length: 70000 bytes
        // go as 32000, 32000 and 6000.
        for (qsizetype pos = 0; pos < data.size(); pos += 32000) {
            const auto n = static_cast<unsigned short>(std::min<qsizetype>(32000, data.size() - pos));
            if (isc_put_segment(st, &b, n, data.constData() + pos)) {
                ISC_STATUS_ARRAY st2;
                isc_cancel_blob(st2, &b);
                raise(st);
            }
        }
        if (isc_close_blob(st, &b)) raise(st);
        return id;
    }

    QVariant value(const XSQLVAR& v) {
        // The low bit of sqltype marks a nullable column, whose indicator is negative for null.
        if ((v.sqltype & 1) && *v.sqlind < 0) return QVariant();
        const char* p = v.sqldata;
        auto scaled = [&](qint64 raw) -> QVariant {
            if (v.sqlscale == 0) return raw;
            // A negative scale counts decimal places: a raw 12345 with scale -2 gives 123.45,
            // always as a double.
            return static_cast<double>(raw) / std::pow(10.0, -v.sqlscale);
        };
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            // The full declared length is taken, so CHAR values keep their trailing blanks.
            if (v.sqlsubtype == kCharsetOctets) return QByteArray(p, v.sqllen);
            return fromCp1250(QByteArray(p, v.sqllen));
        case SQL_VARYING: {
            short len;
            std::memcpy(&len, p, 2);
            if (v.sqlsubtype == kCharsetOctets) return QByteArray(p + 2, len);
            return fromCp1250(QByteArray(p + 2, len));
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, p, 2);
            return v.sqlscale ? scaled(x) : QVariant(static_cast<int>(x));
        }
        case SQL_LONG: {
            int32_t x;
            std::memcpy(&x, p, 4);
            return v.sqlscale ? scaled(x) : QVariant(static_cast<int>(x));
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, p, 8);
            // INT64 always goes through scaled, giving a qint64 without scale and a double with
            // it; SHORT and LONG without scale come back as int.
            return scaled(x);
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, 4);
            return static_cast<double>(x);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, 8);
            return x;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, 4);
            return toDate(d);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, 4);
            return toTime(t);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, 8);
            return QDateTime(toDate(ts.timestamp_date), toTime(ts.timestamp_time));
        }
        case SQL_BOOLEAN:
            return *p != 0;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, 8);
            // Blobs are read in full during the fetch, while the transaction is still open.
            return readBlob(id, v.sqlsubtype == 1);
        }
        default:
            return QVariant();
        }
    }

    // The parameters as the server described them at the prepare (bind() overwrites the types).
    struct Described {
        short type, len, scale, subtype;
    };
    std::vector<Described> described;
    bool bindDescribed = false;

    void describeBind() {
        ISC_STATUS_ARRAY st;
        if (isc_dsql_describe_bind(st, &h, 1, in.p)) raise(st);
        // A statement with more parameters than slots is described again after the descriptor
        // grows.
        if (in.p->sqld > in.p->sqln) {
            in.resize(in.p->sqld);
            if (isc_dsql_describe_bind(st, &h, 1, in.p)) raise(st);
        }
        described.clear();
        for (int i = 0; i < in.p->sqld; ++i) {
            const XSQLVAR& v = in.p->sqlvar[i];
            described.push_back({v.sqltype, v.sqllen, v.sqlscale, v.sqlsubtype});
        }
        bindDescribed = true;
    }

    // Binds parameters as text, integers, doubles, dates or blobs; the server converts to the
    // described type. The description is asked once per statement.
    void bind(const Params& params) {
        if (!bindDescribed) describeBind();
        for (int i = 0; i < in.p->sqld; ++i) {
            XSQLVAR& v = in.p->sqlvar[i];
            const Described& d = described[static_cast<size_t>(i)];
            // Each run first restores the server's types, since the previous run replaced them
            // with the types of its values.
            v.sqltype = d.type;
            v.sqllen = d.len;
            v.sqlscale = d.scale;
            v.sqlsubtype = d.subtype;
        }
        // The counts must match exactly; extra or missing values throw before any value is bound.
        if (static_cast<size_t>(in.p->sqld) != params.size())
            throw Error(QStringLiteral("Liczba parametrów (%1) nie zgadza się z poleceniem (%2)")
                            .arg(params.size())
                            .arg(in.p->sqld));
        // The previous run's buffers are freed here; each variable gets new ones below.
        in.buffers.clear();
        in.inds.clear();
        for (int i = 0; i < in.p->sqld; ++i) {
            XSQLVAR& v = in.p->sqlvar[i];
            const QVariant& x = params[static_cast<size_t>(i)];
            v.sqlind = in.ind();
            // The type read after the restore above chooses the blob and boolean paths.
            const int described = v.sqltype & ~1;
            v.sqlscale = 0;
            if (x.isNull()) {
                // A null keeps the described type with the null flag set and gets a zeroed buffer
                // of the described length plus two.
                v.sqltype = static_cast<short>(described | 1);
                *v.sqlind = -1;
                v.sqldata = in.alloc(static_cast<size_t>(v.sqllen) + 2);
                continue;
            }
            const auto put = [&](int type, const void* data, size_t len) {
                // The length travels in 16 bits: a longer text would be sent with a wrapped one.
                if (len > size_t(kMaxText))
                    throw Error::input(QStringLiteral("Parametr %1 ma %2 bajtów, najwyżej %3")
                                           .arg(i + 1)
                                           .arg(len)
                                           .arg(kMaxText));
                v.sqltype = static_cast<short>(type | 1);
                v.sqllen = static_cast<short>(len);
                v.sqldata = in.alloc(len);
                std::memcpy(v.sqldata, data, len);
            };
            const QMetaType::Type t = static_cast<QMetaType::Type>(x.typeId());
            // For a blob column a new blob is first written from the value, as raw bytes or as
            // text encoded to code page 1250, and only its id is bound.
            if (described == SQL_BLOB) {
                ISC_QUAD id =
                    writeBlob(t == QMetaType::QByteArray
                                  ? x.toByteArray()
                                  : encode(x.toString(), Field{QStringLiteral("parametr %1").arg(i + 1)}));
                put(SQL_BLOB, &id, sizeof id);
            } else if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                       t == QMetaType::Short) {
                const qint64 n = x.toLongLong();
                put(SQL_INT64, &n, 8);
            } else if (t == QMetaType::Bool && described == SQL_BOOLEAN) {
                const char b = x.toBool() ? 1 : 0;
                put(SQL_BOOLEAN, &b, 1);
            } else if (t == QMetaType::Bool) {
                const qint64 n = x.toBool() ? 1 : 0;
                put(SQL_INT64, &n, 8);
            } else if (t == QMetaType::Double || t == QMetaType::Float) {
                const double d = x.toDouble();
                put(SQL_DOUBLE, &d, 8);
            } else if (t == QMetaType::QDate) {
                const ISC_DATE d = fromDate(x.toDate());
                put(SQL_TYPE_DATE, &d, 4);
            } else if (t == QMetaType::QDateTime) {
                const QDateTime dt = x.toDateTime();
                ISC_TIMESTAMP ts{fromDate(dt.date()), fromTime(dt.time())};
                put(SQL_TIMESTAMP, &ts, 8);
            } else if (t == QMetaType::QByteArray) {
                const QByteArray b = x.toByteArray();
                put(SQL_TEXT, b.constData(), static_cast<size_t>(b.size()));
            } else {
                const QByteArray b = encode(x.toString(), Field{QStringLiteral("parametr %1").arg(i + 1)});
                put(SQL_TEXT, b.constData(), static_cast<size_t>(b.size()));
            }
        }
    }
};

// The trimmed text is kept for the UPDATE/DELETE test in run; the text as given is what gets
// prepared.
Statement::Statement(Transaction& tr, const QString& sql) : d_(new Impl(&tr, sql.trimmed())) {
    const QByteArray text = encode(sql, kStatementField);
    ISC_STATUS_ARRAY st;
    try {
        if (isc_dsql_allocate_statement(st, tr.attachment().handle(), &d_->h)) raise(st);
        // The prepare fills the output descriptor; when it has too few slots it is enlarged and
        // described again before buffers are bound.
        if (isc_dsql_prepare(st, tr.handle(), &d_->h, 0, text.constData(), kDialect, d_->out.p)) raise(st);
        if (d_->out.p->sqld > d_->out.p->sqln) {
            d_->out.resize(d_->out.p->sqld);
            if (isc_dsql_describe(st, &d_->h, 1, d_->out.p)) raise(st);
        }
        d_->out.bindOutput();
        const char items[] = {isc_info_sql_stmt_type};
        char buf[16];
        if (isc_dsql_sql_info(st, &d_->h, sizeof items, items, sizeof buf, buf)) raise(st);
        // The statement type decides in run between opening a cursor, executing with one returned
        // row, and a plain execute.
        if (buf[0] == isc_info_sql_stmt_type) {
            const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
            type_ = static_cast<int>(isc_vax_integer(buf + 3, len));
        }
    } catch (...) {
        // A throwing constructor gets no destructor call, so Impl is freed here.
        delete d_;
        d_ = nullptr;
        throw;
    }
}

Statement::~Statement() {
    if (!d_) return;
    if (d_->h) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &d_->h, DSQL_drop);
    }
    delete d_;
}

bool Statement::hasResult() const {
    return d_->out.p->sqld > 0;
}

Rows Statement::run(Transaction& tr, const Params& params) {
    d_->tr = &tr;
    return run(params);
}

Rows Statement::runSingleton(Transaction& tr, const Params& params) {
    d_->tr = &tr;
    // Only selects take the single-fetch path; other statements go through run.
    const bool select = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
    if (!select) return run(params);
    ISC_STATUS_ARRAY st;
    d_->bind(params);
    XSQLDA* in = d_->in.p->sqld ? d_->in.p : nullptr;
    XSQLDA* out = d_->out.p;
    Rows rows;
    for (int i = 0; i < out->sqld; ++i)
        rows.names << fromCp1250(QByteArray(out->sqlvar[i].aliasname, out->sqlvar[i].aliasname_length));
    // One round trip: the row comes back with the execution; none is reported as the end of the
    // stream.
    if (isc_dsql_execute2(st, tr.handle(), &d_->h, 1, in, out)) {
        // No matching row is reported as isc_stream_eof, which gives the column names with no
        // data.
        if (st[1] == isc_stream_eof) return rows;
        raise(st);
    }
    std::vector<QVariant> row;
    for (int i = 0; i < out->sqld; ++i)
        row.push_back(d_->value(out->sqlvar[i]));
    rows.data.push_back(std::move(row));
    return rows;
}

Rows Statement::run(const Params& params) {
    ISC_STATUS_ARRAY st;
    XSQLDA* in = nullptr;
    // A DDL statement without values is executed without describing or binding parameters.
    if (!params.empty() || type_ != isc_info_sql_stmt_ddl) {
        d_->bind(params);
        in = d_->in.p->sqld ? d_->in.p : nullptr;
    }
    Rows rows;
    XSQLDA* out = d_->out.p;
    for (int i = 0; i < out->sqld; ++i)
        rows.names << fromCp1250(QByteArray(out->sqlvar[i].aliasname, out->sqlvar[i].aliasname_length));
    const bool cursor = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
    if (cursor) {
        if (isc_dsql_execute(st, d_->tr->handle(), &d_->h, 1, in)) raise(st);
        // The cursor is closed however the fetch ends: a kept statement is executed again.
        const auto close = [this] {
            ISC_STATUS_ARRAY cs;
            isc_dsql_free_statement(cs, &d_->h, DSQL_close);
        };
        try {
            for (;;) {
                const ISC_STATUS r = isc_dsql_fetch(st, &d_->h, 1, out);
                // A fetch returns 100 at the end of the cursor.
                if (r == 100) break;
                if (r) raise(st);
                std::vector<QVariant> row;
                row.reserve(static_cast<size_t>(out->sqld));
                for (int i = 0; i < out->sqld; ++i)
                    row.push_back(d_->value(out->sqlvar[i]));
                rows.data.push_back(std::move(row));
            }
        } catch (...) {
            close();
            throw;
        }
        close();
    } else if (out->sqld > 0) {
        // A statement that has outputs but is not a select, such as INSERT ... RETURNING, gets its
        // single row directly from execute2.
        if (isc_dsql_execute2(st, d_->tr->handle(), &d_->h, 1, in, out)) raise(st);
        // An UPDATE or DELETE ... RETURNING that matched no row gives nulls: that is no row.
        const bool dml = d_->sql.startsWith(QStringLiteral("update"), Qt::CaseInsensitive) ||
                         d_->sql.startsWith(QStringLiteral("delete"), Qt::CaseInsensitive);
        // For UPDATE or DELETE the row is kept only when the server counted at least one changed
        // row.
        if (!dml || affected() > 0) {
            std::vector<QVariant> row;
            for (int i = 0; i < out->sqld; ++i)
                row.push_back(d_->value(out->sqlvar[i]));
            rows.data.push_back(std::move(row));
        }
    } else {
        if (isc_dsql_execute(st, d_->tr->handle(), &d_->h, 1, in)) raise(st);
    }
    return rows;
}

int Statement::affected() {
    const char items[] = {isc_info_sql_records};
    char buf[64];
    ISC_STATUS_ARRAY st;
    if (isc_dsql_sql_info(st, &d_->h, sizeof items, items, sizeof buf, buf)) raise(st);
    if (buf[0] != isc_info_sql_records) return 0;
    int total = 0;
    // The reply is the records item and its two-byte length, then sub-items of tag, two-byte
    // length and value up to isc_info_end; p starts after that outer header.
    const char* p = buf + 3;
    while (*p != isc_info_end) {
        const char item = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const int n = static_cast<int>(isc_vax_integer(p, len));
        p += len;
        // Selected rows are left out: only updated, deleted and inserted counts are summed.
        if (item == isc_info_req_update_count || item == isc_info_req_delete_count ||
            item == isc_info_req_insert_count)
            total += n;
    }
    return total;
}

void executeImmediate(Attachment& db, Transaction& tr, const QString& sql) {
    const QByteArray text = encode(sql, kStatementField);
    ISC_STATUS_ARRAY st;
    if (isc_dsql_execute_immediate(st, db.handle(), tr.handle(), 0, text.constData(), kDialect, nullptr))
        raise(st);
}

// Runs a statement that returns one value without preparing it; the value is fetched as a 64-bit
// integer, and a null gives a null QVariant.
QVariant executeImmediateInt(Attachment& db, Transaction& tr, const QString& sql) {
    const QByteArray text = encode(sql, kStatementField);
    Sqlda out(1);
    // The server converts the returned value to the type asked for here.
    XSQLVAR& v = out.p->sqlvar[0];
    out.p->sqld = 1;
    v.sqltype = SQL_INT64 | 1;
    v.sqllen = 8;
    v.sqlscale = 0;
    v.sqldata = out.alloc(8);
    // The indicator is set to null before the call, so when no value is filled in the result reads
    // as null.
    v.sqlind = out.ind();
    *v.sqlind = -1;
    ISC_STATUS_ARRAY st;
    if (isc_dsql_exec_immed2(st, db.handle(), tr.handle(), 0, text.constData(), kDialect, nullptr, out.p))
        raise(st);
    if (*v.sqlind < 0) return QVariant();
    qint64 x;
    std::memcpy(&x, v.sqldata, 8);
    return x;
}

// Attaches to the host's service manager with the given credentials and the ADMINISTRATOR role,
// over the network only, then detaches; a refused attach throws.
void checkService(const QString& host, const QString& user, const QString& password) {
    std::string spb;
    spb += static_cast<char>(isc_spb_version);
    spb += static_cast<char>(isc_spb_current_version);
    addItem(spb, isc_spb_user_name, user, kUserField);
    addItem(spb, isc_spb_password, password, kPasswordField);
    addItem(spb, static_cast<char>(isc_spb_sql_role_name), QStringLiteral("ADMINISTRATOR"), kRoleField);
    addItem(spb, static_cast<char>(isc_spb_config), QStringLiteral("Providers=Remote"), kConfigField);
    const QByteArray name = encode(host + QStringLiteral(":service_mgr"), kServerField);
    ISC_STATUS_ARRAY st;
    isc_svc_handle svc = 0;
    if (isc_service_attach(st, 0, name.constData(), &svc, static_cast<unsigned short>(spb.size()),
                           spb.data()))
        raise(st);
    // The detach's status is not checked; only the attach decides the outcome.
    isc_service_detach(st, &svc);
}

} // namespace wg::fb
