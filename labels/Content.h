#pragma once
// What a label says, composed from explicit inputs: the label settings of the station and plant,
// the label definition and names read from the database, and the weighing or container. Nothing
// here reads the working state or the database, so every station can call it.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace wg {
struct PlantParams;
struct StationParams;
} // namespace wg

namespace wg::labels {

// The station's and plant's label settings.
struct LabelSettings {
    int stationKind = -1;
    QString printer;  // PRINTERETY
    int fontSize = 6; // FONTSIZEETY (6 when 0)
    int fontSizeS = 0;
    bool barcodeVertical = false;
    int barcodeType = 0;                             // NBARKODTYP
    QString paramEty = QStringLiteral("10;10;13,2"); // PARAMETY
    QString etFrma;
    bool dfltTmpp = false;
    QString grMWo, grMWp, grMDr, grMWoTxt, grMWpTxt, grMDrTxt;
    int weightDecimals = 1;    // NRND: the weight display format "0." and that many zeros
    QString containerCodesSql; // the container codes as quoted SQL literals joined with commas
    QString plantNameAddress, vetNumber, plantName;
    QString workDir;     // "t.txt", "logo.bmp" and "ViewEty.dat" live here
    QString picturesDir; // "znak.png" (identification mark) and "logo.png" (logo) when the plant has them
    QString archiveDir;  // every label delivered is also kept here as a PDF; empty: no archive
    QString pdfPath;     // labels go to this PDF file instead of the printer (tests, exports)
    int mainFontSize() const { return fontSize == 0 ? 6 : fontSize; }
};

// The settings from station and plant parameters, the plant's identity and the working folder.
LabelSettings labelSettingsFrom(const StationParams& par, const PlantParams& plant, int stationKind,
                                const QString& workDir);

// PARAMETY: left and top margin (whole millimetres) and the barcode height (decimal comma
// allowed). A text shorter than 3 characters gives `fallback` margins; a missing or unusable
// height gives 13.2. Margins are kept within 0..100 mm.
struct Margins {
    double left = 10, top = 10, barHeight = 13.2;
};
Margins parseParamEty(const QString& text, double fallback = 10);

// ---- product labels

// A label definition row (ETYKIETY) as FTrescEty and FFormaEty give it.
struct Definition {
    bool found = false;
    int termin = 0; // shelf life in days
    QString tempOd, tempDo;
    QStringList lines; // Linia1..Linia8
    QStringList form;  // Wiersz1..Wiersz10
};

struct ProductInput {
    QString asort;
    double quantity = 0;
    int customer = 0;
    QString batch;
    QDate date;                // packing date and start of the shelf life
    QString asortName;         // NazwaAsort
    QString customerAsortName; // NazwaObcyAs
    QString unit;              // upper case
    Definition def;
    QString country;                 // the customer's country code, upper case; empty when none
    QMap<QString, QString> captions; // foreign-language captions by full key (name + country)
};

enum class ProductKind { None, Barcode, Material, Standard };

struct ProductContent {
    ProductKind kind = ProductKind::None;
    QString name;
    QString barcodeText;       // kind 8
    QStringList templateLines; // material label
    QStringList body;          // standard label (brackets mark bold)
    QStringList leftMemo, rightMemo;
    QStringList firma; // EtFrma lines
};

// The lines of a template (Wiersz1..Wiersz10) with their placeholders replaced.
QStringList fillTemplate(const ProductInput& in, const LabelSettings& s);
ProductContent composeProduct(const ProductInput& in, const LabelSettings& s);
// The barcode text of the simple label: the code right-aligned in five characters (its last five
// when longer) followed by the batch.
QString simpleBarcodeText(const QString& asort, const QString& batch);

// ---- container labels

struct ContainerRow {
    QString asort, group, name; // name: the customer's name of the assortment
    double przelicz = 0, quantity = 0;
};

struct BatchOrigin {
    QString batch;
    bool found = false;                // the batch has an origin row
    QString birth, rearing, slaughter; // country names (empty when the code names none)
};

struct ContainerInput {
    QString ean;
    int position = 1; // in the order's container list, from 1
    QString customerName, customerShort;
    QList<ContainerRow> rows;
    QList<BatchOrigin> batches; // distinct batches of the container, in order
    bool groupFound = false;
    int termp = 0;
    QString tempp;
    QDate docDate;
    bool lastOfClosedOrder = false; // the order is being closed with status 3 and this is its last container
    QString orderNetKg, warehouse;
};

struct ContainerContent {
    bool species = false;
    QString speciesText;
    QString names, quantities, plainBatches, origin;
    QString shelfLine, storageLine;
    QString positionText, barcodeText;
    double total = 0;
    QString group; // of the first counted row
};

ContainerContent composeContainer(const ContainerInput& in, const LabelSettings& s);
// The text's words gathered into lines shorter than `width` (WordWrap), without empty lines.
QStringList wrapWords(const QString& text, int width);
// Is `group` listed in the comma-separated `list`?
bool groupListed(const QString& group, const QString& list);

} // namespace wg::labels
