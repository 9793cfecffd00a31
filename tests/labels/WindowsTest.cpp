// The label definitions window and the captions window under Qt's offscreen platform, on the
// demo plant.
#include "LabelsFixture.h"
#include "core/State.h"
#include "db/Query.h"
#include "labels/ui/CaptionsWindow.h"
#include "labels/ui/DefinitionsWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

namespace {

// Returns the first row whose cell in the column has the text, or -1 when none does.
int rowOf(QTableWidget* g, int column, const QString& text) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, column)->text() == text) return r;
    return -1;
}

} // namespace

TEST_F(LabelsDbTest, DefinitionsWindowRoundTripsADefinition) {
    DefinitionsWindow w(q, stn.DataDok);
    w.show();
    // The window must be exposed before its widgets are clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableWidget* asorts = w.assortments();
    // Column 2 of the assortment grid holds the code; the check box in column 0 marks the row.
    const int row = rowOf(asorts, 2, QStringLiteral("B206"));
    ASSERT_GE(row, 0);
    asorts->item(row, 0)->setCheckState(Qt::Checked);

    const QStringList lines = {QStringLiteral("Polędwica z ekologicznej hodowli"),
                               QStringLiteral("[Skład]: wołowina 100%"),
                               QString(),
                               QStringLiteral("Chronić przed słońcem {wilgoć}"),
                               QString(),
                               QString(),
                               QString(),
                               QStringLiteral("koniec")};
    w.termin()->setText(QStringLiteral("9"));
    w.kod()->setText(QStringLiteral("1004"));
    for (int i = 0; i < 8; ++i)
        w.lines()[i]->setText(lines[i]);
    // The template list fills the content line that had the focus last.
    w.lines()[2]->setFocus();
    // processEvents delivers the focus change before the click, so the template goes into the line
    // at index 2.
    QApplication::processEvents();
    // Index 5 of cmbSymb is the template expected to produce "[MASA]".
    w.findChild<QComboBox*>(QStringLiteral("cmbSymb"))->setCurrentIndex(5);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSzablon")), Qt::LeftButton);
    EXPECT_EQ(w.lines()[2]->text(), QStringLiteral("[MASA]"));

    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnWriteAsort")), Qt::LeftButton);
    EXPECT_TRUE(notices->shown.isEmpty()) << notices->shown.join('\n').toStdString();
    // The line at index 2 is stored as linia3; exactly one etykiety row may exist for B206,
    // customer 1004 and termin 9.
    EXPECT_EQ(count(QStringLiteral("etykiety"), QStringLiteral("asort='B206' and kod=1004 and termin=9 and "
                                                               "linia3='[MASA]'")),
              1);
    // The definition list is positioned on the row just written; loading it gives the fields back.
    QTableWidget* defs = w.definitions();
    ASSERT_GE(defs->currentRow(), 0);
    EXPECT_EQ(defs->item(defs->currentRow(), 1)->text(), QStringLiteral("B206"));
    // Clearing the fields first shows that btnEdit refills them from the stored row, not from what
    // was typed.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnClearFields")), Qt::LeftButton);
    EXPECT_TRUE(w.lines()[0]->text().isEmpty());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnEdit")), Qt::LeftButton);
    QStringList back;
    for (QLineEdit* e : w.lines())
        back << e->text();
    QStringList expected = lines;
    expected[2] = QStringLiteral("[MASA]");
    EXPECT_EQ(back, expected);
    EXPECT_EQ(w.termin()->text(), QStringLiteral("9"));
    EXPECT_EQ(w.kod()->text(), QStringLiteral("1004"));

    // A customer that does not exist: the message, nothing written.
    w.kod()->setText(QStringLiteral("4321"));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnWriteDef")), Qt::LeftButton);
    // No notices were shown before, so the unknown customer gave exactly this one.
    EXPECT_EQ(notices->shown, QStringList{kNoCustomer});
    EXPECT_EQ(count(QStringLiteral("etykiety"), QStringLiteral("kod=4321")), 0);

    // Clearing the marked definition keeps its row and Termin.
    const int def = rowOf(defs, 1, QStringLiteral("B206"));
    // The check box in column 0 of the definitions grid marks the row that btnClear acts on.
    defs->item(def, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnClear")), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("etykiety"), QStringLiteral("asort='B206' and kod=1004 and termin=9 and "
                                                               "linia1='' and linia8=''")),
              1);
}

TEST_F(LabelsDbTest, CaptionsWindowStoresTheChosenCountry) {
    CaptionsWindow w(q);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QComboBox* countries = w.countries();
    // The combo entries are the country code, three blanks and the name.
    const int de = countries->findText(QStringLiteral("DE   Niemcy"));
    ASSERT_GE(de, 0);
    countries->setCurrentIndex(de);
    EXPECT_EQ(w.fields()[5]->text(), QStringLiteral("CHARGE")); // "Nr partii"
    const int sk = countries->findText(QStringLiteral("SK   Słowacja"));
    countries->setCurrentIndex(sk);
    // SK has no caption stored for this field, so it shows empty.
    EXPECT_TRUE(w.fields()[5]->text().isEmpty());
    // Typed key by key, the way a user would enter it.
    QTest::keyClicks(w.fields()[5], QStringLiteral("sarza"));
    EXPECT_EQ(w.fields()[5]->text(), QStringLiteral("SARZA")); // upper case as typed
    // Set without typing; the value is still stored in upper case, as the check below shows.
    w.fields()[6]->setText(QStringLiteral("čistá hmotnosť"));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(q.ReadString(QStringLiteral("PSTRING"), QStringLiteral("select pstring from parametry where "
                                                                     "nazwa='PARTIA_SK'")),
              QStringLiteral("SARZA"));
    EXPECT_EQ(q.ReadString(QStringLiteral("PSTRING"), QStringLiteral("select pstring from parametry where "
                                                                     "nazwa='MASA_SK'")),
              QStringLiteral("ČISTÁ HMOTNOSŤ"));
    // The escape makes '_' a literal underscore rather than LIKE's one-character wildcard; twelve
    // parameters end in _SK after saving.
    EXPECT_EQ(count(QStringLiteral("parametry"), QStringLiteral("nazwa like '%\\_SK' escape '\\'")), 12);
}
