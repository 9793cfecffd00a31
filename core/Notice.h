#pragma once
// Operator notices: a coloured message that the operator acknowledges, or a yes/no question
// answered with Enter (yes) and Escape (no). The logic lives here; a presenter shows it (the
// notice window in the terminal, standard error elsewhere).
#include <QString>
#include <QStringList>
#include <memory>

namespace wg {

// Window colours as the trade program stores them: 0x00BBGGRR.
using Colour = quint32;
inline constexpr Colour kTeal = 0x808000; // red 0, green 128, blue 128
inline constexpr Colour kRed = 0x0000FF;
struct Rgb {
    int r, g, b;
};
inline Rgb toRgb(Colour c) {
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

inline constexpr int kNoticeButtonPanelHeight = 68;
inline constexpr int kNoticeMaxMemoHeight = 300;

// Everything the notice window needs to show one notice.
struct NoticeView {
    QStringList lines;
    Colour colour = kTeal; // never 0: 0 is resolved to teal
    bool question = false; // answer panels instead of "OK"
    QString captionNo, captionYes;
    int memoHeight = 0;
    bool scrollBar = false;
    int windowHeight = 0;
};

class NoticePresenter {
public:
    virtual ~NoticePresenter() = default;
    // Font size of the notice text; fixes the line height (once per model).
    virtual int fontSize() const { return 14; }
    // Shows the notice modally. True only when the operator pressed Enter (or the "yes" panel);
    // Escape, "OK" or closing the window any other way is false.
    virtual bool present(const NoticeView& view) = 0;
    // Closes the notice on screen as "OK" would (a notice that is no longer true).
    virtual void dismiss() {}
};

// For programs without windows: prints the notice to standard error and answers no.
class StderrNoticePresenter : public NoticePresenter {
public:
    bool present(const NoticeView& view) override;
};

class NoticeModel {
public:
    explicit NoticeModel(std::shared_ptr<NoticePresenter> presenter);

    void AddNoticeLine(const QString& text);
    bool ShowNotice(const QString& text, Colour colour = 0, bool question = false);

    void setPresenter(std::shared_ptr<NoticePresenter> presenter);
    const QStringList& pending() const { return memo_; }
    // A notice is on screen (its presenter has not returned), and its lines.
    bool showing() const { return showing_ > 0; }
    const QStringList& shown() const { return shown_; }
    // Closes the notice on screen, if any.
    void dismissShown();
    QString captionNo() const { return captionNo_; }
    QString captionYes() const { return captionYes_; }

private:
    std::shared_ptr<NoticePresenter> presenter_;
    QStringList memo_;
    QStringList shown_;
    int showing_ = 0;
    int lineHeight_ = -1;
    QString captionNo_ = QStringLiteral("Escape - Rezygnacja");
    QString captionYes_ = QStringLiteral("Enter - Zatwierdzenie");
};

// The process's notices.
NoticeModel& notices();
void setNoticePresenter(std::shared_ptr<NoticePresenter> presenter);
// Tests start from fresh captions, no pending lines and the standard-error presenter.
void resetNotices();

bool ShowNotice(const QString& text, Colour colour = 0, bool question = false);
void AddNoticeLine(const QString& text);

// A database failure as the operator reads it: a plain Polish sentence of what failed, then,
// below a blank line, the server's own text.
QString DbErrorText(const QString& what, const QString& serverText);
// Shows it in a red notice.
void ShowDbError(const QString& what, const QString& serverText);

} // namespace wg
