// "Parametry etykiet" under Qt's offscreen platform on the demo plant: a place code, a batch origin
// and a group's shelf life edited with the keys an operator uses and read back from the database;
// the delete question; the template lines of a definition.
#include "LabelsFixture.h"
#include "db/Query.h"
#include "labels/LabelParams.h"
#include "labels/ui/DefinitionsWindow.h"
#include "labels/ui/LabelParamsWindow.h"
#include "labels/ui/ParamTabs.h"
#include "labels/ui/TemplateWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace wg;
using namespace wg::labels;
using wg::test::LabelsDbTest;

namespace {

int rowOf(QTableWidget* g, const QString& key) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == key) return r;
    return -1;
}

QPushButton* buttonOf(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

// Runs `act` on the modal window of type W as soon as it is open (the caller then opens it).
template <class W> void whenModal(std::function<void(W*)> act, bool* ran) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, ran] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(w);
    });
    timer->start();
}

} // namespace

TEST_F(LabelsDbTest, LabelParamsWindowEditsAPlaceAnOriginAndAGroup) {
    LabelParamsWindow w(q, stn.DataDok);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTabWidget* tabs = w.tabs();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Partie", "Terminy i temperatury", "Kody miejsc", "Etykiety"}));
    EXPECT_EQ(tabs->widget(3), w.definitions());

    // "Kody miejsc": "Dopisz", the code typed in lower case, Enter to the name, Enter saves.
    PlaceTab* places = w.places();
    tabs->setCurrentWidget(places);
    QTest::mouseClick(buttonOf(places, "btnAdd"), Qt::LeftButton);
    ASSERT_TRUE(places->editing());
    QTest::keyClicks(places->kod(), QStringLiteral("xa"));
    enter(places->kod());
    EXPECT_TRUE(places->nazwa()->hasFocus());
    QTest::keyClicks(places->nazwa(), QStringLiteral("Xanadu "));
    places->nazwa()->insert(QStringLiteral("Górne")); // QTest types ASCII only
    enter(places->nazwa());
    EXPECT_FALSE(places->editing());
    EXPECT_TRUE(notices->shown.isEmpty()) << notices->shown.join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("wr_msc"), QStringLiteral("kod='XA' and nazwa='Xanadu Górne'")), 1);
    EXPECT_EQ(places->grid()->item(places->grid()->currentRow(), 0)->text(), QStringLiteral("XA"));

    // "Partie": a new batch; the place list stands beside the place field being edited and a
    // chosen entry fills that field.
    OriginTab* origins = w.origins();
    tabs->setCurrentWidget(origins);
    QTest::mouseClick(buttonOf(origins, "btnAdd"), Qt::LeftButton);
    QLineEdit* partia = origins->field(QStringLiteral("Partia"));
    ASSERT_TRUE(partia->hasFocus());
    QTest::keyClicks(partia, QStringLiteral("305W102"));
    enter(partia);
    QListWidget* list = origins->placeList();
    QLineEdit* mur = origins->field(QStringLiteral("Mur"));
    ASSERT_TRUE(mur->hasFocus());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->y(), mur->mapTo(origins->editor(), QPoint()).y());
    enter(mur);
    enter(origins->field(QStringLiteral("Mho")));
    QLineEdit* mub = origins->field(QStringLiteral("Mub"));
    ASSERT_TRUE(mub->hasFocus());
    EXPECT_EQ(list->y(), mub->mapTo(origins->editor(), QPoint()).y());
    const QList<QListWidgetItem*> xa = list->findItems(QStringLiteral("XA  Xanadu Górne"), Qt::MatchExactly);
    ASSERT_EQ(xa.size(), 1);
    list->scrollToItem(xa[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(xa[0]).center());
    EXPECT_EQ(mub->text(), QStringLiteral("XA"));
    EXPECT_TRUE(mub->hasFocus());
    enter(mub);
    enter(origins->field(QStringLiteral("Mpo"))); // Enter in the last place saves
    EXPECT_FALSE(origins->editing());
    EXPECT_TRUE(notices->shown.isEmpty()) << notices->shown.join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("wr_mscpart"),
                    QStringLiteral("partia='305W102' and mub='XA' and mur='' and mho='' and mpo=''")),
              1);

    // Enter in the list starts "Zmień": the batch locked, the focus on the place of birth; Escape
    // closes the editor (not the window) and writes nothing.
    QTableWidget* grid = origins->grid();
    grid->setCurrentCell(rowOf(grid, QStringLiteral("305W102")), 0);
    enter(grid);
    ASSERT_TRUE(origins->editing());
    EXPECT_FALSE(partia->isEnabled());
    EXPECT_EQ(partia->text(), QStringLiteral("305W102"));
    ASSERT_TRUE(mur->hasFocus());
    QTest::keyClicks(mur, QStringLiteral("pl"));
    QTest::keyClick(mur, Qt::Key_Escape);
    EXPECT_FALSE(origins->editing());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(count(QStringLiteral("wr_mscpart"), QStringLiteral("mur='PL'")), 0);
    // A double click does the same; the save button writes.
    const QPoint cell = grid->visualItemRect(grid->item(grid->currentRow(), 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_TRUE(origins->editing());
    QTest::keyClicks(mur, QStringLiteral("pl"));
    QTest::mouseClick(origins->editor()->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("wr_mscpart"), QStringLiteral("partia='305W102' and mur='PL' and mub='XA'")),
              1);

    // A new batch without any place: the message, the editor stays open, nothing written.
    QTest::mouseClick(buttonOf(origins, "btnAdd"), Qt::LeftButton);
    QTest::keyClicks(partia, QStringLiteral("305W103"));
    for (const char* f : {"Partia", "Mur", "Mho", "Mub", "Mpo"})
        enter(origins->field(QString::fromLatin1(f)));
    EXPECT_EQ(notices->shown, QStringList{kNoPlace});
    EXPECT_TRUE(origins->editing());
    EXPECT_EQ(count(QStringLiteral("wr_mscpart")), 1);
    QTest::mouseClick(origins->editor()->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_FALSE(origins->editing());

    // A place code still named by an origin is not deleted, and the operator is told why.
    notices->shown.clear();
    tabs->setCurrentWidget(places);
    places->confirmDelete = [](QWidget*) { return true; };
    places->grid()->setCurrentCell(rowOf(places->grid(), QStringLiteral("XA")), 0);
    QTest::mouseClick(buttonOf(places, "btnDelete"), Qt::LeftButton);
    ASSERT_EQ(notices->shown.size(), 1);
    EXPECT_TRUE(notices->shown[0].contains(QStringLiteral("305W102"))) << notices->shown[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("wr_msc"), QStringLiteral("kod='XA'")), 1);

    // "Usuń" asks "Usunąć pozycję?" with "No" preselected: Enter keeps the row.
    tabs->setCurrentWidget(origins);
    grid->setCurrentCell(rowOf(grid, QStringLiteral("305W102")), 0);
    bool asked = false;
    QString question;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            question = box->windowTitle() + u'|' + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key_Return);
        },
        &asked);
    QTest::mouseClick(buttonOf(origins, "btnDelete"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(question, QStringLiteral("Kasowanie|Usunąć pozycję?"));
    w.activateWindow(); // the offscreen platform does not give it back after the question
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(count(QStringLiteral("wr_mscpart")), 1);
    origins->confirmDelete = [](QWidget*) { return true; };
    QTest::mouseClick(buttonOf(origins, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("wr_mscpart")), 0);
    EXPECT_EQ(origins->grid()->rowCount(), 0);

    // "Terminy i temperatury": no "Dopisz" nor "Usuń"; Enter in the list edits the group, Enter
    // walks from the temperature to the shelf life and saves there.
    GroupTab* groups = w.groups();
    tabs->setCurrentWidget(groups);
    EXPECT_EQ(buttonOf(groups, "btnAdd"), nullptr);
    EXPECT_EQ(buttonOf(groups, "btnDelete"), nullptr);
    groups->grid()->setCurrentCell(rowOf(groups->grid(), QStringLiteral("WOL")), 0);
    enter(groups->grid());
    ASSERT_TRUE(groups->editing());
    ASSERT_TRUE(groups->tempp()->hasFocus());
    EXPECT_EQ(groups->termp()->text(), QStringLiteral("7"));
    groups->tempp()->selectAll();
    QTest::keyClicks(groups->tempp(), QStringLiteral("od 0 do 2 "));
    groups->tempp()->insert(QStringLiteral("°C"));
    enter(groups->tempp());
    ASSERT_TRUE(groups->termp()->hasFocus());
    groups->termp()->selectAll();
    QTest::keyClicks(groups->termp(), QStringLiteral("9"));
    enter(groups->termp());
    EXPECT_FALSE(groups->editing());
    EXPECT_EQ(count(QStringLiteral("grupyas"), QStringLiteral("grupa='WOL' and termp=9 and tempp='od 0 do 2 °C'")),
              1);
    const int wol = groups->grid()->currentRow();
    EXPECT_EQ(groups->grid()->item(wol, 0)->text(), QStringLiteral("WOL"));
    EXPECT_EQ(groups->grid()->item(wol, 3)->text(), QStringLiteral("9"));
    EXPECT_EQ(count(QStringLiteral("grupyas"), QStringLiteral("grupa='WIE' and termp=5")), 1);

    // The embedded definitions' "Wyjście" closes the whole window.
    tabs->setCurrentWidget(w.definitions());
    QTest::mouseClick(buttonOf(w.definitions(), "btnExit"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(LabelsDbTest, DefinitionsWindowEditsTheTemplateLinesOfADefinition) {
    ASSERT_TRUE(writeDefinitions(q, {QStringLiteral("4"), QStringLiteral("1003"), QStringList(8)},
                                 {QStringLiteral("B203")})
                    .ok);
    DefinitionsWindow w(q, stn.DataDok);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Without a chosen definition there is nothing to edit.
    w.definitions()->setCurrentCell(-1, -1);
    EXPECT_FALSE(w.editTemplate());
    EXPECT_EQ(notices->shown.size(), 1);
    QTableWidget* defs = w.definitions();
    int row = -1;
    for (int r = 0; r < defs->rowCount(); ++r)
        if (defs->item(r, 1)->text() == QLatin1String("B203") && defs->item(r, 5)->text() == QLatin1String("1003"))
            row = r;
    ASSERT_GE(row, 0);
    defs->setCurrentCell(row, 1);

    bool ran = false;
    QStringList seen;
    whenModal<TemplateWindow>(
        [&](TemplateWindow* t) {
            EXPECT_EQ(t->windowTitle(), QStringLiteral("Szablon etykiety"));
            for (QLineEdit* e : t->lines())
                seen << e->text();
            auto* symbols = t->findChild<QComboBox*>(QStringLiteral("cmbSymb"));
            EXPECT_EQ(symbols->count(), 10);
            t->lines()[1]->setFocus();
            QApplication::processEvents();
            symbols->setCurrentIndex(2);
            QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("btnSzablon")), Qt::LeftButton);
            EXPECT_EQ(t->lines()[1]->text(), QStringLiteral("[PARTIA]"));
            QTest::keyClicks(t->lines()[4], QStringLiteral("Waga [MASA] netto kg 12345"));
            EXPECT_EQ(t->lines()[4]->text().size(), kTemplateLineLength); // no longer than its column
            QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        },
        &ran);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnTemplateLines")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(seen, QStringList(10));
    QStringList expected(10);
    expected[1] = QStringLiteral("[PARTIA]");
    expected[4] = QStringLiteral("Waga [MASA] netto kg");
    EXPECT_EQ(loadTemplate(q, {QStringLiteral("B203"), 1003, QString()}), expected);
    EXPECT_EQ(count(QStringLiteral("etykiety"), QStringLiteral("asort='B203' and kod=1003 and termin=4")), 1);
}
