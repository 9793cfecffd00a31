#pragma once
// The tabs of "Parametry etykiet" over the label parameters' logic: "Partie" (batch origin),
// "Terminy i temperatury" (shelf life and storage per assortment group) and "Kody miejsc".
#include "labels/LabelParams.h"
#include "labels/ui/ListTab.h"

class QListWidget;

namespace wg::labels {

class OriginTab : public ListTab {
    Q_OBJECT
public:
    explicit OriginTab(Tdm& db, QWidget* parent = nullptr);
    QLineEdit* field(const QString& name) const; // Partia, Mur, Mho, Mub, Mpo
    // The place codes, beside the place field being edited.
    QListWidget* placeList() const { return places_; }

protected:
    QList<QStringList> rows() override;
    void fill(const QStringList& row) override;
    QLineEdit* firstField() const override;
    SaveResult write() override;
    SaveResult erase(const QString& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeChosen();
    QLineEdit *partia_, *mur_, *mho_, *mub_, *mpo_;
    QLineEdit* placeField_ = nullptr; // the place field the list stands beside
    QListWidget* places_;
};

class GroupTab : public ListTab {
    Q_OBJECT
public:
    explicit GroupTab(Tdm& db, QWidget* parent = nullptr);
    QLineEdit* tempp() const { return tempp_; }
    QLineEdit* termp() const { return termp_; }

protected:
    QList<QStringList> rows() override;
    void fill(const QStringList& row) override;
    QLineEdit* firstField() const override { return tempp_; }
    SaveResult write() override;

private:
    QString grupa_;
    QLineEdit *tempp_, *termp_;
};

class PlaceTab : public ListTab {
    Q_OBJECT
public:
    explicit PlaceTab(Tdm& db, QWidget* parent = nullptr);
    QLineEdit* kod() const { return kod_; }
    QLineEdit* nazwa() const { return nazwa_; }

protected:
    QList<QStringList> rows() override;
    void fill(const QStringList& row) override;
    QLineEdit* firstField() const override;
    SaveResult write() override;
    SaveResult erase(const QString& key) override;

private:
    QLineEdit *kod_, *nazwa_;
};

} // namespace wg::labels
