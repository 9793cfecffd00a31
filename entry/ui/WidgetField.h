#pragma once
// Screen fields over widgets: a line edit or a label seen through ScreenField, so that the
// shared routines and the entry windows can read and write it. A field whose widget is gone
// reads empty and ignores writes.
#include "core/Bindings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace wg {

class LineEditField : public ScreenField {
public:
    explicit LineEditField(QLineEdit* edit) : edit_(edit) {}
    QString text() const override { return edit_ ? edit_->text() : QString(); }
    void setText(const QString& text) override {
        if (edit_) edit_->setText(text);
    }
    QLineEdit* edit() const { return edit_; }

private:
    QPointer<QLineEdit> edit_;
};

class LabelField : public ScreenField {
public:
    explicit LabelField(QLabel* label) : label_(label) {}
    QString text() const override { return label_ ? label_->text() : QString(); }
    void setText(const QString& text) override {
        if (label_) label_->setText(text);
    }

private:
    QPointer<QLabel> label_;
};

} // namespace wg
