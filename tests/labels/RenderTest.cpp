// The renderer: bands top-down from the margins, growing text, text cut at a fixed element's edge.
#include "LabelTools.h"
#include "labels/Layouts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wg::labels;

namespace {

// Builds a text element of 8 points with its box in millimetres, relative to its band, and its
// lines.
Element textEl(const QString& name, double l, double t, double w, double h, const QStringList& lines,
               bool grows) {
    Element e;
    e.name = name;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.lines = lines;
    e.grows = grows;
    e.points = 8;
    return e;
}

} // namespace

TEST(LabelRender, BandsStackFromTheMarginsAndGrow) {
    Label l;
    l.marginLeft = 12;
    l.marginTop = 7;
    const QString longLine =
        QStringLiteral("Zakłady Mięsne Przykład Sp. z o.o., ul. Polna 1, 00-001 Przykładowo, "
                       "oddział w Gnieźnie, chłodnia numer trzy");
    l.bands << Band{
        QStringLiteral("a"), 5, {textEl(QStringLiteral("grow"), 1, 0.5, 30, 3, {longLine}, true)}};
    l.bands << Band{QStringLiteral("b"),
                    4,
                    {textEl(QStringLiteral("next"), 2, 0, 40, 3, {QStringLiteral("Dalej")}, false)}};
    Rendered r;
    labelImage(l, 300, false, &r);
    const Placed* grow = r.find(QStringLiteral("grow"));
    const Placed* next = r.find(QStringLiteral("next"));
    ASSERT_TRUE(grow && next);
    // 13 is the left margin 12 plus the element's left 1; 7.5 is the top margin 7 plus the
    // element's top 0.5.
    EXPECT_NEAR(grow->mm.left(), 13, 0.01);
    EXPECT_NEAR(grow->mm.top(), 7.5, 0.01);
    EXPECT_GT(grow->lines.size(), 2);            // wrapped at its 30 mm
    EXPECT_EQ(grow->lines.join(u' '), longLine); // nothing lost
    // The element has grown past its band's 5 mm.
    EXPECT_GT(grow->mm.height(), 5);
    // The next band starts below the grown one.
    EXPECT_NEAR(next->mm.top(), grow->mm.bottom(), 0.01);
    // 14 is the left margin 12 plus the element's left 2.
    EXPECT_NEAR(next->mm.left(), 14, 0.01);
}

TEST(LabelRender, TextLongerThanAFixedFieldIsCutVisibly) {
    Label l;
    const QString name =
        QStringLiteral("Bardzo długa nazwa asortymentu dla odbiorcy zagranicznego z dopiskiem");
    l.bands << Band{
        QStringLiteral("a"),
        5,
        {textEl(QStringLiteral("Nazwa"), 0.5, 0.3, 30, 4, {name, QStringLiteral("druga linia")}, false)}};
    Rendered r;
    labelImage(l, 300, false, &r);
    const Placed* p = r.find(QStringLiteral("Nazwa"));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->lines.size(), 1); // one line fits the 4 mm field
    // The cut line ends with an ellipsis, U+2026, and the second line is dropped.
    EXPECT_TRUE(p->lines[0].endsWith(QChar(0x2026))) << p->lines[0].toStdString();
    // The placed box stays within the 30 by 4 mm field.
    EXPECT_LE(p->mm.width(), 30.001);
    EXPECT_LE(p->mm.height(), 4.001);
}
