#pragma once
// Fields of a scanned weight barcode (EAN-13 layouts BC and BC29) and label symbologies.
#include <QString>

namespace wg {

// Positions are 1-based and inclusive; 0 means "not set".
struct BarcodeLayout {
    int DL = 0;         // code length
    int MP = 0;         // decimal places of the weight
    int AP = 0, AK = 0; // assortment code
    int PP = 0, PK = 0; // batch number (not in BC29)
    int CP = 0, CK = 0; // weight
};

// Reads a stored layout "DL:13MP:03AP:02AK:06..." : for each tag the two characters after it read
// as an integer (leading minus sign and digits only); a missing tag or other text gives 0.
BarcodeLayout ParseBarcodeLayout(const QString& text);
// The stored form: "DL:" dd "MP:" dd ... with each number in two digits; BC29 without PP and PK.
QString BarcodeLayoutText(const BarcodeLayout& l, bool withBatch);

// Label barcode symbology from the station setting (0, 1, 2; anything else Interleaved 2 of 5).
enum class BarcodeSymbology { Code93, Code128A, Ean128A, Interleaved2of5 };
BarcodeSymbology BarcodeKind(int type);

// These read the layouts BC, BC29 and the switch BB29 from the station parameters of the working
// state. A code counts as a 29 code when BB29 is on and it begins with "29".
bool IsCode29(const QString& code);
QString BarcodeCode(const QString& code);
double BarcodeWeight(const QString& code);
QString BarcodeBatch(const QString& code);
bool BarcodeValid(const QString& code);

struct WeightFormat {
    double divisor = 10;
    int decimals = 1;
    QString format = QStringLiteral("0.0");
};
// From BC's MP: divisor 10^MP and format "0.0" + (MP - 1) zeros; 10 and "0.0" when MP <= 1.
WeightFormat BarcodeFormat();

} // namespace wg
