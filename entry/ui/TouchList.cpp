#include "entry/ui/TouchList.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace wg {

void MakeTouchList(QTableWidget* list, int rowHeight) {
    QHeaderView* rows = list->verticalHeader();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QFont header = list->font();
    header.setBold(true);
    list->horizontalHeader()->setFont(header);
}

void MarkFocusedList(QTableWidget* list, bool focused, const QColor& colour) {
    QPalette p = list->palette();
    p.setColor(QPalette::Base, focused ? colour : QApplication::palette(list).color(QPalette::Base));
    list->setPalette(p);
}

} // namespace wg
