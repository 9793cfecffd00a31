#pragma once
// More touch-screen pieces of the production station windows (beside StationUi.h): grids of whole
// rows and captioned fields.
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace wg {

// A read-only grid of whole rows with touch-sized rows.
QTableWidget* touchGrid(const QStringList& titles, QWidget* parent);
// A field with its caption above it and an optional key hint beside the caption.
QWidget* captioned(const QString& caption, QWidget* w, QWidget* parent, const QString& hint = {});

} // namespace wg
