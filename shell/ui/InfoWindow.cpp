/*
 * Shows a fixed-size dialog with the program details that CollectProgramInfo() gathers for a
 * program file: a title row, a form of named labels and a maker box. The labels carry object names
 * so label() can fetch them by name. The Close button and a released Escape key both end the
 * dialog with accept().
 */
#include "shell/ui/InfoWindow.h"

#include "shell/ProgramInfo.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace wg {

InfoWindow::InfoWindow(QWidget* parent, const QString& programFile)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Informacje o programie "));
    const ProgramInfo i =
        CollectProgramInfo(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile);
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto* title = new QLabel(i.title, this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont tf = f;
    tf.setPointSize(24);
    tf.setItalic(true);
    title->setFont(tf);
    top->addWidget(icon);
    top->addWidget(title, 1);
    lay->addLayout(top);

    auto* panel = new QGroupBox(this);
    auto* form = new QFormLayout(panel);
    // Builds a mouse-selectable label with an object name and an optional style sheet; an empty
    // style keeps the default look.
    auto named = [this](const QString& name, const QString& text, const QString& style = {}) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setStyleSheet(style);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    // This row and the database row have no caption, so each label spans the whole form width.
    form->addRow(named(QStringLiteral("lvet"), i.vet));
    form->addRow(QStringLiteral("Właściciel:"), named(QStringLiteral("lnazfir"), i.owner));
    form->addRow(QStringLiteral("Adres:"), named(QStringLiteral("ladrfir"), i.address));
    form->addRow(QStringLiteral("Wersja:"), named(QStringLiteral("lwer"), i.version));
    auto* exeRow = new QHBoxLayout;
    exeRow->setSpacing(5);
    exeRow->addWidget(named(QStringLiteral("lbExe"), i.exe, QStringLiteral("color:red;")));
    exeRow->addWidget(
        named(QStringLiteral("lbData"), i.exeStamp, QStringLiteral("color:red;font-style:italic;")));
    exeRow->addStretch();
    form->addRow(exeRow);
    form->addRow(named(QStringLiteral("lbBaza"), i.database, QStringLiteral("color:navy;")));
    form->addRow(QStringLiteral("Rodzaje pracy:"), named(QStringLiteral("lbRodzaje"), i.kinds));
    lay->addWidget(panel);

    auto* maker = new QGroupBox(QStringLiteral(" Producent "), this);
    auto* makerLay = new QVBoxLayout(maker);
    makerLay->addWidget(new QLabel(QStringLiteral("Wagorinal - terminal stanowisk wagowych"), maker));
    lay->addWidget(maker);

    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setMinimumSize(160, 55);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(close, 0, Qt::AlignRight);
    // Fixing the size to sizeHint() once every widget is in place freezes the layout at its
    // natural size.
    setFixedSize(sizeHint());
}

QLabel* InfoWindow::label(const QString& objectName) const {
    // Returns null when no child label has that object name. findChild also searches nested
    // children, such as the labels inside the group box.
    return findChild<QLabel*>(objectName);
}

void InfoWindow::keyReleaseEvent(QKeyEvent* e) {
    // Escape is acted on at release and closes with accept(), the same result as the Close button.
    if (e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

} // namespace wg
