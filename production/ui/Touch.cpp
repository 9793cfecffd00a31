#include "production/ui/Touch.h"

#include "entry/ui/TouchList.h"
#include "production/ui/StationUi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

QTableWidget* touchGrid(const QStringList& titles, QWidget* parent) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    MakeTouchList(g, 34);
    return g;
}

QWidget* captioned(const QString& caption, QWidget* w, QWidget* parent, const QString& hint) {
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, box));
    if (!hint.isEmpty()) row->addWidget(HintLabel(hint, box));
    row->addStretch();
    l->addLayout(row);
    w->setParent(box);
    l->addWidget(w);
    return box;
}

} // namespace wg
