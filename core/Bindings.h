#pragma once
// Screen bindings: the controls of the open station window that shared routines read and write
// without knowing the window. The windows adapt their controls to ScreenField; tests use plain
// objects. A binding that is not set means the window has no such control.
#include "core/Records.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace wg {

struct StationContext;

class ScreenField {
public:
    virtual ~ScreenField() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Date pickers; other fields have no date.
    virtual QDate date() const { return {}; }
    virtual void setDate(const QDate&) {}
};
using FieldRef = std::shared_ptr<ScreenField>;

// A field that only holds its values (non-GUI programs and tests).
class PlainField : public ScreenField {
public:
    explicit PlainField(QString text = {}) : text_(std::move(text)) {}
    QString text() const override { return text_; }
    void setText(const QString& text) override { text_ = text; }
    QDate date() const override { return date_; }
    void setDate(const QDate& d) override { date_ = d; }

private:
    QString text_;
    QDate date_;
};

struct ScreenBindings {
    // Entry fields.
    FieldRef Brutto, Tara, Netto; // gross, tare and net weight
    FieldRef edWaga;              // the weight display (the dispatch window binds its Brutto here)
    FieldRef Kod, lbKod;          // customer code and its label
    FieldRef Skad, Dokad;         // source and destination direction codes
    FieldRef Asort, lbAsort;      // assortment code and its label
    FieldRef Partia, Nr_Tatu, Nr_Zlec, NrDok;
    FieldRef Data;    // the document date picker
    FieldRef btnWaga; // the scale reading button (its caption)
    // Information fields of the dispatch window.
    FieldRef ContainerInfo, OrderInfo;

    // Event handlers of the dispatch window; empty when not bound.
    std::function<void()> WriteAsort, OpenCloseDoc, ScaleButton, Exit, CountUnweighed, AfterReading;

    TREdit PickList; // the pick-list set-up of the current entry field

    // Cleared before a station window opens: entry fields, date picker, weight display, scale
    // button and pick-list set-up.
    void clearEntries();
};

// Copies the station's bound entry fields into its current weighing record. False (with a notice,
// the record's customer code unchanged) when the customer code's leading part is not an integer.
bool Wpisz2RW(StationContext& stn);
// Recomputes the net weight from the station's bound gross and tare fields.
void NadwazkaExit(StationContext& stn);
// "12/5" in the station's tattoo-number field becomes "13/5".
void IncrementBeforeSlash(StationContext& stn);

} // namespace wg
