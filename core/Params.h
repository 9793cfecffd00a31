#pragma once
// Station and plant-wide parameters held in the working state (loaded per station and kind).
// A plain aggregate: every member has its default, the value a station without a row gets.
#include "core/Barcode.h"

#include <QString>

namespace wg {

struct Params {
    // Station parameters.
    QString COMWAGA = QStringLiteral("1"); // serial port number of the scale
    QString COMWAGABD = QStringLiteral("9600");
    QString BPARITY = QStringLiteral("N");
    int BSTOP = 1;
    int BDANE = 8;
    bool SHNLE_S20 = false;
    int NRND = 1;     // decimals of weights
    int NBROUND = 2;  // 1 rounding, 2 truncation, other: exact
    QString MMAGAZYN; // the station's warehouse
    QString PRDRUK;   // printing program; empty: none
    bool WAGAZEROWANIEAUTO = false;
    bool WAGATAROWANIEAUTO = false;
    bool ZMIANAWIERSZA = true;
    bool ZAPISHIST = true;

    // Plant-wide parameters (start values until they are read from the database).
    bool mKrtSzukPocz = true; // dictionary search from the beginning of names
    QString KierZakupu = QStringLiteral("999");
    int RejZakupu = 0;
    BarcodeLayout BC, BC29;
    bool BB29 = false;
};

} // namespace wg
