#pragma once
// Station parameters (rows of WR_PARAMS4 per station and kind, held by the station context) and
// the plant-wide parameters (the parameter store, section "WRB", held by the working state).
// Plain aggregates: every member has its default, the value a station or plant without a row gets.
#include "core/Barcode.h"

#include <QString>

namespace wg {

struct StationParams {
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
    // The other station parameters (the load of ops/StationParams sets them; "kept" ones are
    // left as the previous station left them).
    QString OPIS;
    int WAGAREADTIMEOUT = 25, WAGAREPEAT = 20, WAGAINTERVAL = 500, WAGACONTREPEAT = 5;
    bool SPRSTBLN = false, SPRSTBLNSNHL = false;
    bool NOCHECKW = false;
    QString MSKAD, MDOKAD;
    double MC1POJEM = 0, MTARA = 0;
    int MWDPOJEM = 0;
    bool MBLOKWYD = false;
    bool MBLOKWYDP = false; // kept
    bool DRETYAUTO = false;
    QString PRINTERETY;
    int FONTSIZEETY = 6, FONTSIZEETYS = 0, NBARKODTYP = 0;
    bool BARKODVERT = false;                         // kept
    QString PARAMETY = QStringLiteral("10;10;13,2"); // kept
    QString BCPRZP;                                  // kept
    bool BZWROTNICA = false;                         // kept
    int COMAVT = 1, ACTIVEAVT1 = 0, ACTIVEAVT2 = 0, TIMEOUTAVT1 = 300, TIMEOUTAVT2 = 300, INTERVALAVT = 250;
    double TARAPOJAVT = 2.0, RZNCAVT = 0.1;
    int COMAVTF = 0, TIMEOUTAVTF = 0, ACTIVEAVTF = 0; // kept
    // Derived at load: the weight display format.
    QString WagaFormat = QStringLiteral("0.0");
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
