#pragma once
// The general parameters window's logic ("Parametry ogólne"): the plant-wide parameters of the
// working state as the administrator edits them, the checks of the codes typed, and the save
// that writes to the parameter store (section "WRB", scope "GLOBAL") what changed and records the
// written changes in the event history as one entry of "Og: …" lines.
//
// A write that fails is shown and recorded nowhere, and the setting keeps its old value, so that
// the next save tries it again. A tolerance that is not a number is refused with a message naming
// its field and nothing is written.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

class Tdm;

// The settings of the window, one per control.
enum class Og {
    KodPalety,
    KodyPojem,
    SzukPocz, // "od początku nazwy" (else "wg dowolnego fragmentu w nazwie")
    Cena,     // the price column of the stock card ("CENA_…")
    KierZakupu,
    RejZakupu,
    EtFrma,
    BCdl,
    BCmp,
    BCAp,
    BCAk,
    BCPp,
    BCPk,
    BCCp,
    BCCk,
    BCdl29,
    BCmp29,
    BCAp29,
    BCAk29,
    BCCp29,
    BCCk29,
    BarKod29,
    TBlokWyd,
    TolPartia,
    TBlokWydP,
    ZmStanPart,
    MagKPart,
    MagBuf,
    WritMagBuf,
    PartieKama,
    GrMWo,
    GrMWp,
    GrMDr,
    GrMWoTxt,
    GrMWpTxt,
    GrMDrTxt,
    AsorPlt,
    AsorCwP,
    AsorCwT,
};
// Every setting, in the window's order.
QList<Og> allSettings();

enum class OgKind { Text, Check, Number, Integer, Position, PriceColumn };
struct OgField {
    QString caption; // the control's caption
    OgKind kind = OgKind::Text;
    bool upper = false; // upper-cased as typed
    int maxLength = 0;  // 0: any
};
const OgField& ogField(Og f);

class GeneralParams {
public:
    // The year of the document date selects the stock-card table the codes are checked against.
    GeneralParams(Tdm& db, const QDate& docDate);

    // ---- set by the window
    // The question "Czy zachować parametry?" over the listed problems; true to save anyway. Unset:
    // the answer is No.
    std::function<bool(const QString& message)> confirm;

    // Shows the values of the working state; fills the price columns of the stock card.
    void FormShow();

    QString value(Og f) const { return values_.value(int(f)); }
    void setValue(Og f, const QString& v);
    bool checked(Og f) const { return value(f) == QLatin1String("1"); }
    void setChecked(Og f, bool on) { setValue(f, on ? QStringLiteral("1") : QStringLiteral("0")); }
    const QStringList& priceColumns() const { return priceColumns_; }
    // The barcode panels follow the build switch, the half-carcass codes the station kinds.
    bool visible(Og f) const;

    // A field left: its check. False (and the field red) when the code is not found.
    bool fieldLeft(Og f);
    bool red(Og f) const { return red_.value(int(f)); }

    // "Zachowaj zmiany": true when everything that changed was written.
    bool btnSaveClick();

    // The history entry of the last save ("Og: …" lines), empty when nothing was recorded.
    const QString& lastHistory() const { return lastHistory_; }

private:
    bool check(Og f);
    bool codeExists(const QString& sql);
    QString kartas() const;
    bool readNumbers(QHash<int, double>& out) const;
    bool write(Og f, const QHash<int, double>& numbers);

    Tdm& db_;
    QDate docDate_;
    QHash<int, QString> values_, shown_; // what the window shows; what was stored at opening or written since
    QHash<int, bool> red_;
    QStringList priceColumns_;
    QString lastHistory_;
};

} // namespace wg
