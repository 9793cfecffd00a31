#pragma once
// The script that replaces the running program with the new one: it waits until the program's
// process has ended, keeps the old program file beside it ("<name>_old"), copies the new one in its
// place and starts it. A failure leaves the old program in place and writes a line to the local log.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wg {

struct ReplaceJob {
    qint64 pid = 0;        // the running program's process
    QString programFile;   // the file to replace (full path)
    QString oldCopy;       // where the old one is kept
    QString newFile;       // the unpacked new program
    QStringList arguments; // the new program starts with these
    QString logFile;       // the local log of the day
    QByteArray logPrefix;  // "GA[ version] station user " in the log's code page
    int waitSeconds = 60;  // how long the script waits for the program to end
};

// "wagorinal" → "wagorinal_old", "wagorinal.bin" → "wagorinal_old.bin" (name up to its first ".").
QString OldCopyName(const QString& programName);
// A word for the shell: in apostrophes, an apostrophe inside written as '\''.
QByteArray ShellQuote(const QByteArray& word);
// The script's text (for /bin/sh).
QByteArray ReplaceScriptText(const ReplaceJob& job);

} // namespace wg
