// The invoicing program: its words, the call as shown, the checks and the start.
#include "dispatch/Invoicing.h"

#include "core/State.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace wg {

namespace {
// Stands in for the password wherever a call is shown, so the shown command never carries the
// database password.
const QString kMasked = QStringLiteral("*****");
}

// The seven words always come in this order: function, user, password, document, customer number,
// date, order. Texts are trimmed, and the date is eight digits with the year first. An invalid
// date gives an empty word.
QStringList invoiceArguments(const InvoiceCall& c, const QString& user, const QString& password) {
    return {c.function.trimmed(),
            user,
            password,
            c.document.trimmed(),
            QString::number(c.kod),
            c.date.toString(QStringLiteral("yyyyMMdd")),
            c.order.trimmed()};
}

// Builds the same words with the mask in place of the password. It puts the program's bare file
// name in front and joins everything with spaces.
QString invoiceCommandShown(const QString& program, const InvoiceCall& c, const QString& user) {
    return (QStringList{QFileInfo(program).fileName()} + invoiceArguments(c, user, kMasked)).join(u' ');
}

// Checks run in order: empty name, then anything that could reach outside the program folder
// (slash, backslash, colon, "..", a leading dot), then a missing file, then a file that is not
// executable. The first failing check's message is returned.
QString invoicingProgramProblem(const QString& exeDir, const QString& program) {
    const QString p = program.trimmed();
    if (p.isEmpty()) return QStringLiteral("Nie ustalono programu drukującego (parametr PRDRUK)");
    if (p.contains(u'/') || p.contains(u'\\') || p.contains(u':') || p.contains(QLatin1String("..")) ||
        p.startsWith(u'.'))
        return QStringLiteral("Program drukujący \"") + p +
               QStringLiteral("\" musi być nazwą pliku z folderu programu, bez ścieżki");
    const QFileInfo f(QDir(exeDir).filePath(p));
    if (!f.isFile())
        return QStringLiteral("Brak programu drukującego ") + p + QStringLiteral(" w folderze ") + exeDir;
    if (!f.isExecutable())
        return QStringLiteral("Program drukujący ") + p + QStringLiteral(" nie jest wykonywalny");
    return {};
}

// Runs the check again, so only a bare name found in exeDir is started. Output and errors go to
// the null device and the process is detached, so the call returns at once and the exit code is
// never seen.
bool startInvoicing(const QString& exeDir, const QString& program, const InvoiceCall& c, QString& error) {
    error = invoicingProgramProblem(exeDir, program);
    if (!error.isEmpty()) return false;
    QProcess p;
    p.setProgram(QDir(exeDir).filePath(program.trimmed()));
    p.setArguments(invoiceArguments(c, st().DbUser, st().DbPass));
    p.setWorkingDirectory(exeDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        error = QStringLiteral("Nie można uruchomić programu drukującego ") + program.trimmed();
        return false;
    }
    return true;
}

} // namespace wg
