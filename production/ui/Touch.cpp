/*
 * Builds row grids for touch stations and fills them from a DataSet, and wraps any field in a box
 * with its caption.
 */
#include "production/ui/Touch.h"

#include "db/DataSet.h"
#include "entry/ui/TouchList.h"
#include "production/ui/StationUi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

QTableWidget* touchGrid(const QStringList& titles, QWidget* parent) {
    return MakeRowList(titles, parent, 34);
}

void fillGrid(QTableWidget* g, const DataSet& d, const QStringList& columns, int first,
              const std::function<void(int, int, QTableWidgetItem*)>& style) {
    g->setRowCount(d.recordCount());
    // The column index is looked up by name for every cell. List column c lands in grid column
    // first + c, so with first = 1 the list's column 0 fills grid column 1.
    for (int r = 0; r < d.recordCount(); ++r) {
        const auto& row = d.rows().data[r];
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = row[d.rows().column(columns[c])];
            auto* item = new QTableWidgetItem(v.typeId() == QMetaType::QDate
                                                  ? v.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                  : v.toString().trimmed());
            // The style hook sees each item before setItem hands it to the grid.
            if (style) style(r, c, item);
            g->setItem(r, first + c, item);
        }
    }
    g->resizeColumnsToContents();
}

QWidget* captioned(const QString& caption, QWidget* w, QWidget* parent, const QString& hint) {
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, box));
    if (!hint.isEmpty()) row->addWidget(HintLabel(hint, box));
    // The stretch keeps the caption and its hint packed to the left.
    row->addStretch();
    l->addLayout(row);
    // The field is reparented into the box, so whoever owns the box ends up owning the field too.
    w->setParent(box);
    l->addWidget(w);
    return box;
}

} // namespace wg
