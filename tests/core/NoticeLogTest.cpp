// Operator notices (the model behind the notice window) and the local log.
#include "core/Cp1250.h"
#include "core/Log.h"
#include "core/Notice.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace wg;

namespace {

// Scripted records every view it is given and answers from the list by position, answering no once
// the list runs out.
struct Scripted : NoticePresenter {
    std::vector<NoticeView> shown;
    std::vector<bool> answers; // answers in order; no when exhausted
    int size = 14;
    int fontSize() const override { return size; }
    bool present(const NoticeView& v) override {
        shown.push_back(v);
        const size_t i = shown.size() - 1;
        return i < answers.size() && answers[i];
    }
};

class Notices : public ::testing::Test {
protected:
    std::shared_ptr<Scripted> p = std::make_shared<Scripted>();
    NoticeModel model{p};
};

// Font size 14 gives 23 pixels per line, and the memo gets one line more than the text: 4 × 23 =
// 92. The window adds 68 + 30 around it, giving 190.
TEST_F(Notices, HeightsFollowTheLineCount) {
    model.ShowNotice(QStringLiteral("jeden\r\ndwa\r\ntrzy"));
    ASSERT_EQ(p->shown.size(), 1u);
    EXPECT_EQ(p->shown[0].lines.size(), 3);
    EXPECT_EQ(p->shown[0].memoHeight, 4 * 23);
    EXPECT_FALSE(p->shown[0].scrollBar);
    EXPECT_EQ(p->shown[0].windowHeight, 68 + 4 * 23 + 30);
    EXPECT_FALSE(p->shown[0].question);

    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QString::number(i);
    model.ShowNotice(twenty.join(QStringLiteral("\r\n")));
    // Twenty lines would need 21 × 23 = 483 pixels, so the memo is capped at 300 with a scroll
    // bar, and the window is 68 + 300 + 30 = 398.
    EXPECT_EQ(p->shown[1].memoHeight, 300);
    EXPECT_TRUE(p->shown[1].scrollBar);
    EXPECT_EQ(p->shown[1].windowHeight, 398);
}

TEST(NoticeFont, LineHeightFromTheFontSize) {
    auto p = std::make_shared<Scripted>();
    p->size = 9;
    NoticeModel m(p);
    m.ShowNotice(QStringLiteral("a\nb"));
    // Font size 9 gives 16 pixels per line. A bare LF splits lines too, so two lines plus one give
    // 48.
    EXPECT_EQ(p->shown[0].memoHeight, 3 * 16);
}

TEST_F(Notices, PendingLinesAndEmptyNotices) {
    // With empty text and no pending lines, ShowNotice returns false without calling the
    // presenter.
    EXPECT_FALSE(model.ShowNotice(QString()));
    EXPECT_TRUE(p->shown.empty()) << "nothing to show: nothing shown";

    model.AddNoticeLine(QStringLiteral("Brak kodu"));
    model.AddNoticeLine(QStringLiteral("Brak wagi"));
    // Empty text shows the pending lines, then clears them.
    model.ShowNotice(QString(), kRed);
    ASSERT_EQ(p->shown.size(), 1u);
    EXPECT_EQ(p->shown[0].lines, (QStringList{QStringLiteral("Brak kodu"), QStringLiteral("Brak wagi")}));
    EXPECT_EQ(p->shown[0].colour, kRed);
    EXPECT_FALSE(model.ShowNotice(QString())) << "the pending lines were shown once";
    EXPECT_EQ(p->shown.size(), 1u);

    model.AddNoticeLine(QStringLiteral("stara"));
    model.ShowNotice(QStringLiteral("nowa"));
    EXPECT_EQ(p->shown[1].lines, QStringList{QStringLiteral("nowa")}) << "a text replaces pending lines";
    EXPECT_EQ(p->shown[1].colour, kTeal) << "colour 0 is teal";
    EXPECT_TRUE(model.pending().isEmpty());
    // Colour 0 maps to RGB 0, 128, 128.
    const Rgb teal = toRgb(kTeal);
    EXPECT_EQ(teal.r, 0);
    EXPECT_EQ(teal.g, 128);
    EXPECT_EQ(teal.b, 128);
}

TEST_F(Notices, QuestionsAndTheirCaptions) {
    // The answers are consumed one per shown notice, so the fourth true goes to the plain notice.
    p->answers = {true, false, true, true};
    // A "chc;" prefix in any case asks; the captions stay those of a confirmation.
    EXPECT_TRUE(model.ShowNotice(QStringLiteral("chc;Zapisać?\r\ndruga linia")));
    const NoticeView& v0 = p->shown[0];
    EXPECT_TRUE(v0.question);
    EXPECT_EQ(v0.lines, (QStringList{QStringLiteral("Zapisać?"), QStringLiteral("druga linia")}));
    EXPECT_EQ(v0.captionNo, QStringLiteral("Escape - Rezygnacja"));
    EXPECT_EQ(v0.captionYes, QStringLiteral("Enter - Zatwierdzenie"));

    // Passing true for a question switches the captions to Tak and Nie, and the presenter's false
    // comes back as the result.
    EXPECT_FALSE(model.ShowNotice(QStringLiteral("Usunąć?"), kRed, true)) << "Escape answers no";
    EXPECT_EQ(p->shown[1].captionNo, QStringLiteral("Escape - Nie"));
    EXPECT_EQ(p->shown[1].captionYes, QStringLiteral("Enter - Tak"));

    // From then on for the rest of the run.
    EXPECT_TRUE(model.ShowNotice(QStringLiteral("CHC;Dalej?")));
    EXPECT_EQ(p->shown[2].lines, QStringList{QStringLiteral("Dalej?")});
    EXPECT_EQ(p->shown[2].captionNo, QStringLiteral("Escape - Nie"));
    EXPECT_EQ(p->shown[2].captionYes, QStringLiteral("Enter - Tak"));

    // A plain notice stays plain, whatever the presenter answers.
    model.ShowNotice(QStringLiteral("Zapisano"));
    // The presenter's answer for this notice is true, yet the view is not a question.
    EXPECT_FALSE(p->shown[3].question);
    EXPECT_EQ(p->shown[3].lines, QStringList{QStringLiteral("Zapisano")});
}

TEST(NoticeProcess, GlobalFunctionsAndTheDefaultPresenter) {
    // The global functions share one process-wide model. resetNotices restores its defaults, the
    // captions included, so the test starts and ends clean.
    resetNotices();
    // The default presenter answers no, so even a question shown with no operator returns false.
    EXPECT_FALSE(StderrNoticePresenter().present(
        NoticeView{{QStringLiteral("x")}, kTeal, false, {}, {}, 0, false, 0}));
    EXPECT_FALSE(ShowNotice(QStringLiteral("CHC;na standardowe wyjście błędów"))) << "no operator: no";
    auto p = std::make_shared<Scripted>();
    p->answers = {true};
    setNoticePresenter(p);
    AddNoticeLine(QStringLiteral("a"));
    EXPECT_TRUE(ShowNotice(QString(), 0, true));
    EXPECT_EQ(notices().captionYes(), QStringLiteral("Enter - Tak"));
    resetNotices();
    EXPECT_EQ(notices().captionYes(), QStringLiteral("Enter - Zatwierdzenie"));
}

// The global state is reset around each test. LogStation and the station's key differ, so each
// line shows whose key it carries.
class LocalLog : public ::testing::Test {
protected:
    QString dir = test::makeTempDir(QStringLiteral("log"));
    QString cwd = QDir::currentPath();
    QStringList errors;
    StationContext stn;
    void SetUp() override {
        resetState();
        st().LogStation = QStringLiteral("SW01"); // the main window's choice
        stn.Stnwsk = QStringLiteral("SW02");      // a station writing its own lines
        st().DbUser = QStringLiteral("JAN");
        st().HistFile = dir + QStringLiteral("H_240531.txt");
        // The sink collects reported errors. TearDown swaps in a no-op sink so that the lambda
        // capturing this does not outlive the fixture.
        setLogErrorSink([this](const QString& m) { errors << m; });
        // The working folder is moved into the temporary folder and restored in TearDown.
        QDir::setCurrent(dir);
    }
    void TearDown() override {
        QDir::setCurrent(cwd);
        setLogErrorSink([](const QString&) {});
        resetState();
        test::removeTempDir(dir);
    }
    QByteArray bytes() {
        QFile f(st().HistFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lines are split on CRLF, and the empty piece after the final line end is dropped.
    QStringList lines() {
        QStringList l = fromCp1250(bytes()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
    void put(const QString& name, const QByteArray& content) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // An unchanged inode means the file was appended in place, and a new inode means it was
    // replaced. A failed stat gives 0.
    static ino_t inode(const QString& path) {
        struct stat sb {};
        return ::stat(QFile::encodeName(path).constData(), &sb) == 0 ? sb.st_ino : 0;
    }
};

// A line is written as the prefix, the main window's station, the user and the time, then ": " and
// the text, encoded in code page 1250 with CRLF.
TEST_F(LocalLog, LineFormatInCodePage1250) {
    ASSERT_TRUE(WriteLog(QStringLiteral("Zażółć")));
    ASSERT_TRUE(WriteLog(QStringLiteral("druga")));
    const QByteArray b = bytes();
    EXPECT_TRUE(b.contains(*toCp1250(QStringLiteral("Zażółć")) + "\r\n"));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    const QRegularExpression re(
        QStringLiteral("^GA\\[ 1\\.6\\.3 \\[23\\.107\\]\\] SW01 JAN \\d\\d:\\d\\d:\\d\\d: Zażółć$"));
    EXPECT_TRUE(re.match(l[0]).hasMatch()) << l[0].toStdString();
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(": druga")));
    EXPECT_TRUE(errors.isEmpty());
}

// Without the marker file the line is appended directly, so an old last line lacking a line end
// runs into the new one.
TEST_F(LocalLog, AppendedOrRewrittenWithStrEcho) {
    put(QStringLiteral("H_240531.txt"), "stara linia"); // no line end at the end
    const ino_t before = inode(st().HistFile);
    ASSERT_TRUE(WriteLog(QStringLiteral("a")));
    EXPECT_EQ(inode(st().HistFile), before) << "appended in place";
    EXPECT_TRUE(bytes().startsWith("stara liniaGA["));

    put(QStringLiteral("H_240531.txt"), "stara linia");
    // With the marker file present, the log is rewritten as a new file and a missing final line
    // end is added first.
    put(QStringLiteral("strecho.DAT"), "");
    ASSERT_TRUE(WriteLog(QStringLiteral("b")));
    EXPECT_NE(inode(st().HistFile), before) << "rewritten whole";
    EXPECT_TRUE(bytes().startsWith("stara linia\r\nGA["));
    ASSERT_TRUE(WriteLog(QStringLiteral("c")));
    EXPECT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines()[2].endsWith(QStringLiteral(": c")));
}

// Each failure returns false and reports once to the sink, naming the path. It throws nothing, so
// the caller goes on.
TEST_F(LocalLog, FailuresAreReportedAndTheCallerGoesOn) {
    st().HistFile = dir + QStringLiteral("brak/H_1.txt");
    EXPECT_FALSE(WriteLog(QStringLiteral("x")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(st().HistFile));
    // The marker switches to rewriting, which fails as well because the folder is still missing.
    put(QStringLiteral("StrEcho.dat"), "");
    EXPECT_FALSE(WriteLog(QStringLiteral("y")));
    EXPECT_EQ(errors.size(), 2);
    st().HistFile.clear();
    EXPECT_FALSE(WriteLog(QStringLiteral("z")));
    EXPECT_EQ(errors.size(), 3);
}

// For station type 10 two lines are written: an empty ":" line and a line with the user and the
// warehouse.
TEST_F(LocalLog, DocumentHeader) {
    stn.par.MMAGAZYN = QStringLiteral("M01");
    stn.TypStnwsk = 10;
    stn.RekWaga.NUMFAK = QStringLiteral("PW/1/24");
    LogDocHeader(stn);
    QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    // The station's lines carry its own key, not the main window's choice.
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("GA[ 1.6.3 [23.107]] SW02 JAN "))) << l[0].toStdString();
    EXPECT_TRUE(l[0].endsWith(QStringLiteral(": :")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(": :  Uzytkownik: JAN magazyn: M01")));

    stn.TypStnwsk = 1;
    stn.RekWaga.DATA = QDate(2024, 5, 31);
    stn.RekWaga.SKAD = QStringLiteral("M01");
    stn.RekWaga.DOKAD = QStringLiteral("R02");
    LogDocHeader(stn);
    l = lines();
    // For type 1 with a document number, six lines are added: the two header lines plus the
    // number, date, source and target.
    ASSERT_EQ(l.size(), 8);
    EXPECT_TRUE(l[4].endsWith(QStringLiteral(": :  Numfak: PW/1/24")));
    EXPECT_TRUE(l[5].endsWith(QStringLiteral(": :  Data: 31.05.2024")));
    EXPECT_TRUE(l[6].endsWith(QStringLiteral(": :  Skad: M01")));
    EXPECT_TRUE(l[7].endsWith(QStringLiteral(": :  Dokad: R02")));

    stn.RekWaga.NUMFAK.clear();
    LogDocHeader(stn);
    // With the number empty, only the two header lines are added.
    EXPECT_EQ(lines().size(), 10);
}

// Each setting gives one "Wyd:" line whose wording follows its flag: automatic zeroing for true,
// manual taring for false, and so on.
TEST_F(LocalLog, StationSettings) {
    stn.par.MMAGAZYN = QStringLiteral("M01");
    stn.par.PRDRUK = QStringLiteral("TARSK.exe");
    stn.par.WAGAZEROWANIEAUTO = true;
    stn.par.WAGATAROWANIEAUTO = false;
    stn.par.ZMIANAWIERSZA = false;
    stn.par.ZAPISHIST = true;
    LogStationSettings(stn);
    QStringList l = lines();
    ASSERT_EQ(l.size(), 6);
    const char16_t* expected[] = {
        u"Wyd: Uzytkownik: JAN Magazyn: M01",  u"Wyd: Program drukujący: TARSK.exe",
        u"Wyd: Automatyczne zerowanie wagi",   u"Wyd: Ręczne tarowanie wagi",
        u"Wyd: Bez zmiany wiersza po zapisie", u"Wyd: Włączony zapis ważeń do logu"};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(l[i].endsWith(QStringLiteral(": ") + QString::fromUtf16(expected[i]))) << i;
}

} // namespace
