/*
 * Builds a /bin/sh script as bytes: every path, argument and message goes in as one single-quoted
 * shell word through ShellQuote. The script polls the old process, keeps a copy of the old file,
 * installs the new file under a temporary name, renames it over the program and starts it
 * detached. Each failure branch writes a log line through `note` and exits with status 1 before
 * the program file is replaced.
 */
#include "shell/update/ReplaceScript.h"

#include "core/Cp1250.h"

#include <QFile>

namespace wg {

// Splits at the first dot, so "a.tar.gz" gives "a_old.tar.gz", and ".cfg" (dot at 0) gives
// "_old.cfg".
QString OldCopyName(const QString& programName) {
    const qsizetype dot = programName.indexOf(u'.');
    return dot < 0 ? programName + QStringLiteral("_old")
                   : programName.left(dot) + QStringLiteral("_old") + programName.mid(dot);
}

QByteArray ShellQuote(const QByteArray& word) {
    QByteArray w = word;
    // Inside apostrophes the shell expands nothing, so only the apostrophe needs escaping: it's
    // becomes 'it'\''s'.
    return '\'' + w.replace('\'', "'\\''") + '\'';
}

QByteArray ReplaceScriptText(const ReplaceJob& j) {
    const auto path = [](const QString& p) { return ShellQuote(QFile::encodeName(p)); };
    const auto note = [](const QString& text) { return ShellQuote(toCp1250Lossy(text)); };
    QByteArray args;
    for (const QString& a : j.arguments)
        args += ' ' + ShellQuote(a.toLocal8Bit());
    QByteArray s;
    s += "#!/bin/sh\n";
    s += "# Aktualizacja programu: czeka na koniec programu, zachowuje stary, kopiuje nowy i go uruchamia.\n";
    s += "pid=" + QByteArray::number(j.pid) + '\n';
    s += "program=" + path(j.programFile) + '\n';
    s += "old=" + path(j.oldCopy) + '\n';
    s += "new=" + path(j.newFile) + '\n';
    s += "log=" + path(j.logFile) + '\n';
    s += "prefix=" + ShellQuote(j.logPrefix) + '\n';
    // Each log line gets the prefix, the time and a CR LF line end, and is appended to the log.
    s += "note() { printf '%s%s: %s\\r\\n' \"$prefix\" \"$(date +%H:%M:%S)\" \"$1\" >> \"$log\"; }\n";
    s += "n=0\n";
    s += "while kill -0 \"$pid\" 2>/dev/null; do\n";
    s += "  n=$((n + 1))\n";
    // The loop sleeps 0.1 s per pass, so waitSeconds 60 allows 600 passes; `kill -0` only tests
    // whether the process still exists.
    s += "  if [ \"$n\" -gt " + QByteArray::number(j.waitSeconds * 10) + " ]; then\n";
    s += "    note " +
         note(QStringLiteral("Aktualizacja nieudana: program nie zakończył pracy, została "
                             "poprzednia wersja")) +
         "\n    exit 1\n  fi\n";
    s += "  sleep 0.1\ndone\n";
    s += "if ! cp -p -- \"$program\" \"$old\"; then\n";
    s += "  note " +
         note(QStringLiteral("Aktualizacja nieudana: nie można zachować poprzedniej wersji, "
                             "została poprzednia wersja")) +
         "\n  exit 1\nfi\n";
    // The copy goes to "$program.new" first and is renamed over the program, so a failed copy or
    // chmod never leaves a half-written program.
    s += "if ! cp -- \"$new\" \"$program.new\" || ! chmod 755 \"$program.new\" || "
         "! mv -f -- \"$program.new\" \"$program\"; then\n";
    s += "  rm -f -- \"$program.new\"\n";
    s += "  note " +
         note(QStringLiteral("Aktualizacja nieudana: nie można skopiować nowej wersji, została "
                             "poprzednia wersja")) +
         "\n  exit 1\nfi\n";
    s += "note " + note(QStringLiteral("Aktualizacja: zainstalowano nową wersję programu")) + '\n';
    // nohup, the trailing & and the discarded output let the new program outlive the script, which
    // exits at once.
    s += "nohup \"$program\"" + args + " >/dev/null 2>&1 &\n";
    s += "exit 0\n";
    return s;
}

} // namespace wg
