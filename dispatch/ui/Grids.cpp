/*
 * Shared helpers for the dispatch screens: row grids built by MakeRowList, trimmed cell text
 * looked up by column name, heights scaled for compact screens, and touch buttons that never take
 * focus.
 */
#include "dispatch/ui/Grids.h"

#include "core/State.h"
#include "entry/ui/TouchList.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace wg {

QTableWidget* dispatchGrid(const QStringList& titles, QWidget* parent, int rowHeight) {
    return MakeRowList(titles, parent, rowHeight);
}

QString gridCell(const DataSet& d, int row, const QString& column) {
    return d.rows().data[row][d.rows().column(column)].toString().trimmed();
}

int screenHeight(int height) {
    // Multiplying before dividing keeps integer precision: 50 on a NetBook gives 30000/768 = 39.
    return st().NetBook ? height * 600 / 768 : height;
}

QPushButton* touchButton(const QString& caption, QWidget* parent, int minWidth) {
    auto* b = new QPushButton(QString(caption).replace(u'\r', u'\n'), parent);
    b->setMinimumSize(minWidth, screenHeight(50));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace wg
