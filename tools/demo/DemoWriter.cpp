/*
 * Writes the demo plant's rows in bulk. A Writer holds one open transaction and owns a Bulk per
 * table; each Bulk buffers rows and sends them as a parameterised EXECUTE BLOCK of inserts. Every
 * added row is first counted and folded into a running FNV-1a checksum. Writer::commit flushes
 * each Bulk, drops its prepared statements, commits, then opens a fresh transaction.
 */
#include "tools/demo/DemoWriter.h"

#include <QDate>
#include <QDateTime>

namespace wg::trade::demo {

namespace {
// Below this many rows counted since the last commit, an unforced commit does nothing.
constexpr qint64 kRowsPerTransaction = 50000;

// Fixed byte form of each value for the checksum: null is the single byte 0x01, dates are ISO
// text, and doubles have four decimals, so 1.5 hashes as "1.5000".
QByteArray canonical(const QVariant& v) {
    if (v.isNull()) return QByteArrayLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate).toUtf8();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'f', 4);
    default:
        return v.toString().toUtf8();
    }
}
} // namespace

// Columns p, same, lit, p give params_ {0, 3}, so add then expects two values per row.
Bulk::Bulk(Writer& w, const QString& table, std::vector<Col> cols, int block)
    : w_(w), table_(table), cols_(std::move(cols)), block_(block) {
    for (int i = 0; i < static_cast<int>(cols_.size()); ++i)
        if (!cols_[i].type.isEmpty()) params_.push_back(i);
}

QString Bulk::sqlFor(int rows) const {
    QStringList decl;
    QStringList names;
    for (const Col& c : cols_)
        names << c.name;
    QString body;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (const Col& c : cols_) {
            if (!c.type.isEmpty()) {
                const QString p = QStringLiteral("P%1_%2").arg(r).arg(c.name);
                decl << p + QLatin1Char(' ') + c.type + QStringLiteral(" = ?");
                values << QLatin1Char(':') + p;
            } else if (c.ref >= 0) {
                values << QStringLiteral(":P%1_%2").arg(r).arg(cols_[static_cast<size_t>(c.ref)].name);
            } else {
                values << c.literal;
            }
        }
        body += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                    .arg(table_, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN\n%2END").arg(decl.join(QLatin1Char(',')), body);
}

// Rows are counted and hashed here, before buffering; a full block of block_ rows is sent at once.
void Bulk::add(std::vector<QVariant> values) {
    if (values.size() != params_.size())
        throw fb::Error(
            QStringLiteral("%1: %2 wartości zamiast %3").arg(table_).arg(values.size()).arg(params_.size()));
    w_.counted(table_, values);
    for (QVariant& v : values)
        buffer_.push_back(std::move(v));
    if (++buffered_ == block_) send(buffered_);
}

void Bulk::flush() {
    if (buffered_ > 0) send(buffered_);
}

// Statements are cached per row count, so a full block and a shorter final one are each prepared
// once per transaction. buffer_ holds the rows' values in the order their parameters are declared.
void Bulk::send(int rows) {
    auto& st = prepared_[rows];
    if (!st) st = std::make_unique<fb::Statement>(w_.tr(), sqlFor(rows));
    st->run(buffer_);
    buffer_.clear();
    buffered_ = 0;
}

Writer::Writer(fb::Attachment& db) : db_(db), tr_(std::make_unique<fb::Transaction>(db)) {}
Writer::~Writer() = default;

Bulk& Writer::table(const QString& name, std::vector<Col> cols, int block) {
    bulks_.push_back(std::make_unique<Bulk>(*this, name, std::move(cols), block));
    return *bulks_.back();
}

void Writer::exec(const QString& sql, const fb::Params& params) {
    fb::Statement st(*tr_, sql);
    st.run(params);
}

fb::Rows Writer::query(const QString& sql, const fb::Params& params) {
    fb::Statement st(*tr_, sql);
    return st.run(params);
}

// Each piece of bytes, the table name and then every value, ends with an extra 0xff step, so where
// pieces begin enters the hash.
void Writer::counted(const QString& table, const std::vector<QVariant>& values) {
    ++rows_[table];
    ++pending_;
    const auto mix = [this](const QByteArray& b) {
        for (char c : b) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 1099511628211ULL;
        }
        hash_ ^= 0xff;
        hash_ *= 1099511628211ULL;
    };
    mix(table.toUtf8());
    for (const QVariant& v : values)
        mix(canonical(v));
}

void Writer::commit(bool force) {
    if (!force && pending_ < kRowsPerTransaction) return;
    // Buffered rows are sent first so that they join the transaction being committed.
    for (auto& b : bulks_)
        b->flush();
    // The prepared statements belong to the old transaction, so they are dropped before it ends.
    for (auto& b : bulks_)
        b->dropStatements();
    tr_->commit();
    tr_ = std::make_unique<fb::Transaction>(db_);
    pending_ = 0;
}

// Row counts and the checksum keep the discarded rows.
void Writer::rollback() {
    for (auto& b : bulks_) {
        b->discard();
        b->dropStatements();
    }
    if (tr_->isActive()) tr_->rollback();
    tr_ = std::make_unique<fb::Transaction>(db_);
    pending_ = 0;
}

} // namespace wg::trade::demo
