#pragma once
// "Etykiety ": label definitions of assortments per customer. Left the assortment cards, below the
// stored definitions, right the fields of a definition; both lists take marks (check boxes, Space,
// the pop-up menu) for writing or clearing several rows in one save.
#include "labels/Definitions.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wg {
class Tdm;
}

namespace wg::labels {

class DefinitionsWindow : public QDialog {
    Q_OBJECT
public:
    DefinitionsWindow(Tdm& db, const QDate& docDate, QWidget* parent = nullptr);

    QTableWidget* assortments() const { return dbg_; }
    QTableWidget* definitions() const { return dbge_; }
    QLineEdit* termin() const { return termin_; }
    QLineEdit* kod() const { return kod_; }
    QList<QLineEdit*> lines() const { return lines_; }

    // The buttons' work.
    bool writeToAssortments();
    bool writeToDefinitions();
    void editDefinition(bool withCustomer = false);
    bool clearMarkedDefinitions();
    void clearFields();
    void applyFilter();
    void removeFilter();
    void insertTemplate();
    // "Szablon etykiety": the template lines of the selected definition; true when they were saved.
    bool editTemplate();
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DefinitionFields fields() const;
    DefinitionKey keyOfRow(int row) const;
    QList<int> markedRows(QTableWidget* grid) const;
    void fillGrid(QTableWidget* grid, const QString& sql, const QStringList& fields);
    void selectDefinition(const DefinitionKey& key);
    void markAll(QTableWidget* grid, int how);
    void showResult(const SaveResult& r);

    Tdm& db_;
    QDate docDate_;
    DefinitionFilter filter_;
    QTableWidget *dbg_, *dbge_;
    QLineEdit *termin_, *kod_, *grupa_, *kontrahent_;
    QList<QLineEdit*> lines_;
    QLineEdit* lastLine_ = nullptr;
    QComboBox* cmbSymb_;
    QButtonGroup *asortRadio_, *defRadio_;
};

} // namespace wg::labels
