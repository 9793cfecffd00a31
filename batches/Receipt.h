#pragma once
// The carcass receipt card ("Karta przyjęcia", report TqrPPC) of a station's day for the plant's
// HACCP book — pork half-carcasses (station kind 3) in two columns split at the middle tattoo
// number, beef quarters (station kind 2) one row per tattoo number — and the identification-mark
// labels (layout Tqr). Both are drawn by the labels' renderer.
#include "labels/Content.h"
#include "labels/Layout.h"
#include "labels/Output.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace wg {
class Tdm;
}

namespace wg::batches {

// "Półtusze i ćwierci", "Półtusze", "Ćwierci"
enum class Carcasses { Both, Pork, Beef };

struct CarcassRow {
    int wsk = 0, id = 0, lp1 = 0, lp2 = 0;
    QString tatu1, klasa1, tatu2, klasa2;
    double ilosc1 = 0, ilosc2 = 0, ilosc3 = 0, ilosc4 = 0, ilosc5 = 0;
};

struct ClassCount {
    QString klasa;
    int count = 0;
};

QString carcassSql(const QString& station, const QDate& day, Carcasses which);
QList<CarcassRow> readCarcasses(Tdm& db, const QString& station, const QDate& day, Carcasses which);
// The pork weighings of the station's day per class (the card's footer).
QList<ClassCount> readClassCounts(Tdm& db, const QString& station, const QDate& day);

labels::Label carcassCard(const QList<CarcassRow>& rows, const QList<ClassCount>& classes, Carcasses which,
                          const QDate& day, const QString& plantName);

// "Wykonaj": the card of the station's day shown in the preview (printable on the label printer),
// or Outcome::Nothing with "Brak danych do wydruku" when the day has no such weighings.
labels::PrintResult printCarcassCard(Tdm& db, const QString& station, const QDate& day, Carcasses which,
                                     const labels::LabelSettings& s);

// The identification-mark labels: the mark alone, `copies` pages.
labels::Label markLabels(const labels::LabelSettings& s, int copies);
// "Drukowanie etykiet z numerem weterynaryjnym": as many as the digits of "Ilość etykiet" say
// (none when it has none), printed, or previewed when "ViewEty.dat" is in the working folder.
labels::PrintResult printMarkLabels(const labels::LabelSettings& s, const QString& copies);

} // namespace wg::batches
