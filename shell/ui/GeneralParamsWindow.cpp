/*
 * Builds a dialog that edits the values held in a GeneralParams object and writes each user change
 * straight into it. add() creates one widget per Og value, choosing its kind from ogField(),
 * records it in controls_ and wires its signal to params_. refresh() copies values, check states
 * and red marks from params_ back into the widgets, with syncing_ raised so the signals its own
 * updates fire are not written back. The first show calls FormShow() and then refresh(). Save
 * calls btnSaveClick() and refreshes again, while Exit only rejects.
 */
#include "shell/ui/GeneralParamsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wg {

namespace {
using enum Og;

QGroupBox* group(const QString& title, QWidget* parent) {
    return new QGroupBox(title, parent);
}

// A form whose long captions stand above their fields.
QFormLayout* form(QWidget* parent) {
    auto* f = new QFormLayout(parent);
    f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    return f;
}

QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setMinimumSize(150, 50);
    // With autoDefault off, QDialog does not turn Enter pressed in a field into a click on Save or
    // Exit.
    b->setAutoDefault(false);
    return b;
}
} // namespace

GeneralParamsWindow::GeneralParamsWindow(Tdm& db, const QDate& docDate, QWidget* parent)
    : QDialog(parent), params_(db, docDate) {
    setWindowTitle(QStringLiteral("  Parametry ogólne"));
    QFont f = font();
    f.setPointSize(11);
    setFont(f);
    // GeneralParams calls this to ask whether to save. Its message uses CRLF line ends, which
    // become plain newlines for the box. No is the default, and any result other than Yes returns
    // false.
    params_.confirm = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Czy zachować parametry?"),
                        QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };

    // Codes, search, price column, purchase.
    auto* codes = group(QStringLiteral("Kody"), this);
    auto* cf = form(codes);
    // This group overrides the helper's policy, so every caption stands above its field.
    cf->setRowWrapPolicy(QFormLayout::WrapAllRows);
    for (Og o : {KodPalety, KodyPojem})
        cf->addRow(ogField(o).caption, add(o));
    auto* search = group(QStringLiteral("Wyszukiwanie (filtrowanie) w kartotekach"), this);
    auto* sv = new QVBoxLayout(search);
    sv->addWidget(add(SzukPocz));
    // add() parents SzukPocz's radio button to the dialog, but addWidget reparents it into this
    // group box, so it and rbFltr2 become mutually exclusive siblings. rbFltr2 has no value of its
    // own: choosing it unchecks SzukPocz, whose toggled(false) stores the choice.
    auto* rbFltr2 = new QRadioButton(QStringLiteral("wg dowolnego fragmentu w nazwie"), search);
    rbFltr2->setObjectName(QStringLiteral("rbFltr2"));
    sv->addWidget(rbFltr2);
    auto* other = group(QString(), this);
    auto* of = form(other);
    for (Og o : {Cena, KierZakupu, RejZakupu, MagKPart, MagBuf})
        of->addRow(ogField(o).caption, add(o));
    // These two get a full-width row with no separate caption.
    of->addRow(add(WritMagBuf));
    of->addRow(add(PartieKama));

    // Tolerances.
    auto* tol = group(QStringLiteral("Stany i partie"), this);
    auto* tf = form(tol);
    for (Og o : {TBlokWyd, TolPartia, TBlokWydP, ZmStanPart})
        tf->addRow(ogField(o).caption, add(o));

    // Meat groups and their origin texts.
    auto* groups = group(QStringLiteral("Kody grup asortymentowych"), this);
    auto* gg = new QGridLayout(groups);
    gg->addWidget(new QLabel(QStringLiteral("Tekst \"pochodzenie, podzielono...\""), groups), 0, 2);
    // Each pair fills one grid row below the header of row 0: the caption in column 0, the code in
    // column 1 and its text in column 2.
    const std::pair<Og, Og> rows[] = {{GrMWo, GrMWoTxt}, {GrMWp, GrMWpTxt}, {GrMDr, GrMDrTxt}};
    int r = 1;
    for (const auto& [code, text] : rows) {
        gg->addWidget(new QLabel(ogField(code).caption, groups), r, 0);
        gg->addWidget(add(code), r, 1);
        gg->addWidget(add(text), r, 2);
        ++r;
    }
    // Only the text column takes extra width.
    gg->setColumnStretch(2, 1);

    // Half carcasses and quarters (purchase stations only).
    auto* carcass = group(QString(), this);
    carcass->setObjectName(QStringLiteral("pnlAsorPLT"));
    auto* kf = form(carcass);
    for (Og o : {AsorPlt, AsorCwP, AsorCwT})
        kf->addRow(ogField(o).caption, add(o));
    // Visibility of this group and of the barcode group is decided once here, and refresh() never
    // changes it.
    carcass->setVisible(params_.visible(AsorPlt));

    // The label's plant name.
    auto* label = group(ogField(EtFrma).caption, this);
    auto* lv = new QVBoxLayout(label);
    lv->addWidget(add(EtFrma));

    // The weight barcodes.
    auto* bc = group(QStringLiteral("Elementy kodu kreskowego"), this);
    bc->setObjectName(QStringLiteral("pnlBC"));
    auto* bg = new QGridLayout(bc);
    // Both lists are walked together below. The second list lacks the two batch positions, so its
    // six entries line up with rows 0–3 and 6–7 of the first.
    const QList<Og> bcFields = {BCdl, BCmp, BCAp, BCAk, BCPp, BCPk, BCCp, BCCk};
    const QList<Og> bc29Fields = {BCdl29, BCmp29, BCAp29, BCAk29, BCCp29, BCCk29};
    bg->addWidget(new QLabel(QStringLiteral("Kod"), bc), 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("Kod 29..."), bc), 0, 2);
    for (int i = 0; i < bcFields.size(); ++i) {
        bg->addWidget(new QLabel(ogField(bcFields[i]).caption, bc), i + 1, 0);
        bg->addWidget(add(bcFields[i]), i + 1, 1);
        // For example, i = 6 (BCCp) gives j = 4 and picks BCCp29. Rows 4 and 5 (BCPp, BCPk)
        // compute j but add nothing in column 2.
        const int j = i < 4 ? i : i - 2; // the 29 code has no batch positions
        if (i < 4 || i >= 6) bg->addWidget(add(bc29Fields[j]), i + 1, 2);
    }
    // BarKod29 takes the row after the last position, row 9 here, and spans all three columns.
    bg->addWidget(add(BarKod29), int(bcFields.size()) + 1, 0, 1, 3);
    bc->setVisible(params_.visible(BCdl));

    btnSave_ = button(QStringLiteral("Zachowaj zmiany"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnExit_ = button(QStringLiteral("Wyjście"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    // The refresh after saving shows whatever btnSaveClick() changed in the values and red marks.
    connect(btnSave_, &QPushButton::clicked, this, [this] {
        params_.btnSaveClick();
        refresh();
    });
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);

    auto* col1 = new QVBoxLayout;
    col1->addWidget(codes);
    col1->addWidget(search);
    col1->addWidget(other);
    col1->addWidget(tol);
    col1->addStretch();
    auto* col2 = new QVBoxLayout;
    col2->addWidget(groups);
    col2->addWidget(carcass);
    col2->addWidget(label);
    col2->addWidget(bc);
    col2->addStretch();
    auto* cols = new QHBoxLayout;
    cols->addLayout(col1, 1);
    cols->addLayout(col2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnExit_);
    auto* v = new QVBoxLayout(this);
    v->addLayout(cols, 1);
    v->addLayout(buttons);
    resize(1024, 740);
}

// disconnect(this) drops every connection from a control to this dialog, which covers all the
// lambdas add() made, since each one uses this as its context.
GeneralParamsWindow::~GeneralParamsWindow() {
    // The controls go after the settings: nothing they say on the way reaches them.
    for (QWidget* w : std::as_const(controls_))
        w->disconnect(this);
}

// EtFrma and SzukPocz are checked before the field kind. controls_.insert replaces any earlier
// entry for the same value, so control() returns the last widget added for it.
QWidget* GeneralParamsWindow::add(Og o) {
    const OgField& d = ogField(o);
    QWidget* w = nullptr;
    if (o == EtFrma) {
        auto* e = new QPlainTextEdit(this);
        e->setMinimumHeight(90);
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, o] {
            // The text box stores CRLF line ends in params_, and refresh() turns them back into
            // newlines, so a round trip does not count as a change there.
            if (!syncing_) params_.setValue(o, e->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        });
        w = e;
    } else if (o == SzukPocz) {
        auto* b = new QRadioButton(d.caption, this);
        connect(b, &QRadioButton::toggled, this, [this, o](bool on) {
            if (!syncing_) params_.setChecked(o, on);
        });
        w = b;
    } else if (d.kind == OgKind::Check) {
        auto* b = new QCheckBox(d.caption, this);
        connect(b, &QCheckBox::toggled, this, [this, o](bool on) {
            if (!syncing_) params_.setChecked(o, on);
        });
        w = b;
    } else if (d.kind == OgKind::PriceColumn) {
        auto* c = new QComboBox(this);
        // Clearing and refilling the list in refresh() also fires currentTextChanged, and syncing_
        // keeps those signals from reaching setValue.
        connect(c, &QComboBox::currentTextChanged, this, [this, o](const QString& t) {
            if (!syncing_) params_.setValue(o, t);
        });
        w = c;
    } else {
        auto* e = new QLineEdit(this);
        // A maxLength of zero or less leaves Qt's default limit.
        if (d.maxLength > 0) e->setMaxLength(d.maxLength);
        if (d.kind == OgKind::Position) e->setMaximumWidth(60);
        // textEdited fires only for typing, never for setText(), so edited() needs no syncing_
        // check. editingFinished fires on Return or loss of focus.
        connect(e, &QLineEdit::textEdited, this, [this, o] { edited(o); });
        connect(e, &QLineEdit::editingFinished, this, [this, o] { left(o); });
        w = e;
    }
    controls_.insert(int(o), w);
    return w;
}

void GeneralParamsWindow::edited(Og o) {
    // The static_cast holds because only the line-edit branch of add() connects here. params_
    // decides the stored form of the text; when that differs from what was typed, the field is
    // rewritten at the same cursor index.
    auto* e = static_cast<QLineEdit*>(control(o));
    params_.setValue(o, e->text());
    // Upper-cased as typed, the cursor kept.
    if (e->text() != params_.value(o)) {
        const int pos = e->cursorPosition();
        e->setText(params_.value(o));
        e->setCursorPosition(pos);
    }
}

void GeneralParamsWindow::left(Og o) {
    // This is skipped while refresh() runs. The refresh afterwards shows whatever fieldLeft()
    // changed, in this field or in any other.
    if (syncing_) return;
    params_.fieldLeft(o);
    refresh();
}

void GeneralParamsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // shown_ limits loading to the first show: hiding and showing again keeps the edited values
    // instead of calling FormShow() anew.
    if (!shown_) {
        shown_ = true;
        params_.FormShow();
        refresh();
    }
}

void GeneralParamsWindow::refresh() {
    // syncing_ covers the whole loop, so signals fired by setChecked, setPlainText and the list
    // refill are not written back. A value with no control gives null from control(), which every
    // qobject_cast passes on as null, so it is skipped.
    syncing_ = true;
    for (Og o : allSettings()) {
        QWidget* w = control(o);
        const QString v = params_.value(o);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Writing only on a difference keeps the cursor and selection of the field being typed
            // in.
            if (e->text() != v) {
                e->setText(v);
                if (!e->hasFocus()) e->setCursorPosition(0); // the beginning of a long text in sight
            }
            QPalette pal = e->palette();
            // The normal colour comes from the dialog's palette, so a field that stops being red
            // regains the usual text colour.
            pal.setColor(QPalette::Text, params_.red(o) ? QColor(Qt::red) : palette().color(QPalette::Text));
            e->setPalette(pal);
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            const QString text = QString(v).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (t->toPlainText() != text) t->setPlainText(text);
        } else if (auto* rb = qobject_cast<QRadioButton*>(w)) {
            rb->setChecked(params_.checked(o));
            // When SzukPocz's button ends up unchecked, rbFltr2 is checked so the pair shows a
            // choice.
            if (!rb->isChecked()) findChild<QRadioButton*>(QStringLiteral("rbFltr2"))->setChecked(true);
        } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
            cb->setChecked(params_.checked(o));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The list is refilled only when its length changes, not when names change at the same
            // length.
            if (c->count() != params_.priceColumns().size()) {
                c->clear();
                c->addItems(params_.priceColumns());
            }
            // indexOf gives -1 for a value that is not listed, and setCurrentIndex(-1) leaves no
            // entry selected. For columns {A, B} and the value B, the index is 1.
            c->setCurrentIndex(int(params_.priceColumns().indexOf(v)));
        }
    }
    syncing_ = false;
}

} // namespace wg
