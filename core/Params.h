#pragma once
// Station parameters (rows of WR_PARAMS4 per station and kind, held by the station context) and
// the plant-wide parameters (the parameter store, section "WRB", held by the working state).
//
// The station parameters' keys, types, defaults and which of them a load keeps are one table
// (core/StationParamTable.h); a station context starts with its defaults. A StationParams made on
// its own holds zeros and empty texts.
#include "core/Barcode.h"

#include <QString>

namespace wg {

struct StationParams {
    QString OPIS;                   // the station's description
    QString COMWAGA, COMWAGABD;     // serial port number of the scale, baud rate
    QString BPARITY;                // parity letter
    int BSTOP = 0, BDANE = 0;       // stop and data bits
    bool SHNLE_S20 = false;         // variant S20 of the Soehnle protocol
    int WAGAREADTIMEOUT = 0;        // ms between a request and reading the answer
    int WAGAREPEAT = 0;             // reads while waiting for a stable reading
    int WAGAINTERVAL = 0;           // reading period, ms
    int WAGACONTREPEAT = 0;         // successive stable readings before a record
    bool SPRSTBLN = false;          // check the stability of the reading
    bool SPRSTBLNSNHL = false;      // check the scale's own stability indicator
    bool WAGATAROWANIEAUTO = false; // automatic taring
    bool WAGAZEROWANIEAUTO = false; // automatic zeroing
    bool NOCHECKW = false;          // negative weights unchecked (always cleared by a load)
    int NRND = 0;                   // decimals of weights
    int NBROUND = 0;                // 1 rounding, 2 truncation, other: exact
    QString MMAGAZYN;               // the station's warehouse
    QString MSKAD, MDOKAD;          // default source and destination directions
    double MC1POJEM = 0, MTARA = 0; // weight of one container, tare
    int MWDPOJEM = 0;               // containers at dispatch: 0 none, 1 each weighing, 2 per order, 3 both
    bool MBLOKWYD = false;          // no issue below the warehouse stock
    bool MBLOKWYDP = false;         // no issue below the minimum batch stock
    bool ZMIANAWIERSZA = false;     // next row after a write
    bool ZAPISHIST = false;         // weighings also go to the history
    bool DRETYAUTO = false;         // a label for each new container
    QString PRDRUK;                 // printing program; empty: none
    QString PRINTERETY;             // label printer
    int FONTSIZEETY = 0, FONTSIZEETYS = 0; // label font sizes (0 taken as 6), ingredients
    int NBARKODTYP = 0;                    // label barcode: 0 Code 93, 1 Code 128A, 2 EAN 128A
    bool BARKODVERT = false;               // barcode printed vertically
    QString PARAMETY;                      // label geometry "left;top;barcode height"
    QString ARCHETY;                       // every label delivered is also kept here as a PDF; empty: none
    QString BCPRZP;                        // assortment code positions in a scanned barcode
    bool BZWROTNICA = false;               // diverter switch of the W station
    int COMAVT = 0, ACTIVEAVT1 = 0, ACTIVEAVT2 = 0, TIMEOUTAVT1 = 0, TIMEOUTAVT2 = 0, INTERVALAVT = 0;
    double TARAPOJAVT = 0, RZNCAVT = 0;               // relay module: container tare, allowed difference
    int COMAVTF = 0, TIMEOUTAVTF = 0, ACTIVEAVTF = 0; // the second relay module variant
    // Derived at load: the weight display format ("0." and NRND zeros).
    QString WagaFormat = QStringLiteral("0.0");

    bool operator==(const StationParams&) const = default;
};

struct PlantParams {
    // Start values until they are read from the database.
    bool mKrtSzukPocz = true; // dictionary search from the beginning of names
    QString KierZakupu = QStringLiteral("999");
    int RejZakupu = 0;
    BarcodeLayout BC, BC29;
    bool BB29 = false;
    QString cenaewid = QStringLiteral("CENA_1"); // price column of the book price
    QString cKodPalety, cKodyPojem, AsorPlt, AsorCwP, AsorCwT;
    int MaxZnEty = 30;
    QString EtFrma;
    QString ZnAsoWyd = QStringLiteral("P,J");
    double MaxCPojWyd = 50;
    QString BCText, BC29Text; // the stored layouts
    double TBlokWyd = 0.5, TBlokWydP = 10, TolPartia = 10, ZmStanPart = 1;
    bool PartieKama = false;
    QString MagKPart, MagBuf;
    bool WritMagBuf = false, DfltTmpp = false;
    QString GrMWo, GrMWp, GrMDr, GrMWoTxt, GrMWpTxt, GrMDrTxt;
    // Derived at load: the container codes as quoted SQL literals joined with commas, the batch
    // threshold (ZmStanPart + TBlokWydP) as a decimal text.
    QString KodyPojemSql, PartiaProg = QStringLiteral("11");
};

} // namespace wg
