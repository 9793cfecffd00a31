#pragma once
// More touch-screen pieces of the production station windows (beside StationUi.h): grids of whole
// rows and captioned fields.
#include <QString>
#include <QStringList>
#include <functional>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace wg {

class DataSet;

// A read-only grid of whole rows with touch-sized rows.
QTableWidget* touchGrid(const QStringList& titles, QWidget* parent);
// Fills a grid with the columns of a list's rows, from grid column `first` on (dates as
// dd.MM.yyyy, texts trimmed); `style` may format each cell it made (row, column of the list, item).
void fillGrid(QTableWidget* g, const DataSet& rows, const QStringList& columns, int first = 0,
              const std::function<void(int, int, QTableWidgetItem*)>& style = {});
// A field with its caption above it and an optional key hint beside the caption.
QWidget* captioned(const QString& caption, QWidget* w, QWidget* parent, const QString& hint = {});

} // namespace wg
