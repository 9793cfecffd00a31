/*
 * Shows each notice as a modal dialog whose colour, text, heights and buttons come from the
 * NoticeView passed to present. present sets up the window, centres it on its screen and blocks in
 * exec until OK, the no/yes buttons, Enter or Escape close it, then returns the stored answer.
 * dismiss closes a notice that is on screen as a rejection, and onShown lets a caller act once the
 * window is visible.
 */
#include "shell/ui/NoticeWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace wg {

NoticeWindow::NoticeWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Uwaga"));
    setObjectName(QStringLiteral("fmUwaga"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 0);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("mErr"));
    memo_->setReadOnly(true);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(19);
    memo_->setFont(f);
    lay->addWidget(memo_);

    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("Panel4"));
    bottom_->setFixedHeight(kNoticeButtonPanelHeight);
    auto* row = new QHBoxLayout(bottom_);
    // Buttons are made without text: OK gets its caption just below, while no and yes get theirs
    // from each view in present.
    auto makeButton = [this, row](const QString& name, int w) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setFixedSize(w, 45);
        b->setFocusPolicy(Qt::NoFocus); // Enter and Escape belong to the window
        b->setStyleSheet(QStringLiteral("QPushButton{background:#f0f0f0;color:black;font:bold 13px Arial;}"));
        row->addWidget(b);
        return b;
    };
    row->addStretch();
    ok_ = makeButton(QStringLiteral("Panel1"), 45);
    ok_->setText(QStringLiteral("OK"));
    no_ = makeButton(QStringLiteral("Panel2"), 169);
    yes_ = makeButton(QStringLiteral("Panel3"), 169);
    row->addStretch();
    lay->addWidget(bottom_);
    // OK rejects and leaves answer_ as it is, so present returns false.
    connect(ok_, &QPushButton::clicked, this, [this] { reject(); });
    connect(no_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(yes_, &QPushButton::clicked, this, [this] { answer(true); });
    resize(640, 200);
}

bool NoticeWindow::present(const NoticeView& view) {
    const Rgb c = toRgb(view.colour);
    const QString colour = QColor(c.r, c.g, c.b).name();
    setStyleSheet(
        QStringLiteral("QDialog#fmUwaga{background:%1;} QPlainTextEdit#mErr{background:%1;color:white;}")
            .arg(colour));
    setWindowTitle(QString());
    memo_->setPlainText(view.lines.join(u'\n'));
    // The vertical scroll bar is on only when the view asks for it. The horizontal one is always
    // off, and the editor wraps long lines instead.
    memo_->setVerticalScrollBarPolicy(view.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Centres every paragraph: the cursor selects the whole document and merges a centred
    // alignment into each block.
    QTextCursor cur(memo_->document());
    cur.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cur.mergeBlockFormat(centred);
    // Both heights are the view's values plus 10 pixels, e.g. memoHeight 120 and windowHeight 180
    // give 130 and 190.
    memo_->setFixedHeight(view.memoHeight + 10);
    setFixedHeight(view.windowHeight + 10);
    no_->setText(view.captionNo);
    yes_->setText(view.captionYes);
    ok_->setVisible(!view.question);
    no_->setVisible(view.question);
    yes_->setVisible(view.question);
    answer_ = false; // closing any other way is "no"
    // Moves the window so that its centre lands on the centre of the screen's available area. It
    // is skipped when the window has no screen.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    exec();
    // Clearing after exec returns keeps no old text in the memo between notices.
    memo_->clear();
    return answer_;
}

void NoticeWindow::dismiss() {
    // Only a visible dialog is rejected, so the call does nothing when no notice is open. answer_
    // is not touched, so a pending question returns false.
    if (isVisible()) reject();
}

void NoticeWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The zero timer runs onShown after showEvent returns, from the loop that exec is running. A
    // test can then press buttons or send keys, and the dialog closes through its normal path.
    if (onShown) QTimer::singleShot(0, this, [this] { onShown(*this); });
}

void NoticeWindow::answer(bool yes) {
    answer_ = yes;
    accept();
}

void NoticeWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter and Return answer yes even when only OK is shown, and Escape answers no. Both go
        // through answer, which accepts the dialog rather than rejecting it.
        answer(true);
        return;
    case Qt::Key_Escape:
        answer(false);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace wg
