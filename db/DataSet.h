#pragma once
// Rows of one query, held in memory and walked with a cursor.
#include "db/Firebird.h"

#include <QDate>
#include <QDateTime>

namespace wg {

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(fb::Rows rows) : rows_(std::move(rows)) {}

    bool isEmpty() const { return rows_.data.empty(); }
    int recordCount() const { return static_cast<int>(rows_.data.size()); }
    bool eof() const { return pos_ >= recordCount(); }
    void next() { ++pos_; }
    void first() { pos_ = 0; }
    int recNo() const { return pos_; }
    void moveTo(int row) { pos_ = row; }
    const QStringList& fields() const { return rows_.names; }
    bool hasField(const QString& name) const { return rows_.column(name) >= 0; }

    // Values of the current row by column name (case-insensitive). A missing column throws.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    QString str(const QString& field) const;
    qint64 integer(const QString& field, qint64 def = 0) const;
    double number(const QString& field, double def = 0) const;
    QDate date(const QString& field) const;
    QDateTime stamp(const QString& field) const;

    const fb::Rows& rows() const { return rows_; }

private:
    fb::Rows rows_;
    int pos_ = 0;
};

} // namespace wg
