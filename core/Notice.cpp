/*
 * Holds the logic of operator notices. Lines gathered with AddNoticeLine or passed to ShowNotice
 * are sized into a NoticeView and handed to a presenter, and the presenter's answer is returned. A
 * process-wide NoticeModel lives behind notices() and starts with a presenter that prints to
 * standard error; setNoticePresenter swaps in another, and resetNotices rebuilds the model. The
 * model counts running presentations so that dismissShown and shown() refer to the notice on
 * screen.
 */
#include "core/Notice.h"

#include "core/Text.h"

#include <QRegularExpression>
#include <cstdio>

namespace wg {

bool StderrNoticePresenter::present(const NoticeView& view) {
    std::fprintf(stderr, "%s\n", view.lines.join(QLatin1Char('\n')).toLocal8Bit().constData());
    // Nothing can be answered on standard error, so every question counts as no.
    return false;
}

NoticeModel::NoticeModel(std::shared_ptr<NoticePresenter> presenter) : presenter_(std::move(presenter)) {}

void NoticeModel::setPresenter(std::shared_ptr<NoticePresenter> presenter) {
    presenter_ = std::move(presenter);
}

namespace {
// Lines of a memo text: CR LF, CR or LF end a line; a final line end adds no empty line.
QStringList memoLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Removes only one trailing empty piece: "a\r\nb\r\n" gives a and b, while an empty text gives
    // one empty line.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
} // namespace

void NoticeModel::AddNoticeLine(const QString& text) {
    // Lines accumulate until the next ShowNotice, which shows them and clears them.
    memo_ << memoLines(text);
}

bool NoticeModel::ShowNotice(const QString& text, Colour colour, bool question) {
    // A non-empty text replaces the pending lines rather than adding to them; an empty text shows
    // what AddNoticeLine has gathered.
    if (!text.isEmpty()) memo_ = memoLines(text);
    const QString memoText = memo_.join(QStringLiteral("\r\n"));
    if (memoText.isEmpty()) {
        memo_.clear();
        return false;
    }
    // The line height is fixed at the first shown notice from the presenter's font size, or 14
    // without a presenter; later presenter changes do not alter it.
    if (lineHeight_ < 0) lineHeight_ = LineHeightForFontSize(presenter_ ? presenter_->fontSize() : 14);

    NoticeView v;
    v.colour = colour == 0 ? kTeal : colour;
    // One extra line of space is added. With a line height of 20, three lines give 80; anything
    // above 300 is capped and gets a scroll bar, and the window adds the 68 of the button panel
    // plus 30.
    v.memoHeight = (int(memo_.size()) + 1) * lineHeight_;
    if (v.memoHeight > kNoticeMaxMemoHeight) {
        v.memoHeight = kNoticeMaxMemoHeight;
        v.scrollBar = true;
    }
    v.windowHeight = kNoticeButtonPanelHeight + v.memoHeight + 30;
    if (question) {
        // From the first real question on, the answer panels keep these captions.
        captionNo_ = QStringLiteral("Escape - Nie");
        captionYes_ = QStringLiteral("Enter - Tak");
        v.question = true;
    }
    // A notice starting with "CHC;" in any case is also a question, and the prefix is cut from the
    // first line. It does not set the yes/no captions, which stay as an earlier call left them.
    if (memoText.left(4).toUpper() == QStringLiteral("CHC;")) {
        memo_[0] = memo_[0].mid(4);
        v.question = true;
    }
    v.captionNo = captionNo_;
    v.captionYes = captionYes_;
    v.lines = memo_;
    // Pending lines are cleared before presenting, so lines added during the presentation start
    // the next notice.
    memo_.clear();
    if (!presenter_) return false;
    // The presenter may be a modal window: what it shows is known while it waits.
    const std::shared_ptr<NoticePresenter> presenter = presenter_;
    const QStringList before = shown_;
    shown_ = v.lines;
    ++showing_;
    const bool answer = presenter->present(v);
    --showing_;
    // With nested notices the outer one's lines are restored when an inner one returns; after the
    // last one, shown is empty.
    shown_ = showing_ > 0 ? before : QStringList();
    return answer;
}

void NoticeModel::dismissShown() {
    if (showing_ > 0 && presenter_) presenter_->dismiss();
}

namespace {
std::unique_ptr<NoticeModel>& holder() {
    static std::unique_ptr<NoticeModel> m =
        std::make_unique<NoticeModel>(std::make_shared<StderrNoticePresenter>());
    return m;
}
} // namespace

NoticeModel& notices() {
    return *holder();
}
void setNoticePresenter(std::shared_ptr<NoticePresenter> presenter) {
    notices().setPresenter(std::move(presenter));
}
void resetNotices() {
    holder() = std::make_unique<NoticeModel>(std::make_shared<StderrNoticePresenter>());
}

bool ShowNotice(const QString& text, Colour colour, bool question) {
    return notices().ShowNotice(text, colour, question);
}
void AddNoticeLine(const QString& text) {
    notices().AddNoticeLine(text);
}

QString DbErrorText(const QString& what, const QString& serverText) {
    const QString server = serverText.trimmed();
    // A blank server text leaves only the sentence; otherwise a blank line separates the two,
    // which the memo line split turns into an empty line.
    return server.isEmpty() ? what : what + QStringLiteral("\r\n\r\n") + server;
}

void ShowDbError(const QString& what, const QString& serverText) {
    ShowNotice(DbErrorText(what, serverText), kRed);
}

} // namespace wg
