// INI files read and written in place: every byte not written stays as it was.
#include "core/IniFile.h"
#include "core/Cp1250.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace wg;

namespace {

// The sample covers a comment line, backslashes, a value holding a comma and a semicolon, blank
// lines, an indented key, a commented copy of a key before the real one, blanks around "=", a
// quoted value and a final line without a line end.
const QByteArray kSample = "; Plik wspolny, nie zmieniac; prosze\r\n"
                           "[FK]\r\n"
                           "SerwerBazy=srv\r\n"
                           "SciezkaDoBazy=D:\\Dane\\nowa\r\n"
                           "Lista=a,b;c\r\n"
                           "\r\n"
                           "[Main]\r\n"
                           "  User=Jan\r\n"
                           ";Stnwsk=SW99\r\n"
                           "Stnwsk = SW01 \r\n"
                           "Opis=\"dwa  slowa\"\r\n"
                           "NetBook=1\r\n"
                           "\r\n"
                           "[Inny]\r\n"
                           "x=1"; // no line end at the end

class Ini : public ::testing::Test {
protected:
    QString dir = test::makeTempDir(QStringLiteral("ini"));
    QString path = dir + QStringLiteral("Firma.ini");
    void TearDown() override { test::removeTempDir(dir); }
    // put replaces the whole file with raw bytes, and bytes reads it back raw, giving empty bytes
    // when the file is missing.
    void put(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Section and key names match regardless of case. Values lose the blanks around them ("Stnwsk =
// SW01 " → "SW01") and the quotes around them, but keep inner blanks and semicolons.
TEST_F(Ini, NamesMatchWithoutRegardToCaseAndValuesKeepTheirCharacters) {
    put(kSample);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("fk"), QStringLiteral("SERWERBAZY")), QStringLiteral("srv"));
    EXPECT_EQ(ini.readString(QStringLiteral("FK"), QStringLiteral("sciezkadobazy")),
              QStringLiteral("D:\\Dane\\nowa"));
    EXPECT_EQ(ini.readString(QStringLiteral("FK"), QStringLiteral("Lista")), QStringLiteral("a,b;c"));
    EXPECT_EQ(ini.readString(QStringLiteral("main"), QStringLiteral("user")), QStringLiteral("Jan"));
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Stnwsk")), QStringLiteral("SW01"))
        << "a commented-out key is no key";
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Opis")), QStringLiteral("dwa  slowa"));
    EXPECT_EQ(ini.readString(QStringLiteral("Inny"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("FK"), QStringLiteral("User"), QStringLiteral("dflt")),
              QStringLiteral("dflt"))
        << "keys of another section do not count";
    EXPECT_TRUE(ini.readBool(QStringLiteral("Main"), QStringLiteral("NetBook"), false));
    // A value that is not a number makes readInteger return the default.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("User"), -1), -1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Inny"), QStringLiteral("X"), -1), 1);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("MAIN"), QStringLiteral("netbook")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Main"), QStringLiteral("Brak")));
    // Sections are listed in file order with their spelling as written.
    EXPECT_EQ(ini.sections(),
              (QStringList{QStringLiteral("FK"), QStringLiteral("Main"), QStringLiteral("Inny")}));
}

TEST_F(Ini, WritesChangeOnlyWhatTheyWrite) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        // An existing key: only its value text changes (the blanks after "=" stay).
        {"main", "STNWSK", "SW02", QByteArray(kSample).replace("Stnwsk = SW01 \r\n", "Stnwsk = SW02\r\n")},
        // A new key goes after the section's last line, before the blank line that ends it.
        {"fk", "Nowy", "C:\\x",
         QByteArray(kSample).replace("Lista=a,b;c\r\n", "Lista=a,b;c\r\nNowy=C:\\x\r\n")},
        // The last section has no line end: the new key gets one in front.
        {"INNY", "y", "2", kSample + "\r\ny=2"},
        // A new section is appended.
        {"Nowa", "k", "v;w", kSample + "\r\n[Nowa]\r\nk=v;w\r\n"},
    };
    // Every case starts from a fresh copy of the sample. Each expected file is the sample with one
    // replacement, so any other changed byte fails the comparison.
    for (const auto& c : cases) {
        put(kSample);
        IniFile ini(path);
        ASSERT_TRUE(ini.writeString(QLatin1String(c.section), QLatin1String(c.key), QLatin1String(c.value)))
            << ini.lastError().toStdString();
        EXPECT_EQ(bytes(), c.expected) << c.key;
        // Reading the key back checks that the written bytes parse to the value that was written.
        EXPECT_EQ(ini.readString(QLatin1String(c.section), QLatin1String(c.key)), QLatin1String(c.value));
    }
}

// The line end of the existing lines is reused, so both the new key and the new section end with
// LF only.
TEST_F(Ini, LineFeedFilesStayLineFeedFiles) {
    put("[Main]\nUser=a\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("Pass"), QStringLiteral("b")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("X"), QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_EQ(bytes(), QByteArray("[Main]\nUser=a\nPass=b\n[X]\nk=1\n"));
}

// Reads and writes both use the first section and the first key of a name. The later duplicates
// stay byte for byte.
TEST_F(Ini, DuplicateSectionsAndKeys_TheFirstCounts) {
    put("[Main]\r\nUser=a\r\nUser=b\r\n[Main]\r\nUser=c\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("User")), QStringLiteral("a"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("z")));
    EXPECT_EQ(bytes(), QByteArray("[Main]\r\nUser=z\r\nUser=b\r\n[Main]\r\nUser=c\r\n"));
}

// Values are read and written as code page 1250 bytes.
TEST_F(Ini, TextIsInCodePage1250) {
    put("[Main]\r\nOpis=" + *toCp1250(QStringLiteral("Łódź")) + "\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Opis")), QStringLiteral("Łódź"));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("Opis"), QStringLiteral("Zażółć")));
    EXPECT_EQ(bytes(), "[Main]\r\nOpis=" + *toCp1250(QStringLiteral("Zażółć")) + "\r\n");
    const QByteArray before = bytes();
    // Three writes are refused: a character outside code page 1250, a value with a line break that
    // would start a new section, and a key containing "=".
    EXPECT_FALSE(ini.writeString(QStringLiteral("Main"), QStringLiteral("Opis"), QStringLiteral("☃")));
    EXPECT_TRUE(ini.lastError().contains(QStringLiteral("☃")));
    EXPECT_FALSE(
        ini.writeString(QStringLiteral("Main"), QStringLiteral("Opis"), QStringLiteral("a\r\n[FK]")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Main"), QStringLiteral("A=B"), QStringLiteral("x")));
    EXPECT_EQ(bytes(), before) << "refused writes change nothing";
}

// Reading a missing file returns the default without creating the file. The first write creates it
// with CRLF line ends.
TEST_F(Ini, MissingFileReadsEmptyAndIsCreatedByTheFirstWrite) {
    IniFile ini(dir + QStringLiteral("WRB.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("SYSDBA")),
              QStringLiteral("SYSDBA"));
    EXPECT_FALSE(QFile::exists(ini.path()));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("Jan")));
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Main]\r\nUser=Jan\r\n"));

    IniFile nowhere(dir + QStringLiteral("brak/WRB.ini"));
    // When the folder is missing, the write fails and lastError explains why.
    EXPECT_FALSE(nowhere.writeString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("Jan")));
    EXPECT_FALSE(nowhere.lastError().isEmpty());
}

// The file is read again on each call, so a change made by another writer between calls survives
// the next write and shows in the next read.
TEST_F(Ini, ChangesOfAnotherProgramBetweenCallsAreKept) {
    put(kSample);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("FK"), QStringLiteral("SerwerBazy")), QStringLiteral("srv"));
    put(QByteArray(kSample).replace("srv", "srv2"));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Main"), QStringLiteral("TypStnwsk"), 10));
    EXPECT_EQ(ini.readString(QStringLiteral("FK"), QStringLiteral("SerwerBazy")), QStringLiteral("srv2"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("TypStnwsk"), -1), 10);
}

TEST_F(Ini, DamagedFileDoesNotCrashAndLosesNothing) {
    // The fixed seed makes all 20 rounds repeat the same bytes.
    QRandomGenerator gen(20240531);
    for (int round = 0; round < 20; ++round) {
        QByteArray junk(4096, '\0');
        for (char& c : junk) {
            // Values 0 to 5 pick one of the six parser characters and 6 to 19 pick any byte, so
            // about 30% of the bytes are parser characters.
            const quint32 r = gen.bounded(20);
            // Plenty of the characters that matter to the parser.
            c = r == 0   ? '\n'
                : r == 1 ? '\r'
                : r == 2 ? '['
                : r == 3 ? ']'
                : r == 4 ? '='
                : r == 5 ? ';'
                         : char(gen.bounded(256));
        }
        // With no existing Main section the write must append, so the old bytes have to stay as
        // the prefix of the new file.
        junk.replace("Main", "Mxin"); // so that the section is surely new
        put(junk);
        IniFile ini(path);
        ini.readString(QStringLiteral("Main"), QStringLiteral("User"));
        ini.sections();
        ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("Jan")));
        const QByteArray after = bytes();
        EXPECT_TRUE(after.startsWith(junk)) << "round " << round;
        EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("User")), QStringLiteral("Jan"));
    }
}

TEST(IniEdit, ByteOrderMarkAndBlankNames) {
    // The UTF-8 byte order mark is skipped when matching the first section header and kept on
    // write.
    const QByteArray withBom = "\xEF\xBB\xBF[Main]\r\nUser=a\r\n";
    EXPECT_EQ(iniValue(withBom, QStringLiteral("main"), QStringLiteral("user")), QStringLiteral("a"));
    const auto out =
        iniSetValue(withBom, QStringLiteral("Main"), QStringLiteral("User"), QStringLiteral("b"));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, QByteArray("\xEF\xBB\xBF[Main]\r\nUser=b\r\n"));
    // A key made only of a blank is refused, so iniSetValue returns an empty optional.
    EXPECT_FALSE(iniSetValue(withBom, QStringLiteral("Main"), QStringLiteral(" "), QStringLiteral("b")));
}

} // namespace
