#pragma once
// One tab of "Parametry etykiet": a list with "Dopisz", "Zmień" and "Usuń" over an editor that
// opens below it. Enter or a double click in the list starts "Zmień"; in the editor Enter moves to
// the next field and saves from the last one, Escape cancels. A subclass gives the rows, fills the
// editor and makes the writes through the logic.
#include "labels/Definitions.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QDialog;
class QFormLayout;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wg {
class Tdm;
}

namespace wg::labels {

// Letters typed into the field become upper case.
void upperCaseInput(QLineEdit* e);
// The fields' texts, in order.
QStringList textsOf(const QList<QLineEdit*>& fields);
// The end of a dialog's save: closes it when the write was done, else shows why. Returns r.ok.
bool acceptSaved(QDialog* dialog, const SaveResult& r);

class ListTab : public QWidget {
    Q_OBJECT
public:
    // Without add, the tab has no "Dopisz" nor "Usuń".
    ListTab(Tdm& db, const QStringList& headers, bool addAndDelete, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QGroupBox* editor() const { return editor_; }
    bool editing() const;
    bool isNew() const { return isNew_; }

    void reload();
    // "Dopisz" / "Zmień" (the current row) / the editor's save / cancel / "Usuń" (the current row,
    // after the question). save and remove return whether the database was changed.
    void add();
    void change();
    bool save();
    void cancel();
    bool remove();

    // Answers "Usunąć pozycję?"; by default the question window with "No" preselected.
    std::function<bool(QWidget* parent)> confirmDelete;
    static bool askDelete(QWidget* parent);

protected:
    // The editor's fields in the order Enter walks them.
    void addField(const QString& caption, QLineEdit* field);
    QFormLayout* form() const { return form_; }
    QStringList currentRow() const;

    virtual QList<QStringList> rows() = 0;                 // the list; column 0 is the key
    virtual void fill(const QStringList& row) = 0;         // empty row for "Dopisz"
    virtual QLineEdit* firstField() const = 0;             // focused when the editor opens
    virtual SaveResult write() = 0;                        // the editor's save
    virtual SaveResult erase(const QString&) { return {}; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    Tdm& db_;

private:
    void openEditor(bool isNew, const QStringList& row);
    void closeEditor();
    void removeClick();
    void select(const QString& key);

    QTableWidget* grid_;
    QList<QPushButton*> listButtons_;
    QGroupBox* editor_;
    QFormLayout* form_;
    QList<QLineEdit*> fields_;
    bool isNew_ = false;
};

} // namespace wg::labels
