// Literals, numbers, dates, texts and files.
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Literals.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace wg;

namespace {

// Q turns each single quote into a double quote and wraps the result in single quotes, so the
// injection-style input stays one literal. The C-suffixed forms return the same text with a
// trailing comma.
TEST(Literals, TextAndNumbers) {
    EXPECT_EQ(Q(QStringLiteral("O'Brien")), QStringLiteral("'O\"Brien'"));
    EXPECT_EQ(Q(QStringLiteral("a'; drop table x; --")), QStringLiteral("'a\"; drop table x; --'"));
    EXPECT_EQ(QC(QString()), QStringLiteral("'',"));
    // The minimum int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int, so negating it would act on a wider type.
    EXPECT_EQ(IntLitC(-2147483647 - 1), QStringLiteral("-2147483648,"));
    EXPECT_EQ(SmallLit(-32768), QStringLiteral("-32768"));
    // Booleans come out as the words True and False, with the first letter capitalised.
    EXPECT_EQ(BoolLitC(true), QStringLiteral("True,"));
    EXPECT_EQ(BoolLit(false), QStringLiteral("False"));
}

// The Polish locale uses a comma as the decimal separator, so switching the default proves that
// FloatLit ignores the locale.
TEST(Literals, FloatsAlwaysUseAPointWhateverTheLocale) {
    // A default-constructed QLocale copies the current default, so it can be restored at the end.
    // EXPECT failures do not leave the test early, so the restore always runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    struct Case {
        double x;
        const char* text;
    } cases[] = {{12.5, "12.5"},
                 {-0.25, "-0.25"},
                 {3, "3"},
                 {0.1 + 0.2, "0.3"},
                 {1234567.891, "1234567.891"},
                 {123456789012345.0, "123456789012345"}};
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet it must print as "0.3". The last case must also
    // print without an exponent.
    for (const auto& c : cases)
        EXPECT_EQ(FloatLit(c.x), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(FloatLitC(1.5), QStringLiteral("1.5,"));
    QLocale::setDefault(before);
}

// Dates are quoted in dd.MM.yyyy form. An invalid QDate prints the same text as kDate0, so a null
// date and the zero date cannot be told apart in a literal.
TEST(Literals, DatesAndStamps) {
    EXPECT_EQ(D(QDate(2024, 2, 9)), QStringLiteral("'09.02.2024'"));
    EXPECT_EQ(D(QDate()), QStringLiteral("'30.12.1899'"));
    EXPECT_EQ(DC(kDate0), QStringLiteral("'30.12.1899',"));
    const QDateTime t(QDate(2024, 5, 31), QTime(7, 5, 9));
    EXPECT_EQ(StampLit(t), QStringLiteral("'31.05.2024 07:05:09'"));
    // The bool picks the form: false keeps only the date of the stamp, and true gives the full
    // date and time.
    EXPECT_EQ(DateLit(false, t), QStringLiteral("'31.05.2024'"));
    EXPECT_EQ(DateLitC(true, t), QStringLiteral("'31.05.2024 07:05:09',"));
    // A null QDateTime falls back to the zero date at midnight.
    EXPECT_EQ(StampLitC(QDateTime()), QStringLiteral("'30.12.1899 00:00:00',"));
}

// StrToNum skips leading blanks and takes a comma or a point as the decimal mark. Empty or
// blank-only text gives the default, while text with no number ("abc", "-") gives 0. A letter ends
// the number ("1.5x7" → 1.5). A minus after digits is skipped ("12-5" → 125), and "--5" still
// reads as -5. A second decimal mark makes the whole result 0 ("1,5.3" → 0).
TEST(Numbers, StrToNumReadsTheLeadingNumber) {
    struct Case {
        const char16_t* text;
        double dflt, expected;
    } cases[] = {
        {u" 12,5 kg", 0, 12.5}, {u"1.5x7", 0, 1.5}, {u"", -1, -1},          {u"   ", 7, 7},  {u"abc", 3, 0},
        {u"-12,25", 0, -12.25}, {u"12-5", 0, 125},  {u"--5", 0, -5},        {u"-", 9, 0},    {u"1,5.3", 0, 0},
        {u"0,0", 4, 0},         {u"7", 0, 7},       {u"  3.75\t", 0, 3.75}, {u",5", 0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToNum(QString::fromUtf16(c.text), c.dflt), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// StrToNumAll ignores every character that is not part of a number, including blanks between digit
// groups ("1 234,5" → 1234.5). Text with no digits gives 0, and only a null string gives the
// default.
TEST(Numbers, StrToNumAllSkipsOtherCharacters) {
    struct Case {
        const char16_t* text;
        double expected;
    } cases[] = {
        {u"-12.5", -12.5}, {u"12-5", 125}, {u"ab 12.5 kg", 12.5}, {u"waga: 1 234,5", 1234.5}, {u"x", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToNumAll(QString::fromUtf16(c.text), -1), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(StrToNumAll(QString(), -1), -1);
}

// LeadInt gives 0 when no digit leads the text. A bare sign, a doubled or inner minus, or a value
// past int range (99999999999 > 2147483647) throws ConversionError. The error message must quote
// the trimmed input.
TEST(Numbers, LeadIntAndDigitsInt) {
    EXPECT_EQ(LeadInt(QStringLiteral(" 123abc")), 123);
    EXPECT_EQ(LeadInt(QStringLiteral("-45/2")), -45);
    EXPECT_EQ(LeadInt(QStringLiteral("abc")), 0);
    EXPECT_EQ(LeadInt(QString()), 0);
    for (const char* bad : {"-", "--5", "5-5", "99999999999"}) {
        try {
            LeadInt(QString::fromLatin1(bad));
            // When nothing is thrown, ADD_FAILURE records it and the loop goes on with the next
            // input.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad).trimmed())) << e.what();
        }
    }
    // DigitsInt joins all digits and drops everything else, the minus included ("K-12/3a4" →
    // 1234). Overflow yields 0 instead of throwing.
    EXPECT_EQ(DigitsInt(QStringLiteral("K-12/3a4")), 1234);
    EXPECT_EQ(DigitsInt(QStringLiteral("brak")), 0);
    EXPECT_EQ(DigitsInt(QStringLiteral("99999999999")), 0);
}

// Halves round away from zero on both signs: 0.25 → 0.3 and -0.25 → -0.3. 1.005 is stored slightly
// below 1.005 in binary, yet it must still give 1.01. EXPECT_DOUBLE_EQ allows a few units in the
// last place.
TEST(Numbers, RoundingAndGrouping) {
    EXPECT_DOUBLE_EQ(RoundTo(1, 0.25), 0.3);
    EXPECT_DOUBLE_EQ(RoundTo(1, -0.25), -0.3);
    EXPECT_DOUBLE_EQ(RoundTo(2, 1.005), 1.01);
    EXPECT_DOUBLE_EQ(RoundTo(0, 2.5), 3);
    EXPECT_DOUBLE_EQ(RoundTo(3, 12.34549), 12.345);
    // FormatGrouped puts a blank between thousands groups and uses a point for decimals. It pads
    // the decimals to the requested count (-1234.5 → "-1 234.50") and adds no separator below
    // 1000.
    EXPECT_EQ(FormatGrouped(2, 1234567.891), QStringLiteral("1 234 567.89"));
    EXPECT_EQ(FormatGrouped(2, -1234.5), QStringLiteral("-1 234.50"));
    EXPECT_EQ(FormatGrouped(0, 999), QStringLiteral("999"));
    EXPECT_EQ(FormatGrouped(1, 0), QStringLiteral("0.0"));
    EXPECT_EQ(FormatGrouped(0, 1000), QStringLiteral("1 000"));
}

// Day and month may have one or two digits. An impossible date (31 February), the ISO form or
// empty text all give kDate0, never an invalid QDate.
TEST(Dates, ReadAndWrite) {
    EXPECT_EQ(DateFromText(QStringLiteral("31.05.2024")), QDate(2024, 5, 31));
    EXPECT_EQ(DateFromText(QStringLiteral("1.2.2024")), QDate(2024, 2, 1));
    EXPECT_EQ(DateFromText(QStringLiteral("31.02.2024")), kDate0);
    EXPECT_EQ(DateFromText(QStringLiteral("2024-05-31")), kDate0);
    EXPECT_EQ(DateFromText(QString()), kDate0);
    const QDate d(2024, 5, 3);
    // The first argument selects the format: 0 gives a four-digit year, 1 a two-digit year, and 2
    // the ISO form.
    EXPECT_EQ(DateText(0, d), QStringLiteral("03.05.2024"));
    EXPECT_EQ(DateText(1, d), QStringLiteral("03.05.24"));
    EXPECT_EQ(DateText(2, d), QStringLiteral("2024-05-03"));
    EXPECT_EQ(YearMonth(d), QStringLiteral("2024.05"));
    EXPECT_EQ(Ymd(d), QStringLiteral("20240503"));
    EXPECT_EQ(Dmy(d), QStringLiteral("03052024"));
    // 3 May 2024 is a Friday, 5 May a Sunday and 1 May a Wednesday. Selector 0 gives the full name
    // and 1 the short form.
    EXPECT_EQ(WeekdayName(0, QDate(2024, 5, 3)), QStringLiteral("piatek"));
    EXPECT_EQ(WeekdayName(1, QDate(2024, 5, 5)), QStringLiteral("Nd"));
    EXPECT_EQ(WeekdayName(0, QDate(2024, 5, 1)), QStringLiteral("środa"));
}

TEST(Texts, PaddingAndCutting) {
    // PadLeft keeps the last characters when the text is too long, while PadRight keeps the first
    // ones. The default fill is a blank.
    EXPECT_EQ(PadLeft(QStringLiteral("12345678901"), 10), QStringLiteral("2345678901"));
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 4, u'.'), QStringLiteral("ab.."));
    EXPECT_EQ(PadRight(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(IntPadLeft(42, 5), QStringLiteral("00042"));
    EXPECT_EQ(Blanks(3), QStringLiteral("   "));
    // After splits at the first separator ("12/5/7" → "5/7"). Both After and Before return the
    // whole text when the separator is absent.
    EXPECT_EQ(After(QStringLiteral("/"), QStringLiteral("12/5/7")), QStringLiteral("5/7"));
    EXPECT_EQ(After(QStringLiteral("#"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(Before(QStringLiteral("/"), QStringLiteral("12/5")), QStringLiteral("12"));
    EXPECT_EQ(Before(QStringLiteral("#"), QStringLiteral("abc")), QStringLiteral("abc"));
    // The position counts from 1, so position 3 of "abcdef" starts at 'c'.
    EXPECT_EQ(FromPos(QStringLiteral("abcdef"), 3), QStringLiteral("cdef"));
    EXPECT_EQ(DropLast(QStringLiteral("abc"), 1), QStringLiteral("ab"));
    EXPECT_EQ(DropLast(QString(), 2), QString());
    EXPECT_EQ(DropLeading(QStringLiteral("000120"), u'0'), QStringLiteral("120"));
    // Capitalize lowercases all but the first letter, Polish letters included.
    EXPECT_EQ(Capitalize(QStringLiteral("ŁÓDŹ")), QStringLiteral("Łódź"));
    EXPECT_TRUE(IsBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" x ")));
    EXPECT_TRUE(StartsWithDigit(QStringLiteral("1a")));
    EXPECT_FALSE(StartsWithDigit(QString()));
    // Hex2 gives two uppercase hex digits with a leading zero.
    EXPECT_EQ(Hex2(10), QStringLiteral("0A"));
    EXPECT_EQ(Hex2(255), QStringLiteral("FF"));
}

// In Token a run of delimiters counts as one ("a  b" has two tokens), but a leading delimiter
// still yields an empty first token: ";x;;y" gives "", "x", "y".
TEST(Texts, TokensAndFields) {
    const QString ab = QStringLiteral("a  b");
    const QString blank = QStringLiteral(" ");
    EXPECT_EQ(Token(ab, 1, blank), QStringLiteral("a"));
    EXPECT_EQ(Token(ab, 2, blank), QStringLiteral("b"));
    EXPECT_EQ(Token(ab, 3, blank), QString());
    EXPECT_EQ(Token(QStringLiteral(";x;;y"), 1, QStringLiteral(";")), QString());
    EXPECT_EQ(Token(QStringLiteral(";x;;y"), 3, QStringLiteral(";")), QStringLiteral("y"));
    // Field treats every character of the delimiter string as a separator and counts each
    // occurrence, so "a;;b,c" splits into a, "", b, c. Asking for a field past the end gives empty
    // text.
    EXPECT_EQ(Field(QStringLiteral("a;;b,c"), 2, QStringLiteral(";,")), QString());
    EXPECT_EQ(Field(QStringLiteral("a;;b,c"), 4, QStringLiteral(";,")), QStringLiteral("c"));
    EXPECT_EQ(Field(QStringLiteral("a;;b,c"), 5, QStringLiteral(";,")), QString());
    const QStringList list{QStringLiteral("SW01 opis"), QStringLiteral("SW02 inny")};
    // IndexOfPrefix returns the first entry that starts with the prefix, or -1. ComboText returns
    // empty text for indexes out of range on either side.
    EXPECT_EQ(IndexOfPrefix(list, QStringLiteral("SW02")), 1);
    EXPECT_EQ(IndexOfPrefix(list, QStringLiteral("SW03")), -1);
    EXPECT_EQ(ComboText(list, 0), QStringLiteral("SW01 opis"));
    EXPECT_EQ(ComboText(list, -1), QString());
    EXPECT_EQ(ComboText(list, 2), QString());
}

TEST(Texts, WordWrap) {
    // "kota i psa" would be exactly 10 characters, yet it is split, so a line that reaches the
    // width already counts as too long.
    EXPECT_EQ(WordWrap(QStringLiteral("ala ma kota i psa"), 10),
              (QStringList{QStringLiteral("ala ma"), QStringLiteral("kota i"), QStringLiteral("psa")}));
    // A first word that is itself too long closes an empty first line.
    EXPECT_EQ(WordWrap(QStringLiteral("nadzwyczajnie ok"), 8),
              (QStringList{QString(), QStringLiteral("nadzwyczajnie"), QStringLiteral("ok")}));
    // Empty text yields one empty line, not an empty list.
    EXPECT_EQ(WordWrap(QString(), 8), QStringList{QString()});
}

TEST(Texts, Ean13CheckDigit) {
    // Trace for 590123412345: the digits in odd places sum to 17, and the even-place digits sum to
    // 22, weighted 3 gives 66. The total 83 leaves a remainder of 3, so the check digit is 10 - 3
    // = 7.
    EXPECT_EQ(Ean13Check(QStringLiteral("590123412345")), 7);
    EXPECT_EQ(Ean13Check(QStringLiteral("5901234123457")), 7); // the 13th character is ignored
    EXPECT_EQ(Ean13Check(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(Ean13Check(QStringLiteral("00000000000A")), 0);
    // Font size 14 maps to 23 pixels and 6 to 11, while 15 gives 0.
    EXPECT_EQ(LineHeightForFontSize(14), 23);
    EXPECT_EQ(LineHeightForFontSize(6), 11);
    EXPECT_EQ(LineHeightForFontSize(15), 0);
}

// Every test gets a fresh temporary folder, which is removed in TearDown. Names are appended
// straight to dir, so the folder path ends with a separator.
class FilesTest : public ::testing::Test {
protected:
    QString dir = test::makeTempDir(QStringLiteral("files"));
    void TearDown() override { test::removeTempDir(dir); }
};

TEST_F(FilesTest, SeparatorsAndFolders) {
    // AddSep reuses the separator style already present in the path, leaves an existing trailing
    // separator, a bare drive and empty text alone, and uses the second argument when one is
    // given.
    EXPECT_EQ(AddSep(QStringLiteral("D:\\Dane")), QStringLiteral("D:\\Dane\\"));
    EXPECT_EQ(AddSep(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(AddSep(QStringLiteral("/data/")), QStringLiteral("/data/"));
    EXPECT_EQ(AddSep(QStringLiteral("D:")), QStringLiteral("D:"));
    EXPECT_EQ(AddSep(QString()), QString());
    EXPECT_EQ(AddSep(QStringLiteral("a"), QStringLiteral("\\")), QStringLiteral("a\\"));
    EXPECT_EQ(DropSep(QStringLiteral("D:\\Dane\\")), QStringLiteral("D:\\Dane"));
    EXPECT_EQ(DropSep(QStringLiteral("/data")), QStringLiteral("/data"));
    // ForceDir creates every missing level and also succeeds when the folder already exists. It
    // fails for an empty path or when a plain file stands where a folder is needed.
    EXPECT_FALSE(ForceDir(QString()));
    EXPECT_TRUE(ForceDir(dir + QStringLiteral("a/b/c/")));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("a/b/c")).isDir());
    EXPECT_TRUE(ForceDir(dir + QStringLiteral("a/b/c")));
    WriteFileText(QStringLiteral("x"), dir + QStringLiteral("plik"));
    EXPECT_FALSE(ForceDir(dir + QStringLiteral("plik/pod")));
}

// Reading a missing file gives empty text. Writing stores one code page 1250 byte per character
// and keeps CRLF as given.
TEST_F(FilesTest, TextInCodePage1250) {
    const QString path = dir + QStringLiteral("t.txt");
    EXPECT_EQ(ReadFileText(path), QString());
    const QString text = QStringLiteral("Zażółć gęślą jaźń\r\nwiersz 2\r\n");
    ASSERT_TRUE(WriteFileText(text, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes.size(), text.size()); // one byte per character
    EXPECT_EQ(ReadFileText(path), text);
    QString error;
    // The euro sign exists in code page 1250 but the snowman does not, so the write fails, the
    // error names the snowman, and the file keeps its earlier content.
    EXPECT_FALSE(WriteFileText(QStringLiteral("€ ok ☃"), path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("☃")));
    EXPECT_EQ(ReadFileText(path), text) << "a failed write keeps the old content";
}

TEST_F(FilesTest, FileStamp) {
    // A missing file gives empty text. Otherwise the stamp is the file time in the form dd.MM.yyyy
    // hh:mm:ss.
    EXPECT_EQ(FileStamp(dir + QStringLiteral("brak")), QString());
    WriteFileText(QStringLiteral("x"), dir + QStringLiteral("f"));
    const QString stamp = FileStamp(dir + QStringLiteral("f"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(stamp)
                    .hasMatch())
        << stamp.toStdString();
    EXPECT_TRUE(stamp.startsWith(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
}

TEST_F(FilesTest, FindFileWithoutRegardToCase) {
    WriteFileText(QStringLiteral("x"), dir + QStringLiteral("TEST.DAT"));
    // The match ignores case and returns the name as it is spelled on disk. A folder with a
    // matching name is not returned.
    EXPECT_EQ(FindFileNoCase(dir, QStringLiteral("Test.dat")), dir + QStringLiteral("TEST.DAT"));
    EXPECT_EQ(FindFileNoCase(dir, QStringLiteral("Brak.dat")), QString());
    QDir(dir).mkdir(QStringLiteral("Data.dat"));
    EXPECT_EQ(FindFileNoCase(dir, QStringLiteral("data.dat")), QString()) << "a folder is no marker file";
}

TEST_F(FilesTest, RunProgramTakesArgumentsWithoutAShell) {
    // One argument with blanks, a semicolon and a quote stays one file name.
    const QString out = dir + QStringLiteral("a b; c 'd");
    ASSERT_TRUE(RunProgram(QStringLiteral("/usr/bin/touch"), {out}));
    // The program may still be running when RunProgram returns, so the test polls for up to 200 ×
    // 10 ms = 2 s.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
    QString error;
    // A program that does not exist makes RunProgram return false and fill the error text.
    EXPECT_FALSE(RunProgram(dir + QStringLiteral("nie-ma-takiego"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
