#pragma once
// Record types shared by the weighing stations.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace wg {

// The weighing being prepared; fields are named after the WAZENIA columns, followed by the
// document fields that never reach WAZENIA.
struct TRekWaga {
    qint64 KLUCZ = 0; // the WAZENIA key: of the row loaded, or drawn by the insert of the last write
    QString ASORT;
    double CENA = 0;
    QDateTime CZAS;
    QDate DATA, DATA_PART, DATA_OBTE;
    QString DOKAD;
    QString EAN, EAN_POJ, EAN_POJ2;
    int IDW = 0;
    double ILOSC = 0;
    QString KLASAE;
    int KOD = 0;
    QString KOD_POJ; // written to both KOD_POJ and KOD_OP
    QString MAGAZYN;
    QString MAGWYD;  // issuing warehouse of the assortment at dispatch
    QString MAGPART; // the warehouse whose batches are meant
    int NR_PACZKI = 0, NR_PACZKI_RW = 0;
    QString NR_RW, NR_TATU;
    int NR_TERM = 0;
    QString NR_ZAMOW, NR_ZLEC, NUMFAK, OPERATOR, PARTIA, PARTIA_WE;
    int ROBR = 0;
    QString SKAD, STANOWISKO;
    int STATUS = 0;
    int SZTUKI = 0;
    double TARA_FOLIA = 0, TARA_POJ = 0;
    QDate TERMIN_P;
    int TRASA = 0;
    int TYPM = 1;
    double UPUST = 0;

    // Document and movement fields.
    QString RDOK;                // "PZ", "PW", "RW", "WZ", "MM", "PRW" or empty
    QString KIERUNEK;            // the counter-party direction of the movement
    QString WSK_SKAD, WSK_DOKAD; // KIERUNKI.WSK of SKAD and DOKAD ("M" a warehouse)
    bool PRZESUN = false;        // transfer between two directions of the same kind
    QString GRUPA, JM;           // assortment group and unit of measure
    int NR_PACZKI2 = 0;
};

// The current batch.
struct TRekPartia {
    QString Text1;
    QString Partia; // batch number
    double Value = 0;
    double StanKg = 0; // batch stock in kg
};

// The set-up of one dictionary pick list (which entry field it fills, title, key field).
struct TREdit {
    QString Field; // name of the screen binding the pick list fills; empty when none
    QString Title;
    QString KeyField;
    int Code = 0; // the lookup tag that prepared it (100..105, 202)
};

} // namespace wg
