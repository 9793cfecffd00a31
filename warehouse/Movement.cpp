/*
 * Writes the warehouse documents of a weighing record. ZapiszMagaR and ZapiszMagaP take the
 * document set-up from InitDok and the book price from FCenaEwid, and build the line with
 * InitMaga. They insert the line into the year's movement table, then add it to the stock card and
 * to the warehouse or purchase register. Stock card and warehouse register share addOrInsert,
 * which updates a row or inserts it under the warehouse's lock in one round trip. Directions,
 * price columns and VAT rates are cached on the Tdmh. For a transfer, the second side runs with
 * warehouse and direction swapped on the record, and both are restored afterwards.
 */
#include "warehouse/Movement.h"

#include "core/Dates.h"
#include "core/Literals.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Block.h"
#include "db/History.h"
#include "db/Query.h"

#include <QDateTime>

namespace wg {

namespace {

// The first four characters of the year-month code make the year suffix of the MAGA and KAMA table
// names, so a code beginning 2024 names Maga2024.
QString yearOf(const QString& rokmc) {
    return rokmc.left(4);
}

// Document number, warehouse and assortment of the record, each through QC, as the identifying
// part of history texts.
QString details(const TRekWaga& rw) {
    return QC(rw.NUMFAK) + QC(rw.MAGAZYN) + QC(rw.ASORT);
}

} // namespace

// PZ is a receipt with fv, rf and typz set to 1 and the purchase register given by rejZakupu. RW
// is an issue (2) and PW a receipt. Any other kind leaves robr at 0, so ZapiszMagaR keeps the
// record's own ROBR.
DocSetup InitDok(const QString& kind, int rejZakupu) {
    DocSetup d;
    if (kind == QLatin1String("PZ")) {
        d.robr = 1;
        d.fv = 1;
        d.rf = 1;
        d.typz = 1;
        d.rej = rejZakupu;
    } else if (kind == QLatin1String("RW")) {
        d.robr = 2;
    } else if (kind == QLatin1String("PW")) {
        d.robr = 1;
    }
    return d;
}

// Binds to the station's current weighing record. Tdmh holds references, so the database module,
// station and record must outlive it.
Tdmh::Tdmh(Tdm& db, StationContext& stn) : Tdmh(db, stn, stn.RekWaga) {}
Tdmh::Tdmh(Tdm& db, StationContext& stn, TRekWaga& rw) : db_(db), stn_(stn), rw_(rw) {}

void Tdmh::hist(const QString& text) {
    WriteHist(db_, stn_, text);
}

// A code with no row in KIERUNKI gives an empty wsk and vpartie 0. That result is cached too, and
// the code counts as a non-warehouse direction for the rest of the cache time.
Tdmh::DirInfo Tdmh::dir(const QString& code) {
    // One read gives both the kind letter and, for a warehouse, its batch mode. Directions are
    // configuration of the trade program: a station keeps what it read for a short while, so that
    // a save does not ask again for every side.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto it = dirs_.constFind(code);
    // An entry read at time t is reused until t+29999 ms and read again from t+30000
    // (kDirCacheMs).
    if (it != dirs_.constEnd() && now - it->readAt < kDirCacheMs) return *it;
    DirInfo d;
    d.readAt = now;
    const DataSet ds =
        db_.ReadRow(QStringLiteral("select first 1 wsk,vpartie from kierunki where kierunek=?"), {QV(code)});
    if (!ds.isEmpty()) {
        d.wsk = ds.str(QStringLiteral("WSK")).trimmed();
        d.vpartie =
            d.wsk == QLatin1String("M") ? static_cast<int>(ds.integer(QStringLiteral("VPARTIE"), 0)) : 0;
    }
    dirs_.insert(code, d);
    return d;
}

// Cached per year for the object's life, with no expiry. A year with no KARTAS table gives an
// empty list, and FCenaEwid then records an unknown column and returns 0.
QStringList Tdmh::priceColumns(int year) {
    if (priceCols_.contains(year)) return priceCols_.value(year);
    const DataSet ds = db_.Open(
        QStringLiteral("select trim(rdb$field_name) as f from rdb$relation_fields where rdb$relation_name=") +
        Q(QStringLiteral("KARTAS") + QString::number(year)));
    QStringList cols;
    for (int i = 0; i < ds.recordCount(); ++i) {
        // A copy per row, since moving the cursor needs a non-const data set.
        DataSet row = ds;
        row.moveTo(i);
        cols << row.str(QStringLiteral("F")).toUpper();
    }
    priceCols_.insert(year, cols);
    return cols;
}

// held is cleared first, so the FCenaEwid below reads the card instead of handing back an earlier
// held price. The stored price serves only the next FCenaEwid call.
void Tdmh::readPriceAhead(const QString& asort, const QDate& date) {
    ahead_.held = false;
    const double price = FCenaEwid(asort, date);
    ahead_ = {asort, date, price, true};
}

double Tdmh::FCenaEwid(const QString& asort, const QDate& date) {
    // Any call consumes the held price. A different assortment or date drops it and reads the card
    // again.
    if (ahead_.held) {
        ahead_.held = false;
        if (ahead_.asort == asort && ahead_.date == date) return ahead_.price;
    }
    const QString cenaewid = st().plant.cenaewid.trimmed();
    if (cenaewid.isEmpty()) return 0;
    // The suffix is what follows the first underscore, or the whole parameter when there is none.
    // For example, cena_3 gives 3, and so the columns CENA_3, DATAZMIA_3 and OLDCENA_3.
    const qsizetype us = cenaewid.indexOf('_');
    const QString suffix = (us < 0 ? cenaewid : cenaewid.mid(us + 1)).toUpper();
    // The column names come from a stored parameter: they enter the statement only when they are
    // the card's own price columns.
    const QStringList cols = priceColumns(date.year());
    // All three columns must exist on the year's card. Otherwise a history line is written and the
    // price is 0.
    if (suffix.isEmpty() || !cols.contains(QStringLiteral("CENA_") + suffix) ||
        !cols.contains(QStringLiteral("DATAZMIA_") + suffix) ||
        !cols.contains(QStringLiteral("OLDCENA_") + suffix)) {
        hist(QStringLiteral("FCenaEwid: nieznana kolumna ceny ") + cenaewid);
        return 0;
    }
    const QString sql = QStringLiteral("select first 1 cena_") + suffix + QStringLiteral(",datazmia_") +
                        suffix + QStringLiteral(",oldcena_") + suffix + QStringLiteral(" from ") +
                        QStringLiteral("KARTAS") + QString::number(date.year()) +
                        QStringLiteral(" where asort=?");
    const DataSet ds = db_.ReadRow(sql, {QV(asort)});
    // An assortment with no card row has price 0.
    if (ds.isEmpty()) return 0;
    const QDate changed = ds.date(QStringLiteral("DATAZMIA_") + suffix);
    // Dates before the change day take the old price. With a change on the 10th, the 5th gets
    // OLDCENA and the 10th itself gets CENA. An empty change date always gives CENA.
    if (changed.isValid() && date < changed) return ds.number(QStringLiteral("OLDCENA_") + suffix);
    return ds.number(QStringLiteral("CENA_") + suffix);
}

// Copies the record into a line. The DWP, invoice and receipt dates all take the record's DATA,
// and the value is quantity times book price (12.5 at 2.0 gives 25). ROBR comes from the record,
// so callers set rw_.ROBR before calling.
MagaLine Tdmh::InitMaga(const DocSetup& dok, const QString& rokmc, double book) const {
    MagaLine m;
    m.partia_we = rw_.PARTIA_WE;
    m.asort = rw_.ASORT;
    m.cena = book;
    m.data_dwp = m.data_faktury = m.data_wplywu = rw_.DATA;
    m.data_obte = rw_.DATA_OBTE;
    m.data_part = rw_.DATA_PART;
    m.fv = dok.fv;
    m.grupa_as = rw_.GRUPA;
    m.ilosc = rw_.ILOSC;
    m.jm = rw_.JM;
    m.kierunek = rw_.KIERUNEK;
    m.kod = rw_.KOD;
    m.magazyn = rw_.MAGAZYN;
    m.nr_dok = rw_.NUMFAK;
    m.nr_paczki = rw_.NR_PACZKI;
    m.nr_tatu = QStringLiteral("WR_") + stn_.Stnwsk;
    m.nr_zlec = rw_.NR_ZLEC;
    m.numfak = rw_.NUMFAK;
    m.operator_ = st().DbUser;
    m.partia = rw_.PARTIA;
    m.rej = dok.rej;
    m.rf = dok.rf;
    m.robr = rw_.ROBR;
    m.rodz_dok = rw_.RDOK;
    m.rokmc = rokmc;
    m.typm = rw_.TYPM;
    m.typz = dok.typz;
    m.wartosc = rw_.ILOSC * book;
    return m;
}

// The values list must follow the ? placeholders in order. Adding a column means adding its ? and
// its value at the same position. The table's year comes from rokmc, and Data_wpisu takes the
// current date and time.
bool Tdmh::AddMaga(const MagaLine& m) {
    // The fixed zeros and empty texts stand in the text; the line's values are parameters.
    const QString sql =
        QStringLiteral("insert into ") + QStringLiteral("Maga") + yearOf(m.rokmc) +
        QStringLiteral(
            " (partia_we,Asort,Bylo,Cena_brutto,Cena_Ewid,Cena_Netto,Cena_UPUST,Cena_Wal,Cena_"
            "Waluta,Cena_zakupu,"
            "Cena,Cena2,Cmr,CzyZVat,Data_DWP,Data_fakor,Data_faktury,Data_Obte,Data_Part,Data_pop,"
            "Data_waznosci,"
            "Data_wplywu,Dk_trail,Fano,FV,Grupa_As,Ilosc,Ilosc2,Ilosc3,Jakplaci,Jm,Kierunek,Kod,"
            "Kod_vat,Komputer,"
            "Konto,Kurs,Kwota_upustu,Lokalizacja,Lp,Magazyn,Netto_Waluta,Nr_dok,Nr_paczki,Nr_sad,"
            "Nr_Tatu,Nr_zamow,"
            "Nr_zlec,Nrceny,Nrprowizji,Numfak,Numpofak,Operator,Partia,Pl_auto,Platnik,PN,Podatek,"
            "Procent_upustu,RC,"
            "Rej,RF,Robr,Rodz_dok,RokMc,Status_UE,Stawka_vat,StKn,Sym_wal,Term_zapl,Trasa,"
            "TypAsort,TypM,TypS,TypZ,"
            "TypP,Wart_Brutto,Wart_Waluta,Wart_zak,Wartosc,Wsk,WskPartii,Zaklad,Zatw_operator,"
            "Zatwierdz,Data_wpisu)"
            " values (?,?,0,?,?,?,?,?,0,0,?,0,'',0,?,'30.12.1899',?,?,?,'30.12.1899','30.12.1899',"
            "?,'',0,?,?,?,0,0,0,?,?,?,'',0,'',0,0,'',0,?,0,?,?,'',?,?,?,'',0,?,'',?,?,'',0,0,0,0,0,"
            "?,?,?,?,?,0,0,0,'','30.12.1899',0,0,?,0,?,0,0,0,0,?,0,0,'','','',?)");
    // Bound six times, once for each price column placeholder in the list: Cena_brutto through
    // Cena_Wal, then Cena.
    const double c = m.cena;
    return db_.RunSQL(sql, {QV(m.partia_we),
                            QV(m.asort),
                            c,
                            c,
                            c,
                            c,
                            c,
                            c,
                            DV(m.data_dwp),
                            DV(m.data_faktury),
                            DV(m.data_obte),
                            DV(m.data_part),
                            DV(m.data_wplywu),
                            m.fv,
                            QV(m.grupa_as),
                            m.ilosc,
                            QV(m.jm),
                            QV(m.kierunek),
                            m.kod,
                            QV(m.magazyn),
                            QV(m.nr_dok),
                            m.nr_paczki,
                            QV(m.nr_tatu),
                            QV(m.nr_zamow),
                            QV(m.nr_zlec),
                            QV(m.numfak),
                            QV(m.operator_),
                            QV(m.partia),
                            m.rej,
                            m.rf,
                            m.robr,
                            QV(m.rodz_dok),
                            QV(m.rokmc),
                            m.typm,
                            m.typz,
                            m.wartosc,
                            SV(QDateTime::currentDateTime())});
}

// Eleven placeholders in order: rokmc, typm, magazyn, asort, przychody, rozchody, data, cena,
// partia, grupa_as and jm. Every other column is inserted as 0.
QString Tdmh::kamaInsert(const QString& table) {
    return QStringLiteral("insert into ") + table +
           QStringLiteral(" (rokmc,typm,magazyn,asort,sp,sp2,sp3,przychody,rozchody,data,cena,partia,pilosc2,"
                          "rilosc2,wart_sp,wart_sp2,wart_prz,wart_rozch,cena_sr,pilosc3,rilosc3,grupa_as,jm,"
                          "rezerwacja) values (?,?,?,?,0,0,0,?,?,?,?,?,0,0,0,0,0,0,0,0,0,?,?,0)");
}

// Splits the quantity by ROBR: a receipt of 12 adds 12 to przychody and 0 to rozchody. It works on
// the TYPM 1 row of month, warehouse and assortment, and a new row gets price 0. The history line
// names UpdtKama or ADDKama depending on which happened.
bool Tdmh::AddKama(const MagaLine& m) {
    const double receipt = m.robr == 1 ? m.ilosc : 0.0;
    const double issue = m.robr == 1 ? 0.0 : m.ilosc;
    const QString table = QStringLiteral("kama") + yearOf(m.rokmc);
    const QString det = details(rw_) + QStringLiteral(" prz:") + FloatLit(receipt) + QStringLiteral(" ro: ") +
                        FloatLit(issue);
    const int done = addOrInsert(
        QStringLiteral("update ") + table +
            QStringLiteral(" set przychody=przychody+?,rozchody=rozchody+? where rokmc=? and typm=1 and "
                           "magazyn=? and asort=?"),
        {receipt, issue, QV(m.rokmc), QV(m.magazyn), QV(m.asort)}, kamaInsert(table),
        {QV(m.rokmc), 1, QV(m.magazyn), QV(m.asort), receipt, issue, DV(rw_.DATA), 0.0,
         QV(QStringLiteral("P")), QV(m.grupa_as), QV(m.jm)},
        m.magazyn);
    if (done == 0) return false;
    hist((done == 1 ? QStringLiteral("UpdtKama") : QStringLiteral("ADDKama")) + det);
    // The card change also counts as failed when the caller's transaction has failed meanwhile.
    return !db_.transactionFailed();
}

int Tdmh::addOrInsert(const QString& update, const fb::Params& up, const QString& insert,
                      const fb::Params& ins, const QString& mag) {
    // One round trip: add to the row; when none was updated, take the warehouse's direction row,
    // then look again (a station that inserted the row meanwhile has committed, so its row is
    // seen, or waits behind us) and insert. Two stations never make two rows of one key, with or
    // without a unique key on the table.
    QStringList declared;
    // The prefixes u and i keep the names that blockParams declares for the update and insert
    // parameters apart in one block.
    const QString u = blockParams(update, up, QStringLiteral("u"), declared);
    const QString i = blockParams(insert, ins, QStringLiteral("i"), declared);
    declared << QStringLiteral("mag varchar(250) = ?");
    const QString sql = conflictRetryingBlock(
        declared.join(QStringLiteral(", ")), QStringLiteral("added integer"),
        QStringLiteral("declare k varchar(250);"),
        QStringLiteral("    ") + u +
            QStringLiteral(
                ";\n    added = 1;\n    if (row_count = 0) then\n    begin\n"
                "      select kierunek from kierunki where kierunek=:mag with lock into :k;\n      ") +
            u + QStringLiteral(";\n      if (row_count = 0) then\n      begin\n        ") + i +
            QStringLiteral(";\n        added = 2;\n      end\n    end"));
    // Parameter order must match the declarations: update values, then insert values, then the
    // warehouse for the lock.
    fb::Params values = up;
    values.insert(values.end(), ins.begin(), ins.end());
    values.push_back(QV(mag));
    const std::optional<DataSet> ds = db_.OpenWrite(sql, values);
    // No result row counts as failure (0).
    if (!ds || ds->isEmpty()) return 0;
    // Added up over all calls on this object; read through waits().
    waits_ += static_cast<int>(ds->integer(QStringLiteral("WAITS"), 0));
    return static_cast<int>(ds->integer(QStringLiteral("ADDED"), 0));
}

// True when the package row was updated or inserted. A new row takes the line's value and
// quantity; later lines add only to ILOSC.
bool Tdmh::UpdtOrAddRejMag(const MagaLine& m) {
    // One row per package, however many stations append to it at once: the first row of a
    // package is inserted under the warehouse's lock (the register need not have a unique key).
    return addOrInsert(
               QStringLiteral("update RejMag set ilosc=ilosc+? where nr_Paczki=?"), {m.ilosc, m.nr_paczki},
               QStringLiteral(
                   "insert into RejMag (RokMc,Magazyn,Kierunek,Lp_Rej,Nr_Paczki,Nr_Paczki2,Robr,Fano,Numfak,"
                   "Numpofak,Rodz_Dok,Nr_Dok,Nr_Zamow,Lokalizacja,Data_DWP,Data_fakor,Data_Wpisu,Wartosc,"
                   "Ilosc,"
                   "Komputer,Operator,Anul,Zatwierdz,Ksiegowane,Tresc,Wybor) values "
                   "(?,?,?,0,?,?,?,0,?,'',?,'','',"
                   "'',?,'30.12.1899',?,?,?,0,?,0,0,'','',0)"),
               {QV(m.rokmc), QV(m.magazyn), QV(m.kierunek), m.nr_paczki, rw_.NR_PACZKI2, m.robr, QV(m.numfak),
                QV(m.rodz_dok), DV(rw_.DATA), DV(QDate::currentDate()), m.wartosc, m.ilosc, QV(m.operator_)},
               m.magazyn) != 0;
}

// Rates are the two characters after VAT_ in REJZAK's column names, in column order, kept when
// they read as a nonzero number. VAT_23 gives 23; VAT_00, VAT_TRANSPORT and VAT_DO_ROZLICZ are
// skipped. Read once per object, even when the list is empty.
QStringList Tdmh::vatRates() {
    if (vatRead_) return vat_;
    const DataSet ds = db_.Open(QStringLiteral(
        "select trim(rdb$field_name) as f from rdb$relation_fields where rdb$relation_name='REJZAK' "
        "order by rdb$field_position"));
    QStringList rates;
    for (int i = 0; i < ds.recordCount(); ++i) {
        DataSet row = ds;
        row.moveTo(i);
        const QString f = row.str(QStringLiteral("F")).toUpper();
        if (!f.startsWith(QLatin1String("VAT_"))) continue;
        const QString rate = f.mid(4, 2);
        bool ok = false;
        if (rate.toInt(&ok) != 0 && ok) rates << rate;
    }
    vat_ = rates;
    vatRead_ = true;
    return rates;
}

bool Tdmh::UpdtOrAddRejZaSp(const MagaLine& m) {
    // One row per package: the first weighing of a package inserts it, later ones find it. The
    // row is keyed by the package, so a concurrent second insert fails on the key and the save is
    // repeated.
    if (db_.Jest(QStringLiteral("select nr_paczki from RejZak where nr_paczki=") + IntLit(m.nr_paczki)))
        return true;
    // A failed existence query leaves the transaction failed, so nothing is inserted into it.
    if (db_.transactionFailed()) return false;
    QString cols = QStringLiteral(
        "RokMc,Rej,Lp_rej,Nr_paczki,Kod,Platnik,Robr,Wsk_dekr,Numfak,Numpofak,Nr_dok,Nr_pz,Data_faktury,"
        "Data_wplywu,Data_dwp,Data_fakor,Data_wpisu,Term_zapl,Data_pop,Wartosc,Netto,Podatek,Do_opodat,Kurs,"
        "Wart_waluta,Netto_waluta,Sym_wal,War_00");
    // Each ...C helper ends its value with a comma, so every literal piece here carries its own
    // commas and the last value none. A column added to cols needs its value at the same place in
    // vals.
    QString vals = QC(m.rokmc) + IntLitC(st().plant.RejZakupu) + QStringLiteral("0,") + IntLitC(m.nr_paczki) +
                   IntLitC(m.kod) + QStringLiteral("0,1,0,") + QC(m.numfak) + QC(QString()) + QC(QString()) +
                   QC(QString()) + DC(rw_.DATA) + DC(rw_.DATA) + DC(rw_.DATA) + DC(QDate()) +
                   DC(QDate::currentDate()) + DC(QDate()) + DC(QDate()) + QStringLiteral("0,0,0,0,0,0,0,") +
                   QC(QString()) + QStringLiteral("0");
    // One War_ and Vat_ pair per rate, both 0. VAT_00 is skipped, so it never repeats the War_00
    // written above.
    for (const QString& r : vatRates()) {
        cols += QStringLiteral(",War_") + r + QStringLiteral(",Vat_") + r;
        vals += QStringLiteral(",0,0");
    }
    cols += QStringLiteral(
        ",War_np,War_zw,Kwota_upustu,Transport,Vat_transport,War_nievat,War_potr_bezpo,Vat_potr_bezpo,"
        "War_do_rozlicz,Vat_do_rozlicz,War_bez_potrac,Vat_bez_potrac,Kwota_dostawcy,Clo,Pod_import,Akcyza,"
        "Koszty_manipul,Tresc,Sr_trans,Komputer,Operator,Jakplaci,Fv,Fano,Rf,Status_ue,Wsk,Rodzaj_operacji,"
        "Anul,"
        "Magazyn,Ksiegowane,Zatwierdz,Zatw_operator,Wybor");
    vals += QStringLiteral(",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,") + QC(QString()) + QC(QString()) +
            QStringLiteral("0,") + QC(m.operator_) + QStringLiteral("0,11,0,1,0,0,") + QC(QString()) +
            QStringLiteral("0,") + QC(QString()) + QC(QString()) + QStringLiteral("0,") + QC(QString()) +
            QStringLiteral("0");
    return db_.RunSQL(QStringLiteral("insert into RejZak (") + cols + QStringLiteral(") values (") + vals +
                      ')');
}

// The direction is read before the insert. A non-warehouse direction gets only the movement line.
// A warehouse keeping batches on its card in batch mode skips the stock card but still gets its
// register row.
bool Tdmh::oneSide(const DocSetup& dok, const QString& rokmc, double book) {
    const MagaLine m = InitMaga(dok, rokmc, book);
    const DirInfo d = dir(rw_.MAGAZYN);
    if (!AddMaga(m)) return false;
    if (d.wsk != QLatin1String("M")) return true; // no stock card nor register for other directions
    if (!(st().BatchMode && d.vpartie == 2) && !AddKama(m)) return false;
    return UpdtOrAddRejMag(m);
}

// ROBR, MAGAZYN and KIERUNEK are saved and restored on both paths, so the record leaves as it
// came. The book price is read once for both sides. Example: an RW from A to B issues from A, then
// takes the mirrored receipt into B with direction A.
bool Tdmh::ZapiszMagaR() {
    const int savedRobr = rw_.ROBR;
    const QString savedMag = rw_.MAGAZYN, savedKier = rw_.KIERUNEK;
    try {
        const DocSetup dok = InitDok(rw_.RDOK, st().plant.RejZakupu);
        const QString rokmc = YearMonth(stn_.DataDok);
        // Kinds without their own movement direction keep the record's ROBR.
        if (dok.robr != 0) rw_.ROBR = dok.robr;
        const double book = FCenaEwid(rw_.ASORT, rw_.DATA);
        bool ok = oneSide(dok, rokmc, book);
        // The mirrored side is written only when the first one succeeded.
        if (ok && rw_.PRZESUN) {
            rw_.MAGAZYN = savedKier;
            rw_.KIERUNEK = savedMag;
            rw_.ROBR = 1;
            ok = oneSide(dok, rokmc, book);
        }
        rw_.ROBR = savedRobr;
        rw_.MAGAZYN = savedMag;
        rw_.KIERUNEK = savedKier;
        return ok;
    } catch (const fb::Error& e) {
        rw_.ROBR = savedRobr;
        rw_.MAGAZYN = savedMag;
        rw_.KIERUNEK = savedKier;
        // The save has failed: its transaction ends here, and the failure goes to the history.
        db_.RlbSQLA();
        WriteHist(db_, stn_,
                  QStringLiteral("ZAPISZMAGAR") + details(rw_) + QString::number(kDate0.daysTo(rw_.DATA)) +
                      QStringLiteral("\r\n") + e.text());
        db_.LastError = e.text();
        return false;
    }
}

// Always uses the PZ set-up. ROBR is changed only while InitMaga copies the record and is restored
// right after.
bool Tdmh::ZapiszMagaP() {
    try {
        const QString rokmc = YearMonth(stn_.DataDok);
        const DocSetup dok = InitDok(QStringLiteral("PZ"), st().plant.RejZakupu);
        const int savedRobr = rw_.ROBR;
        rw_.ROBR = dok.robr;
        const double book = FCenaEwid(rw_.ASORT, rw_.DATA);
        const MagaLine m = InitMaga(dok, rokmc, book);
        rw_.ROBR = savedRobr;
        if (!AddMaga(m)) return false;
        // vpartie is 0 for a non-warehouse direction, so such a purchase still goes to the stock
        // card.
        const int mode = vpartie(m.magazyn);
        if (!(st().BatchMode && mode == 2) && !AddKama(m)) return false;
        return UpdtOrAddRejZaSp(m);
    } catch (const fb::Error& e) {
        // The save has failed: its transaction ends here, and the failure goes to the history.
        db_.RlbSQLA();
        WriteHist(db_, stn_,
                  QStringLiteral("ZAPISZMAGAP") + details(rw_) + QString::number(kDate0.daysTo(rw_.DATA)) +
                      QStringLiteral("\r\n") + e.text());
        db_.LastError = e.text();
        return false;
    }
}

} // namespace wg
