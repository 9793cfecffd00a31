#pragma once
// The lists and buttons of the dispatch station's windows: read-only grids of whole rows, one
// selected; touch buttons.
#include "db/DataSet.h"

#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

namespace wg {

// A grid with the column titles; rows `rowHeight` high for touching (0: the normal height).
QTableWidget* dispatchGrid(const QStringList& titles, QWidget* parent, int rowHeight = 32);
// The trimmed text of a column of a data set's row.
QString gridCell(const DataSet& d, int row, const QString& column);
// A height of the station window's full layout: 600/768 of it on a compact screen ("NetBook").
int screenHeight(int height);
// A button for touching, never taking the focus; "\r" in the caption breaks the line.
QPushButton* touchButton(const QString& caption, QWidget* parent, int minWidth = 76);

} // namespace wg
