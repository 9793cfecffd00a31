#pragma once
// The internal turnover station on a refreshed trade database (directions M01, M02 warehouses,
// P01 a department, 999 the purchase direction; assortments WOL01, SWI02 and the container E1),
// with the operator's notices captured.
#include "ops/OpsFixture.h"
#include "production/Turnover.h"

#include "core/Notice.h"

namespace wg::test {

class CapturedNotices : public NoticePresenter {
public:
    bool present(const NoticeView& v) override {
        shown << v.lines.join(QStringLiteral("\n"));
        colours << v.colour;
        return v.question && answer;
    }
    bool answer = false; // to questions
    QStringList shown;
    QList<Colour> colours;
};

class TurnoverTest : public OpsDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the station window's controller (FormShow).
    void open();
    // Types into the focused field and presses Enter.
    void enter(const QString& text);
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { station->key(key, mods); }
    // Source, destination, "Nowy  dok." by keys.
    void newDocument(const QString& skad, const QString& dokad);
    // Assortment and gross by keys; Enter in the gross field saves.
    void weigh(const QString& asort, const QString& brutto);

    int rows(const QString& table, const QString& where = {}) { return count(table, where); }
    QString lastNotice() const { return notices->shown.isEmpty() ? QString() : notices->shown.last(); }

    std::unique_ptr<TurnoverStation> station;
    std::shared_ptr<CapturedNotices> notices;
    QStringList messages; // plain message boxes
};

} // namespace wg::test
