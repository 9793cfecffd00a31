/*
 * Builds, loads and stores a station's weighing record. Free functions reset or fill a TRekWaga
 * and format grid values. A Tdmu ties one connection, one station context and one record together,
 * and holds a Tdmh on the same three for the warehouse part. A save is made of steps that run in
 * the caller's transaction: UstalTypy sets the document kind, then come ZapisWazenia,
 * ZapiszWykazR, ZapiszMaga and PiszDysp. The turnover-list cache of each Tdmu is emptied whenever
 * UsunZWykazuR in any Tdmu of the process has run since that Tdmu last checked.
 */
#include "ops/Weighing.h"

#include "core/Literals.h"
#include "core/Log.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/StationContext.h"
#include "db/Query.h"
#include "warehouse/Movement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <atomic>

namespace wg {

// ------------------------------------------------------------------ record

void InitRW(TRekWaga& rw, const QDate& date, const StationContext& stn) {
    // The whole record is reset first, so fields not set below keep their defaults. The due date
    // is the document date plus 10 days, for example 1 March gives 11 March.
    rw = TRekWaga{};
    rw.DATA = date;
    rw.DATA_OBTE = QDate(); // date 0
    rw.TERMIN_P = date.addDays(10);
    rw.MAGAZYN = stn.par.MMAGAZYN;
    rw.OPERATOR = st().DbUser;
    rw.STANOWISKO = stn.Stnwsk;
    rw.NR_TERM = 0;
    rw.TYPM = 1;
}

void InitDRW(TRekWaga& rw, const DataSet& q) {
    auto s = [&](const char* f) { return q.str(QString::fromLatin1(f)); };
    auto i = [&](const char* f) { return static_cast<int>(q.integer(QString::fromLatin1(f), 0)); };
    auto n = [&](const char* f) { return q.number(QString::fromLatin1(f), 0); };
    auto d = [&](const char* f) { return q.date(QString::fromLatin1(f)); };
    // KLUCZ, PARTIA_WE and DATA_PART are only set when the row has those columns. InitDRW does not
    // reset the record, so otherwise they keep their earlier values.
    if (q.hasField(QStringLiteral("KLUCZ"))) rw.KLUCZ = q.integer(QStringLiteral("KLUCZ"), 0);
    rw.ASORT = s("ASORT");
    rw.CENA = n("CENA");
    rw.CZAS = q.stamp(QStringLiteral("CZAS"));
    rw.DATA = d("DATA");
    rw.DATA_OBTE = d("DATA_OBTE");
    rw.DOKAD = s("DOKAD");
    rw.EAN = s("EAN");
    rw.EAN_POJ = s("EAN_POJ");
    rw.EAN_POJ2 = s("EAN_POJ2");
    rw.ILOSC = n("ILOSC");
    rw.KOD = i("KOD");
    rw.KOD_POJ = s("KOD_OP");
    rw.KOD_POJ = s("KOD_POJ");
    rw.MAGAZYN = s("MAGAZYN");
    rw.NR_PACZKI = i("NR_PACZKI");
    rw.NR_PACZKI_RW = i("NR_PACZKI_RW");
    rw.NR_RW = s("NR_RW");
    rw.NR_TATU = s("NR_TATU");
    rw.NR_TERM = i("NR_TERM");
    rw.NR_ZAMOW = s("NR_ZAMOW");
    rw.NR_ZLEC = s("NR_ZLEC");
    rw.NUMFAK = s("NUMFAK");
    rw.PARTIA = s("PARTIA");
    rw.ROBR = i("ROBR");
    rw.SKAD = s("SKAD");
    rw.STATUS = i("STATUS");
    rw.STANOWISKO = s("STANOWISKO");
    rw.SZTUKI = i("SZTUKI");
    rw.TARA_FOLIA = n("TARA_FOLIA");
    rw.TARA_POJ = n("TARA_POJ");
    rw.TERMIN_P = d("TERMIN_P");
    rw.TRASA = i("TRASA");
    rw.TYPM = i("TYPM");
    rw.UPUST = n("UPUST");
    rw.OPERATOR = s("OPERATOR");
    // KIERUNEK starts as the destination; UstalTypy may later set it to the source.
    rw.KIERUNEK = rw.DOKAD;
    if (q.hasField(QStringLiteral("PARTIA_WE"))) rw.PARTIA_WE = s("PARTIA_WE");
    if (q.hasField(QStringLiteral("DATA_PART"))) rw.DATA_PART = d("DATA_PART");
}

QDate DataPartii(const QString& partia, const QDate& docDate) {
    static const QRegularExpression lead(QStringLiteral("^-?\\d+"));
    const QRegularExpressionMatch m = lead.match(partia.left(3));
    // Only a sign and digits at the very start of the first three characters count. "045A" gives
    // 45, "-5X" gives -5, and "AB1" gives 0.
    const int n = m.hasMatch() ? m.captured(0).toInt() : 0;
    // A count of 45 in a year gives 15 February, 0 gives 1 January, and -5 gives 27 December of
    // the year before.
    return QDate(docDate.year(), 1, 1).addDays(n);
}

QString UsunSpacje(const QString& text) {
    // Only runs of two or more spaces are matched; tabs and single spaces stay. "a   b" becomes "a
    // b".
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

QString GetWaga(const StationContext& stn, double x) {
    // At least one decimal is shown. With NRND 0, 2.5 gives "2.5"; with NRND 3 it gives "2.500".
    return QString::number(x, 'f', qMax(1, stn.par.NRND));
}
QString GetWaga3(double x) {
    return QString::number(x, 'f', 3);
}
QString GetCena(double x) {
    return QString::number(x, 'f', 2);
}
QString GetSztM(double ilosc, int czyKg) {
    // Pieces are shown, rounded to whole units, only when czyKg is 0; GetWagaM shows weight only
    // when czyKg is 1. Any other value leaves both empty.
    return czyKg == 0 ? QString::number(ilosc, 'f', 0) : QString();
}
QString GetWagaM(const StationContext& stn, double x, int czyKg) {
    return czyKg == 1 ? GetWaga(stn, x) : QString();
}

bool WeightField(const QString& fieldName) {
    const QString f = fieldName.toUpper();
    // The match is a substring anywhere in the name, so "SUMA_KG" and "IL_NETTO" both qualify.
    return f.contains(QLatin1String("KG")) || f.contains(QLatin1String("IL_")) ||
           f.contains(QLatin1String("ILOSC"));
}

// ------------------------------------------------------------------ Tdmu

Tdmu::Tdmu(Tdm& db, StationContext& stn) : Tdmu(db, stn, stn.RekWaga) {}
// The Tdmh shares this object's connection, station and record, so its writes see the record as
// this object leaves it.
Tdmu::Tdmu(Tdm& db, StationContext& stn, TRekWaga& rw)
    : db_(db), stn_(stn), rw_(rw), h_(std::make_unique<Tdmh>(db, stn, rw)) {}
Tdmu::~Tdmu() = default;

bool Tdmu::InitQRW(qint64 klucz) {
    const DataSet q = db_.Open(QStringLiteral("select * from WAZENIA where klucz=?"), {klucz});
    // When no row exists the record stays untouched.
    if (q.isEmpty()) return false;
    InitDRW(rw_, q);
    return true;
}

QString Tdmu::DajTypM(const QString& code) {
    return db_
        .ReadString(QStringLiteral("WSK"),
                    QStringLiteral("select wsk from kierunki where kierunek=") + Q(code))
        .trimmed();
}

void Tdmu::UstalTypy(TRekWaga& r) {
    r.RDOK.clear();
    r.WSK_SKAD = DajTypM(r.SKAD);
    r.WSK_DOKAD = DajTypM(r.DOKAD);
    r.TYPM = 1;
    r.PRZESUN = false;
    // With one side marked "M", the weighing is an issue (RW, ROBR 2, the source as warehouse) or
    // a receipt (ROBR 1, the destination as warehouse). A receipt is PZ only when its source is
    // the plant's purchase direction, otherwise PW.
    const bool mSkad = r.WSK_SKAD == QLatin1String("M"), mDokad = r.WSK_DOKAD == QLatin1String("M");
    if (mSkad && !mDokad) {
        r.ROBR = 2;
        r.MAGAZYN = r.SKAD;
        r.KIERUNEK = r.DOKAD;
        r.RDOK = QStringLiteral("RW");
    } else if (!mSkad && mDokad) {
        r.ROBR = 1;
        r.MAGAZYN = r.DOKAD;
        r.KIERUNEK = r.SKAD;
        r.RDOK = r.KIERUNEK == st().plant.KierZakupu ? QStringLiteral("PZ") : QStringLiteral("PW");
    } else if (r.WSK_SKAD == r.WSK_DOKAD) {
        r.PRZESUN = true;
        r.ROBR = 2;
        r.MAGAZYN = r.SKAD;
        r.KIERUNEK = r.DOKAD;
        if (r.WSK_SKAD == QLatin1String("K")) {
            r.RDOK = QStringLiteral("PRW");
            r.TYPM = 0;
        } else {
            r.RDOK = QStringLiteral("MM");
        }
    }
}

bool Tdmu::ZapisWazenia() {
    // The key the row gets is known before the commit is sent: a commit whose answer is lost is
    // resolved by looking the row up (SaveDoubt.cpp).
    rw_.KLUCZ = db_.RunSQLKey(insertWazenia() + QStringLiteral(" returning klucz"), wazeniaValues());
    // RunSQLKey gives a negative value when it fails, so any key of zero or more counts as saved.
    return rw_.KLUCZ >= 0;
}

bool Tdmu::ZapisWazenia(qint64& klucz) {
    klucz = 0;
    const std::optional<DataSet> ds =
        db_.OpenWrite(insertWazenia() + QStringLiteral(" returning klucz"), wazeniaValues());
    // Failure is either no result at all or a result without a row. A returned key of 0 also
    // counts as failure below.
    if (!ds || ds->isEmpty()) return false;
    klucz = ds->integer(QStringLiteral("KLUCZ"));
    rw_.KLUCZ = klucz;
    return klucz != 0;
}

QString Tdmu::insertWazenia() {
    static const QString sql = QStringLiteral(
        "insert into wazenia (partia_we,data,kod,trasa,numfak,robr,skad,dokad,nr_paczki,nr_zlec,"
        "magazyn,nr_zamow,ean,nr_tatu,ean_poj,ean_poj2,asort,sztuki,ilosc,status,kod_op,stanowisko,"
        "nr_term,operator,czas,kod_poj,tara_folia,tara_poj,cena,upust,termin_p,typM,data_part,partia,"
        "data_obte,klasae,idw)values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,3,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?)");
    return sql;
}

fb::Params Tdmu::wazeniaValues() {
    TRekWaga& r = rw_;
    // Building the values changes the record: DATA_PART is worked out from the batch and the
    // station's document date, not from the record's DATA.
    r.DATA_PART = DataPartii(r.PARTIA, stn_.DataDok);
    // The values must follow the column order of insertWazenia. CZAS is the time the values are
    // built, not the record's CZAS.
    return {QV(r.PARTIA_WE),  DV(r.DATA),      r.KOD,          r.TRASA,
            QV(r.NUMFAK),     r.ROBR,          QV(r.SKAD),     QV(r.DOKAD),
            r.NR_PACZKI,      QV(r.NR_ZLEC),   QV(r.MAGAZYN),  QV(r.NR_ZAMOW),
            QV(r.EAN),        QV(r.NR_TATU),   QV(r.EAN_POJ),  QV(r.EAN_POJ2),
            QV(r.ASORT),      r.SZTUKI,        r.ILOSC,        QV(r.KOD_POJ),
            QV(r.STANOWISKO), r.NR_TERM,       QV(r.OPERATOR), SV(QDateTime::currentDateTime()),
            QV(r.KOD_POJ),    r.TARA_FOLIA,    r.TARA_POJ,     r.CENA,
            r.UPUST,          DV(r.TERMIN_P),  r.TYPM,         DV(r.DATA_PART),
            QV(r.PARTIA),     DV(r.DATA_OBTE), QV(r.KLASAE),   r.IDW};
}

namespace {
// Counts the removals of combinations in the process: a list that saw fewer forgets its cache.
std::atomic<quint64> g_fazyRemovals{0};
} // namespace

bool Tdmu::ZapiszWykazR() {
    const TRekWaga& r = rw_;
    const fb::Params key{QV(r.STANOWISKO), r.NR_TERM, QV(r.SKAD), QV(r.DOKAD), QV(r.ASORT)};
    const QString known =
        QStringList{r.STANOWISKO, QString::number(r.NR_TERM), r.SKAD, r.DOKAD, r.ASORT}.join(QChar(0x1f));
    // When any removal has run anywhere in the process since the last check, every combination
    // cached here is dropped.
    if (const quint64 removals = g_fazyRemovals.load(); removals != fazyGeneration_) {
        fazyKnown_.clear();
        fazyGeneration_ = removals;
    }
    if (fazyKnown_.contains(known)) return true;
    if (db_.Jest(QStringLiteral("select id from asort_fazy where STANOWISKO=? and nr_term=? and SKAD=? and "
                                "DOKAD=? and ASORT=?"),
                 key)) {
        fazyKnown_.insert(known);
        return true;
    }
    // A failed transaction makes any further statement pointless, so the insert is not tried.
    if (db_.transactionFailed()) return false;
    // Another connection with the same station key may be adding the same combination right now:
    // the table's unique key lets one row in, and the other insert finds it there.
    const std::optional<DataSet> done = db_.OpenWriteKeeping(
        QStringLiteral("insert into asort_fazy (SKAD,DOKAD,ASORT,OPERATOR,STANOWISKO,PARTIA_WE,NR_TERM) "
                       "values(?,?,?,?,?,?,?)"),
        {QV(r.SKAD), QV(r.DOKAD), QV(r.ASORT), QV(st().DbUser), QV(r.STANOWISKO), QV(r.PARTIA_WE), r.NR_TERM},
        [](const fb::Error& e) { return e.isUniqueViolation(); });
    // A failed insert still counts as stored unless the transaction has failed as well; the
    // predicate passed above picks out unique-key violations.
    if (!done && db_.transactionFailed()) return false;
    fazyKnown_.insert(known);
    return true;
}

bool Tdmu::UsunZWykazuR(const QString& skad, const QString& dokad, const QString& asort) {
    const bool ok = db_.RunSQL(
        QStringLiteral(
            "delete from asort_fazy  where stanowisko=? and nr_term=? and skad=? and dokad=? and asort=?"),
        {QV(stn_.Stnwsk), stn_.TypStnwsk, QV(skad), QV(dokad), QV(asort)});
    // Counted even when the statement failed: a cache that forgets too much only asks again.
    ++g_fazyRemovals;
    return ok;
}

bool Tdmu::ZapiszMaga() {
    // Only PZ uses the purchase path; every other kind, an empty one included, goes to ZapisMagaR.
    return rw_.RDOK == QLatin1String("PZ") ? h_->ZapiszMagaP() : h_->ZapiszMagaR();
}

bool Tdmu::PiszDysp(int wsk) {
    const TRekWaga& r = rw_;
    // The procedure's arguments are, in order: order number, warehouse, assortment, date, customer
    // code and wsk.
    return db_.RunSQL(QStringLiteral("execute procedure PBL_PISZ_DY_ZAM ") + QC(r.NR_ZAMOW) + QC(r.MAGAZYN) +
                      QC(r.ASORT) + DC(r.DATA) + IntLitC(r.KOD) + IntLit(wsk));
}

} // namespace wg
