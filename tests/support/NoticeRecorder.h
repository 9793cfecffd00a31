#pragma once
// Notices recorded instead of shown, and readable QString values in test failures.
#include "core/Notice.h"

#include <QStringList>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace wg::test {

// Records every notice; answers questions with `answer`.
class NoticeRecorder : public NoticePresenter {
public:
    bool present(const NoticeView& v) override {
        views.push_back(v);
        texts << v.lines.join(QStringLiteral("\r\n"));
        return answer;
    }
    std::vector<NoticeView> views;
    QStringList texts;
    bool answer = false;
};

} // namespace wg::test
