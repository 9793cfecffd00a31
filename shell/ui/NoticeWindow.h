#pragma once
// The notice window ("Uwaga"): a large coloured message acknowledged with "OK", or a question
// answered with Enter (yes) and Escape (no). Teal for information and questions, red for errors.
// A question closed any other way (the window manager, "OK") counts as no.
#include "core/Notice.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace wg {

class NoticeWindow : public QDialog, public NoticePresenter {
    Q_OBJECT
public:
    explicit NoticeWindow(QWidget* parent = nullptr);

    int fontSize() const override { return 14; }
    bool present(const NoticeView& view) override;
    void dismiss() override;

    // For tests: the parts of the notice on screen.
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* noButton() const { return no_; }
    QPushButton* yesButton() const { return yes_; }
    // Called with the window shown, before it waits for the operator (tests answer from here).
    std::function<void(NoticeWindow&)> onShown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void answer(bool yes);

    QPlainTextEdit* memo_;
    QWidget* bottom_;
    QPushButton *ok_, *no_, *yes_;
    bool answer_ = false;
};

} // namespace wg
