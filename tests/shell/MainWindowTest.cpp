// The main window as the administrator and an operator see it; an uncaught error keeps it usable.
#include "ShellFixture.h"

#include "core/State.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "shell/ui/Application.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/StationWindows.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <ibase.h>

namespace wg::test {
namespace {

class MainWindowTest : public ShellDbTest {
protected:
    void TearDown() override {
        registerStationWindow(1, {});
        setErrorBox({});
        ShellDbTest::TearDown();
    }
    QStringList visibleCaptions(const MainWindow& w) const {
        QStringList out;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->isVisibleTo(&w) && !b->text().isEmpty()) out << b->text();
        out.sort();
        return out;
    }
};

TEST_F(MainWindowTest, AdministratorSeesStationListAdminButtonsAndFunctions) {
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    MainWindow w;
    w.afterLogin();
    w.show();
    EXPECT_TRUE(w.stationCombo()->isVisible());
    EXPECT_EQ(w.stationCombo()->count(), 2);
    EXPECT_EQ(w.stationCombo()->currentText(), QStringLiteral("SW01 Wydawka i obrót"));
    EXPECT_TRUE(w.functionPages()->isVisible());
    EXPECT_EQ(w.functionPages()->tabText(0), QStringLiteral("Funkcje"));
    const QStringList captions = visibleCaptions(w);
    for (const char* c :
         {"Parametry stanowisk", "Parametry ogólne", "Użytkownicy", "Etykiety", "Partie", "Korekty partii",
          "Ważenie", "Wyjście", "Testowanie procedur", "Testowanie całej bazy"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    const auto kinds = w.kindsBox()->findChildren<QRadioButton*>();
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_TRUE(kinds[1]->isChecked());
    EXPECT_EQ(kinds[1]->text(), QStringLiteral(" 1.Obrót wewnętrzny"));
    EXPECT_TRUE(w.wazenieButton()->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.wazenieButton());
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("Stanowisko: SW01")));
    // The kind is chosen from the keyboard as well as by touch.
    kinds[0]->setFocus();
    QTest::mouseClick(kinds[0], Qt::LeftButton);
    EXPECT_EQ(w.control().choice().TypStnwsk, 0);
}

TEST_F(MainWindowTest, OperatorSeesOnlyTheChoiceAndBatchesWithTheTerminalFlag) {
    // A name of this run's own: the server's users are shared with every other test run.
    const QString op = QStringLiteral("WGMAINOP%1").arg(QCoreApplication::applicationPid());
    createUser(op, QStringLiteral("Op#Haslo1"));
    exec(QStringLiteral(
             "insert into myusers (iduz,loguz,imie,nazwisko,typ,wr) values (71,'%1','Jan','Próbny',0,0)")
             .arg(op));
    writeIni("Stnwsk=SW02\r\nTypStnwsk=12\r\n");
    ASSERT_TRUE(connectAs(op, QStringLiteral("Op#Haslo1"))) << dbMessages.join('\n').toStdString();
    {
        MainWindow w;
        w.afterLogin();
        w.show();
        EXPECT_FALSE(w.stationCombo()->isVisible());
        EXPECT_FALSE(w.functionPages()->isVisible());
        EXPECT_EQ(visibleCaptions(w), QStringList({QStringLiteral("Ważenie"), QStringLiteral("Wyjście")}));
        const auto kinds = w.kindsBox()->findChildren<QRadioButton*>();
        ASSERT_EQ(kinds.size(), 2);
        EXPECT_TRUE(kinds[1]->isChecked()); // 12, restored
        EXPECT_TRUE(w.wazenieButton()->isEnabled());
    }
    // With the terminal flag the batch buttons appear.
    ASSERT_TRUE(connectAs(QStringLiteral("SYSDBA"), TestServer::password()));
    exec(QStringLiteral("update myusers set wr=1 where iduz=71"));
    ASSERT_TRUE(connectAs(op, QStringLiteral("Op#Haslo1")));
    MainWindow w;
    w.afterLogin();
    w.show();
    EXPECT_EQ(visibleCaptions(w), QStringList({QStringLiteral("Korekty partii"), QStringLiteral("Partie"),
                                               QStringLiteral("Ważenie"), QStringLiteral("Wyjście")}));
}

// An error thrown while the station window opens is logged and shown; the main window stays as
// it was and the reading loop is stopped.
TEST_F(MainWindowTest, UncaughtErrorKeepsTheMainWindowUsable) {
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    QStringList shown;
    setErrorBox([&](const QString& m) { shown << m; });
    int factories = 0;
    registerStationWindow(1, [&](StationSession&, QWidget*) -> QDialog* {
        ++factories;
        st().Trace = {QStringLiteral("TfmFzL"), QStringLiteral("FormShow"), QStringLiteral("x")};
        throw fb::Error(QStringLiteral("lock conflict on no wait transaction"));
    });
    MainWindow w;
    w.afterLogin();
    w.show();
    const QString caption = w.windowTitle();
    QTest::mouseClick(w.wazenieButton(), Qt::LeftButton);
    EXPECT_EQ(factories, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Odczyt danych z bazy danych nie powiódł się.\r\n\r\n"
                                       "lock conflict on no wait transaction"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_TRUE(st().Trace.window.isEmpty());
    EXPECT_EQ(w.control().openStationContext(), nullptr); // the station is closed and its loop stopped
    QFile log(st().HistFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("FORM :TfmFzL ; FormShow , x\r\n!!!!!!!!!!! lock conflict"));
    // Still usable, from the keyboard too: Enter on the focused "Ważenie" runs it again.
    w.wazenieButton()->setFocus();
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(factories, 2);
}

// A database error nobody caught goes to the notice window (touch-sized, red): a Polish sentence
// of what failed, the server's text below it. A lost connection says so in Polish.
TEST_F(MainWindowTest, DatabaseErrorsGoToTheNoticeWindow) {
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    fb::Error lost(QStringLiteral("Error reading data from the connection."), isc_net_read_err);
    lost.codes = {isc_network_error, isc_net_read_err};
    const fb::Error errors[] = {fb::Error(QStringLiteral("Dynamic SQL Error\nTable unknown\nXYZ")), lost};
    int n = 0;
    registerStationWindow(1, [&](StationSession&, QWidget*) -> QDialog* { throw errors[n++]; });
    MainWindow w;
    w.afterLogin();
    w.show();
    const struct {
        QString sentence, below;
    } said[] = {{QStringLiteral("Odczyt danych z bazy danych nie powiódł się."),
                 errors[0].text().section(u'\n', 0, 0)},
                {QStringLiteral("Ta czynność nie została wykonana."), Tdm::lostText()}};
    for (const auto& c : said) {
        notices->views.clear();
        QTest::mouseClick(w.wazenieButton(), Qt::LeftButton);
        ASSERT_EQ(notices->views.size(), 1);
        const NoticeView& v = notices->views[0];
        EXPECT_EQ(v.colour, kRed);
        EXPECT_TRUE(v.lines[0].startsWith(c.sentence)) << v.lines[0].toStdString();
        EXPECT_TRUE(v.lines[1].isEmpty());
        EXPECT_EQ(v.lines[2], c.below);
    }
}

TEST_F(MainWindowTest, TestingProceduresShowsProgressAndASummary) {
    writeIni("Stnwsk=SW01\r\nTypStnwsk=1\r\n");
    MainWindow w;
    w.afterLogin();
    w.show();
    QPushButton* b = w.button(QStringLiteral("Testowanie procedur"));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    const QStringList lines = w.progressView()->toPlainText().split('\n');
    EXPECT_GT(lines.size(), 3) << w.progressView()->toPlainText().toStdString();
    EXPECT_FALSE(lines.last().trimmed().isEmpty()); // the summary closes the list
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace wg::test
