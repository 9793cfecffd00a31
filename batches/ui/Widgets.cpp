/*
 * Builders for the touch-sized, read-only grids and the buttons used by the batch windows, plus
 * helpers that fill a grid from lists of cell texts and turn batch rows into such texts.
 */
#include "batches/ui/Widgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace wg::batches {

// Allows one whole row selected at a time, no editing and no row numbers, with rows 34 pixels
// high; the last column takes up the spare width.
QTableWidget* touchGrid(QWidget* parent, const QString& name, const QStringList& headers) {
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(34);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

// With autoDefault off, Enter pressed in a dialog is never taken as a click on a focused button.
QPushButton* touchButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setMinimumHeight(50);
    b->setAutoDefault(false);
    return b;
}

// Every cell is replaced with a new item. A short row gets empty cells through value(c), and cells
// beyond the column count are dropped; for example, {"A"} in a three-column grid gives "A", "",
// "".
void fillGrid(QTableWidget* g, const QList<QStringList>& rows, QList<int> numberColumns) {
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            auto* it = new QTableWidgetItem(rows[r].value(c));
            if (numberColumns.contains(c)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, it);
        }
    g->resizeColumnsToContents();
}

QList<QStringList> batchCells(const QList<BatchRow>& rows) {
    QList<QStringList> out;
    for (const BatchRow& b : rows)
        out << QStringList{b.batch, b.date.toString(QStringLiteral("dd.MM.yyyy")), qty3(b.stock)};
    return out;
}

} // namespace wg::batches
