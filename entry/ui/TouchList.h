#pragma once
// Touch-sized lists: one row height and one font whatever has the focus. The focused list is
// marked by its background colour through the palette, never a style sheet (a style sheet swaps
// the widget's style: its rows shrink and its headers lose their font).
#include <QColor>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace wg {

// Fixed rows of `rowHeight` pixels and bold headers in the list's own font.
void MakeTouchList(QTableWidget* list, int rowHeight);
// A read-only list of whole rows with these column titles, one row selectable; with a
// `rowHeight` above 0 made a touch list as above.
QTableWidget* MakeRowList(const QStringList& titles, QWidget* parent, int rowHeight);
// The background of the list: `colour` while it has the focus, the normal one otherwise.
void MarkFocusedList(QTableWidget* list, bool focused, const QColor& colour);

} // namespace wg
