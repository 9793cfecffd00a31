#pragma once
// Bulk writing for the demo plant: rows buffered per table and sent as prepared EXECUTE BLOCKs
// with parameters, in transactions of many thousand rows; a checksum over every value written.
#include "db/Firebird.h"

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace wg::trade::demo {

class Writer;

// A column of an insert: a parameter of the row (with its SQL type), a reference to another
// column's parameter, or a literal written as is.
struct Col {
    QString name;
    QString type;    // for a parameter
    int ref = -1;    // index of the parameter column whose value is repeated
    QString literal; // for a literal column
    static Col p(const char* n, const char* t) {
        return {QString::fromLatin1(n), QString::fromLatin1(t), -1, {}};
    }
    static Col same(const char* n, int param) { return {QString::fromLatin1(n), {}, param, {}}; }
    static Col lit(const char* n, const char* l) {
        return {QString::fromLatin1(n), {}, -1, QString::fromUtf8(l)};
    }
};

class Bulk {
public:
    Bulk(Writer& w, const QString& table, std::vector<Col> cols, int block = 100);
    // One row: the values of the parameter columns, in their order.
    void add(std::vector<QVariant> values);
    void flush();
    void dropStatements() { prepared_.clear(); }
    void discard() {
        buffer_.clear();
        buffered_ = 0;
    }
    const QString& table() const { return table_; }

private:
    QString sqlFor(int rows) const;
    void send(int rows);

    Writer& w_;
    QString table_;
    std::vector<Col> cols_;
    std::vector<int> params_; // indexes of the parameter columns
    int block_;
    std::vector<QVariant> buffer_;
    int buffered_ = 0;
    std::map<int, std::unique_ptr<fb::Statement>> prepared_;
};

class Writer {
public:
    explicit Writer(fb::Attachment& db);
    ~Writer();
    Bulk& table(const QString& name, std::vector<Col> cols, int block = 100);
    // Runs a single statement now, in the current transaction.
    void exec(const QString& sql, const fb::Params& params = {});
    fb::Rows query(const QString& sql, const fb::Params& params = {});
    // Flushes every table and commits when enough rows wait (or always with force).
    void commit(bool force = false);
    // Drops what waits and rolls the current transaction back.
    void rollback();

    fb::Transaction& tr() { return *tr_; }
    void counted(const QString& table, const std::vector<QVariant>& values);
    quint64 checksum() const { return hash_; }
    const std::map<QString, qint64>& rows() const { return rows_; }

private:
    fb::Attachment& db_;
    std::unique_ptr<fb::Transaction> tr_;
    std::vector<std::unique_ptr<Bulk>> bulks_;
    std::map<QString, qint64> rows_;
    quint64 hash_ = 1469598103934665603ULL;
    qint64 pending_ = 0;
};

} // namespace wg::trade::demo
