// The dispatch data module: routes, orders, order lines, weighings and container counts.
#include "dispatch/DispatchData.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "ops/Weighing.h"

namespace wg {

// ops_ is owned by the module and built on the same connection and station context.
TdmWD::TdmWD(Tdm& db, StationContext& stn) : db_(db), stn_(stn), ops_(std::make_unique<Tdmu>(db, stn)) {}
TdmWD::~TdmWD() = default;

QString TdmWD::year() const {
    // The document date's year is used as the suffix of the yearly card table and procedures used
    // below.
    return QString::number(stn_.DataDok.year());
}

// ---------------------------------------------------------------- routes and orders

void TdmWD::OpenTrasy(const QDate& date) {
    // date_ is kept as the fallback date for selectTrasa when the document date is invalid.
    // Ordered and issued quantities are summed per route for the station's warehouse.
    date_ = date;
    trasy_ = db_.Open(
        QStringLiteral("select distinct t.trasa, sum(t.ilosc_zam) as ilosc_zam,sum(t.ilosc_wyd) as ilosc_wyd,"
                       "n.nazwa from dysponent t left join trasy_log n on t.trasa=n.trasa where data=") +
        D(date) + QStringLiteral(" and magazyn=") + Q(stn_.par.MMAGAZYN) +
        QStringLiteral(" group by trasa,nazwa"));
    // Row 0 is the default. A remembered route (route_ is -1 after forgetRoute) is searched for,
    // and its record number is used.
    int row = 0;
    if (route_ != -1)
        for (trasy_.first(); !trasy_.eof(); trasy_.next())
            if (trasy_.integer(QStringLiteral("TRASA")) == route_) {
                row = trasy_.recNo();
                break;
            }
    // selectTrasa always runs, so the orders shown follow the chosen route.
    selectTrasa(row);
}

void TdmWD::selectTrasa(int row) {
    // With no routes, the orders and the note are cleared, but route_ keeps its value.
    if (trasy_.isEmpty()) {
        zamow_ = DataSet();
        orderNote_.clear();
        return;
    }
    // The row is clamped: row 7 of 3 routes goes to row 2, and -1 goes to row 0.
    trasy_.moveTo(qBound(0, row, trasy_.recordCount() - 1));
    route_ = int(trasy_.integer(QStringLiteral("TRASA")));
    OpenZamow(route_, stn_.DataDok.isValid() ? stn_.DataDok : date_);
}

// Orders of status 9 are left out, and orders are sorted by customer code. WAZNE is 'PRIORYTET'
// for priority 1 and empty otherwise, which is what orderPriority reads.
void TdmWD::OpenZamow(int route, const QDate& date) {
    zamow_ = db_.Open(
        QStringLiteral("select z.nr_zamow, z.kod, k.nazwa, z.status, z.numfak, z.nr_paczki, iif( "
                       "z.priorytet=1,") +
        QStringLiteral("'PRIORYTET', ''") +
        QStringLiteral(") as wazne from DYSPONENT z left join kartod k on k.kod=z.kod where z.data=") +
        D(date) + QStringLiteral(" and z.trasa=") + IntLit(route) + QStringLiteral(" and z.magazyn=") +
        Q(stn_.par.MMAGAZYN) + QStringLiteral(" and z.status<>9 order by kod"));
    selectZamow(0);
}

void TdmWD::selectZamow(int row) {
    if (zamow_.isEmpty()) {
        orderNote_.clear();
        return;
    }
    zamow_.moveTo(qBound(0, row, zamow_.recordCount() - 1));
    readOrderNote();
}

void TdmWD::readOrderNote() {
    // The note is read again each time an order becomes current, with the date and number bound as
    // parameters. Only one row that has either field non-empty is read.
    const QString nr = zamow_.str(QStringLiteral("NR_ZAMOW"));
    // Read for every order chosen: kept prepared, the values bound, the row with the execution.
    const DataSet n = db_.ReadRow(QStringLiteral("select first 1 info1,awizacja from zzamsprz  where "
                                                 "termin_dostawy=? and nr_zamow=? and (info1<>'' or awizacja<>'')"),
                                  {DV(stn_.DataDok), QV(nr)});
    orderNote_.clear();
    if (n.isEmpty()) return;
    const QString info = n.str(QStringLiteral("INFO1")), awizacja = n.str(QStringLiteral("AWIZACJA"));
    // With info "A" and notice "B", the note is "A B". With both "A" it is "A ". With only notice
    // "B" it is "B".
    if (!info.isEmpty()) orderNote_ = info + u' ';
    if (!awizacja.isEmpty() && awizacja != info) orderNote_ += awizacja;
}

bool TdmWD::orderPriority() const {
    return !zamow_.isEmpty() && !zamow_.str(QStringLiteral("WAZNE")).trimmed().isEmpty();
}

// ---------------------------------------------------------------- the open order

QString TdmWD::containerWhere() const {
    const QString list = st().plant.KodyPojemSql;
    // With no container codes configured, no filter is added and every line is listed.
    return list.isEmpty() ? QString() : QStringLiteral(" where asort not in(") + list + QStringLiteral(") ");
}

void TdmWD::OpenWaga(bool ascending) {
    TRekWaga& rw = stn_.RekWaga;
    // An invalid record date becomes today, before the statement and the log line use it.
    if (!rw.DATA.isValid()) rw.DATA = QDate::currentDate();
    ascending_ = ascending;
    lineAsort_.clear();
    // The yearly procedure gets the order number, customer and record date. Lines are sorted by se
    // and lp_se, ascending or descending.
    wagaSql_ =
        QStringLiteral("select lp,iz as zam_kg,sz as z_szt ,iw as kg, sw as szt,nazwa,wsk as status,jm,se,"
                       "lp_se,asort,cena,upust,info1,magwyd,partia  from PBL_DAJ_ZAM0_") +
        year() + '(' + QC(rw.NR_ZAMOW) + IntLitC(rw.KOD) + D(rw.DATA) + ')' + containerWhere() +
        QStringLiteral(" order by ") +
        (ascending ? QStringLiteral("se,lp_se") : QStringLiteral("se desc,lp_se desc"));
    waga_ = db_.Open(wagaSql_);
    wagaOpen_ = true;
    noteRow_ = -1;
    // noteRow_ becomes the first line whose INFO1 is non-empty. The cursor goes there, or to row 0
    // when no line has a note.
    for (waga_.first(); !waga_.eof(); waga_.next())
        if (!waga_.str(QStringLiteral("INFO1")).isEmpty()) {
            noteRow_ = waga_.recNo();
            break;
        }
    waga_.moveTo(noteRow_ >= 0 ? noteRow_ : 0);
    WriteLog(stn_, (editMode ? QStringLiteral("Edycja  ") : QStringLiteral("Przegl. ")) +
                       rw.DATA.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" kod: ") +
                       QString::number(rw.KOD) + QStringLiteral(" zam.") + rw.NR_ZAMOW.trimmed());
    // The weighings are reopened each time the lines are opened.
    OpenWazenia();
}

void TdmWD::RefreshWaga() {
    if (!wagaOpen_) return;
    // The current line's assortment is kept across the reopen. locateLine moves to the first line
    // itself when the assortment is gone, and first() covers an empty keep.
    const QString keep = waga_.isEmpty() ? QString() : waga_.str(QStringLiteral("ASORT"));
    waga_ = db_.Open(wagaSql_);
    if (keep.isEmpty() || !locateLine(keep)) waga_.first();
}

void TdmWD::OpenWazenia() {
    const TRekWaga& rw = stn_.RekWaga;
    // Without an order number, the weighings set is emptied.
    if (rw.NR_ZAMOW.isEmpty()) {
        wazenia_ = DataSet();
        return;
    }
    // Rows whose asort equals kod_poj, the container rows, are left out. The newest come first,
    // with the key as tie-breaker.
    wazenia_ = db_.Open(
        QStringLiteral("select w.czas,w.klucz,w.asort,w.cena,w.upust,w.ean_poj,w.kod_poj,w.ilosc,"
                       "w.sztuki,w.partia,k.jm,k.nazwa,j.czy_kg from Wazenia w  left join kartas") +
        year() +
        QStringLiteral(" k on w.asort=k.asort  left join jm j  on k.jm=j.kod  where "
                       "w.nr_zamow=") +
        Q(rw.NR_ZAMOW) + QStringLiteral("and w.data=") + D(stn_.DataDok) + QStringLiteral(" and w.kod=") +
        IntLit(rw.KOD) + QStringLiteral(" and w.asort<>w.kod_poj order by czas desc, klucz desc"));
    // The remembered key is located if present, else the cursor goes to the first row.
    // weighingKey_ then takes the current row's key, or 0 when the set is empty.
    if (weighingKey_ == 0 || !locateWeighing(weighingKey_)) wazenia_.first();
    weighingKey_ = weighingKey();
}

void TdmWD::RefreshWazenia() {
    // The current key is captured before reopening, so OpenWazenia can return to the same
    // weighing.
    weighingKey_ = weighingKey();
    OpenWazenia();
}

// Routes and orders stay open; only the open order's sets and its remembered cursors are reset.
void TdmWD::closeOrder() {
    waga_ = DataSet();
    wazenia_ = DataSet();
    pojem_ = DataSet();
    pojem23_ = DataSet();
    wagaOpen_ = false;
    lineAsort_.clear();
    weighingKey_ = 0;
    noteRow_ = -1;
}

void TdmWD::selectWaga(int row) {
    if (waga_.isEmpty()) return;
    waga_.moveTo(qBound(0, row, waga_.recordCount() - 1));
    lineAsort_ = waga_.str(QStringLiteral("ASORT"));
}

void TdmWD::selectWazenie(int row) {
    if (wazenia_.isEmpty()) return;
    wazenia_.moveTo(qBound(0, row, wazenia_.recordCount() - 1));
    weighingKey_ = weighingKey();
}

OrderLineRow TdmWD::line() const {
    OrderLineRow l;
    // Without a current row, a default line is returned. Text fields are trimmed.
    if (waga_.isEmpty() || waga_.eof()) return l;
    const DataSet& w = waga_;
    l.lp = int(w.integer(QStringLiteral("LP")));
    l.asort = w.str(QStringLiteral("ASORT")).trimmed();
    l.nazwa = w.str(QStringLiteral("NAZWA")).trimmed();
    l.jm = w.str(QStringLiteral("JM")).trimmed();
    l.info1 = w.str(QStringLiteral("INFO1")).trimmed();
    l.magwyd = w.str(QStringLiteral("MAGWYD")).trimmed();
    l.partia = w.str(QStringLiteral("PARTIA")).trimmed();
    l.zamKg = w.number(QStringLiteral("ZAM_KG"));
    l.kg = w.number(QStringLiteral("KG"));
    l.cena = w.number(QStringLiteral("CENA"));
    l.upust = w.number(QStringLiteral("UPUST"));
    l.zSzt = int(w.integer(QStringLiteral("Z_SZT")));
    l.szt = int(w.integer(QStringLiteral("SZT")));
    l.status = int(w.integer(QStringLiteral("STATUS")));
    return l;
}

bool TdmWD::locateLine(const QString& asort) {
    // This is a linear search that moves the cursor row by row. A match leaves the cursor there;
    // no match puts it back on the first row.
    for (int r = 0; r < waga_.recordCount(); ++r) {
        waga_.moveTo(r);
        if (waga_.str(QStringLiteral("ASORT")).trimmed() == asort) {
            lineAsort_ = asort;
            return true;
        }
    }
    if (!waga_.isEmpty()) waga_.first();
    return false;
}

bool TdmWD::locateWeighing(qint64 klucz) {
    for (int r = 0; r < wazenia_.recordCount(); ++r) {
        wazenia_.moveTo(r);
        // Weighings are matched by KLUCZ. The cursor rules are the same as in locateLine.
        if (wazenia_.integer(QStringLiteral("KLUCZ")) == klucz) return true;
    }
    if (!wazenia_.isEmpty()) wazenia_.first();
    return false;
}

qint64 TdmWD::weighingKey() const {
    return wazenia_.isEmpty() || wazenia_.eof() ? 0 : wazenia_.integer(QStringLiteral("KLUCZ"));
}

int TdmWD::unweighedLines() const {
    int n = 0;
    // Counts every line whose KG is exactly 0, whatever the cursor position.
    for (const auto& row : waga_.rows().data)
        if (row[waga_.rows().column(QStringLiteral("KG"))].toDouble() == 0) ++n;
    return n;
}

// ---------------------------------------------------------------- sums and containers

double TdmWD::FSumaKgNetto() {
    const TRekWaga& rw = stn_.RekWaga;
    // The sum is 0 without an order. The yearly procedure is chosen by the record date's year, not
    // the document date's.
    if (rw.NR_ZAMOW.isEmpty()) return 0;
    return db_.ReadFloat(QStringLiteral("SUMA"),
                         QStringLiteral("select suma from PBL_SUMA_KG_") + QString::number(rw.DATA.year()) +
                             '(' + QC(rw.NR_ZAMOW) + DC(rw.DATA) + IntLit(rw.KOD) + ')',
                         0);
}

double TdmWD::FSumaKgNettoP() {
    const TRekWaga& rw = stn_.RekWaga;
    // The sum also needs a container EAN; it is 0 without one.
    if (rw.NR_ZAMOW.isEmpty() || rw.EAN_POJ.isEmpty()) return 0;
    return db_.ReadFloat(QStringLiteral("SUMA"),
                         QStringLiteral("select suma from PBL_SUMA_KG_P") + QString::number(rw.DATA.year()) +
                             '(' + QC(rw.NR_ZAMOW) + DC(rw.DATA) + IntLitC(rw.KOD) + Q(rw.EAN_POJ) + ')',
                         0);
}

void TdmWD::openPojem(DataSet& set) {
    // Opens one row per configured container code, with ILE starting at 0 for the callers to fill.
    set = db_.Open(QStringLiteral("Select asort,Upper(nazwa) as nazwa, 0 as ile from Kartas") + year() +
                   QStringLiteral(" where asort in (") + st().plant.KodyPojemSql + ')');
}

void TdmWD::PokazPojem() {
    const int mode = stn_.par.MWDPOJEM;
    // Mode 0, no container codes, or mode 2 leave pojem_ as it was.
    if (mode == 0 || st().plant.KodyPojemSql.isEmpty()) return;
    if (mode != 1 && mode != 3) return;
    openPojem(pojem_);
    const TRekWaga& rw = stn_.RekWaga;
    fb::Rows rows = pojem_.rows();
    const int ile = rows.column(QStringLiteral("ILE")), asort = rows.column(QStringLiteral("ASORT"));
    // For each container kind, counts the distinct non-empty container EANs among the order's
    // weighings on the document date.
    for (auto& row : rows.data)
        row[ile] =
            db_.ReadInteger(QStringLiteral("ILE"),
                            QStringLiteral("select count(distinct ean_poj) as ile from wazenia where data=") +
                                D(stn_.DataDok) + QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) +
                                QStringLiteral(" and kod_poj=") + Q(row[asort].toString().trimmed()) +
                                QStringLiteral(" and ean_poj<>") + Q(QString()),
                            0);
    // The set is rebuilt from the filled rows, and its cursor goes to the last row.
    pojem_ = DataSet(std::move(rows));
    if (!pojem_.isEmpty()) pojem_.moveTo(pojem_.recordCount() - 1);
}

void TdmWD::PokazPojem23() {
    const int mode = stn_.par.MWDPOJEM;
    // Only modes 2 and 3 fill pojem23_; other modes leave it as it was.
    if (mode != 2 && mode != 3) return;
    if (st().plant.KodyPojemSql.isEmpty()) return;
    openPojem(pojem23_);
    const TRekWaga& rw = stn_.RekWaga;
    fb::Rows rows = pojem23_.rows();
    const int ile = rows.column(QStringLiteral("ILE")), asort = rows.column(QStringLiteral("ASORT"));
    for (auto& row : rows.data) {
        const QString where = QStringLiteral(" where data=") + D(stn_.DataDok) +
                              QStringLiteral(" and nr_zamow=") + Q(rw.NR_ZAMOW) +
                              QStringLiteral(" and asort=kod_poj and kod_poj=") +
                              Q(row[asort].toString().trimmed()) + QStringLiteral(" and ean_poj");
        // Only rows recording the container itself (asort = kod_poj) are counted. Mode 3 counts
        // those with a non-empty EAN; mode 2 sums the pieces of those with an empty EAN.
        row[ile] = mode == 3 ? db_.ReadInteger(QStringLiteral("ILE"),
                                               QStringLiteral("select count(ean_poj) as ile from wazenia") +
                                                   where + QStringLiteral("<>") + Q(QString()),
                                               0)
                             : db_.ReadInteger(QStringLiteral("ILE"),
                                               QStringLiteral("select sum(sztuki) as ile from wazenia") +
                                                   where + '=' + Q(QString()),
                                               0);
    }
    pojem23_ = DataSet(std::move(rows));
}

} // namespace wg
