#pragma once
// The two label calls of the stations: the product label of one weighing (production stations)
// and the container label of a dispatch container. Each makes one label from explicit inputs
// and the database rows it reads, and delivers it (Output.h). A refusal or failure is shown to
// the operator in the notice window and returned; nothing is printed then.
#include "labels/Output.h"
#include "labels/Source.h"

namespace wg {
class Tdm;
struct TRekWaga;
} // namespace wg

namespace wg::labels {

struct ProductRequest {
    QString asort;
    double quantity = 0;
    int customer = 0;
    QString batch;
    QDate date; // the document date: packing date and start of the shelf life
};
// The selected weighing's assortment, quantity and batch, with the customer and document date.
ProductRequest productRequest(const TRekWaga& selected, int customer, const QDate& docDate);

// Composes the product label without delivering it (the standard label's body goes through
// "t.txt" in the working folder). `error` says why none could be made.
std::optional<Label> makeProductLabel(Tdm& db, const ProductRequest& r, const LabelSettings& s,
                                      QString* error);
Label makeContainerLabel(Tdm& db, const ContainerRequest& r, const LabelSettings& s);

PrintResult DrukEty_Mat(Tdm& db, const ProductRequest& r, const LabelSettings& s);
PrintResult DrukEtykL(Tdm& db, const ContainerRequest& r, const LabelSettings& s);

} // namespace wg::labels
