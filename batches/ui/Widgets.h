#pragma once
// Touch-sized pieces shared by the batch windows.
#include "batches/Stock.h"

#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

namespace wg::batches {

QTableWidget* touchGrid(QWidget* parent, const QString& name, const QStringList& headers);
QPushButton* touchButton(const QString& caption, QWidget* parent);
// The rows of a grid: one list of cell texts per row (numbers right-aligned in `numberColumns`).
void fillGrid(QTableWidget* grid, const QList<QStringList>& rows, QList<int> numberColumns = {});
// Batch, date and stock ("0.000") of batch rows.
QList<QStringList> batchCells(const QList<BatchRow>& rows);

} // namespace wg::batches
