/*
 * Sets up QTableWidget grids for touch use: MakeRowList builds a read-only grid that selects one
 * whole row, and passes it to MakeTouchList when a positive row height is given. MarkFocusedList
 * shows which list has focus by changing the palette's Base colour.
 */
#include "entry/ui/TouchList.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace wg {

void MakeTouchList(QTableWidget* list, int rowHeight) {
    QHeaderView* rows = list->verticalHeader();
    // With the minimum and the default section size both at rowHeight, and Fixed mode, every row
    // stays exactly rowHeight tall.
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QFont header = list->font();
    header.setBold(true);
    list->horizontalHeader()->setFont(header);
}

QTableWidget* MakeRowList(const QStringList& titles, QWidget* parent, int rowHeight) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    if (rowHeight > 0) MakeTouchList(g, rowHeight);
    return g;
}

void MarkFocusedList(QTableWidget* list, bool focused, const QColor& colour) {
    QPalette p = list->palette();
    // Unfocused lists take Base from the application palette for this widget, which undoes a focus
    // colour set earlier.
    p.setColor(QPalette::Base, focused ? colour : QApplication::palette(list).color(QPalette::Base));
    list->setPalette(p);
}

} // namespace wg
