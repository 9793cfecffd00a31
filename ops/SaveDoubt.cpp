// A save whose commit lost its answer: found by the WAZENIA key its insert drew, or not; a change of
// stored rows found by what it wrote.
#include "core/Literals.h"
#include "core/Notice.h"
#include "core/Records.h"
#include "db/Query.h"
#include "ops/Save.h"

namespace wg {

namespace {

const QString kNotSaved = QStringLiteral("Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania "
                                         "zapisu - ważenie nie zostało zapisane.");
const QString kUnknown = QStringLiteral(
    "Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania zapisu. Nie wiadomo jeszcze, czy "
    "ważenie zostało zapisane - zostanie to sprawdzone po przywróceniu połączenia.\r\nDo tego czasu "
    "stanowisko niczego nie zapisuje.");

const QString kUnknownNoKey = QStringLiteral(
    "Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania zapisu. Nie wiadomo, czy ważenie "
    "zostało zapisane - po przywróceniu połączenia sprawdź listę ważeń przed ponownym zapisem.");

const QString kChangeNotSaved = QStringLiteral(
    "Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania - nic nie zostało zapisane.");
const QString kChangeUnknown = QStringLiteral(
    "Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania. Nie wiadomo jeszcze, czy zapisano: "
    "%1 - zostanie to sprawdzone i podane po przywróceniu połączenia. Do tego czasu nie powtarzaj tej "
    "operacji.");

// What the operator entered for the weighing (not what the save drew: number, package, key).
bool sameWeighing(const TRekWaga& a, const TRekWaga& b) {
    return a.ASORT == b.ASORT && a.ILOSC == b.ILOSC && a.SZTUKI == b.SZTUKI && a.SKAD == b.SKAD &&
           a.DOKAD == b.DOKAD && a.PARTIA == b.PARTIA && a.PARTIA_WE == b.PARTIA_WE && a.KOD == b.KOD &&
           a.NR_ZAMOW == b.NR_ZAMOW && a.TARA_POJ == b.TARA_POJ && a.TARA_FOLIA == b.TARA_FOLIA &&
           a.EAN == b.EAN && a.EAN_POJ == b.EAN_POJ && a.NR_TATU == b.NR_TATU && a.DATA == b.DATA &&
           a.STANOWISKO == b.STANOWISKO && a.NR_TERM == b.NR_TERM;
}

QString describe(const TRekWaga& w) {
    QString s = QStringLiteral("Ważenie ") + w.ASORT + u' ' + FloatLit(w.ILOSC);
    if (!w.NUMFAK.isEmpty()) s += QStringLiteral(" (dok. ") + w.NUMFAK + u')';
    return s;
}

} // namespace

QString FailedSaveText(const SaveResult& r, const QString& what) {
    return r.inDoubt ? r.error : DbErrorText(what, r.error);
}

bool GuardSave(const std::function<bool()>& save, const QString& what) {
    try {
        return save();
    } catch (const fb::Error& e) {
        if (!e.isConnectionLost()) throw;
        // The server went away while the save was being prepared: nothing was sent.
        ShowNotice(DbErrorText(what, e.text()), kRed);
        return false;
    }
}

SaveRound ChangeInDoubt(Tdm& db, const QString& check, const fb::Params& params, const QString& what,
                        SaveResult& r) {
    const int res = db.resolveInDoubt({check, params, what, {}});
    if (res == 1) return SaveRound::Done;
    r.inDoubt = res < 0;
    r.error = res == 0 ? kChangeNotSaved : kChangeUnknown.arg(what);
    return SaveRound::Failed;
}

int SaveDoubt::afterCommit(Tdm& db, const TRekWaga& written, const TRekWaga& entered, const QString& number,
                           SaveResult& r) {
    Doubt d{written, entered, number, describe(written), std::make_shared<int>(-1)};
    int res = -1;
    if (written.KLUCZ > 0) {
        Tdm::InDoubt q{QStringLiteral("select klucz from wazenia where klucz=?"),
                       {written.KLUCZ},
                       d.what,
                       [outcome = d.outcome](bool landed) { *outcome = landed ? 1 : 0; }};
        res = db.resolveInDoubt(std::move(q));
    }
    if (res == 1) return 1;
    if (res == 0) {
        r.error = kNotSaved;
        return 0;
    }
    r.inDoubt = true;
    if (written.KLUCZ <= 0) {
        // No row of its own to look for (a stored row stamped instead): the lists tell.
        r.error = kUnknownNoKey;
        return -1;
    }
    d_ = std::move(d);
    r.error = kUnknown;
    return -1;
}

int SaveDoubt::outcome(Tdm& db) {
    if (!d_) return -1;
    if (*d_->outcome < 0) {
        // The query layer resolves what is in doubt as soon as it has attached again.
        db.ensureConnected();
        if (*d_->outcome < 0 && db.isConnected()) db.probe();
    }
    return *d_->outcome;
}

std::optional<bool> SaveDoubt::resolve(Tdm& db) {
    const int res = outcome(db);
    if (res < 0) return std::nullopt;
    d_.reset();
    return res == 1;
}

SaveResult SaveDoubt::guard(Tdm& db, TRekWaga& w, bool sameMeansDone,
                            const std::function<SaveResult()>& save) {
    SaveResult r;
    if (d_) {
        const int res = outcome(db);
        if (res < 0) {
            // Nothing is sent until it is known whether the earlier save landed.
            r.inDoubt = true;
            r.error = db.connectionLost() ? Tdm::lostText() : kUnknown;
            return r;
        }
        const Doubt d = std::move(*d_);
        d_.reset();
        if (res == 1 && sameMeansDone && sameWeighing(d.entered, w)) {
            // The operator saves again the weighing that did land: that save is the one reported.
            w.NUMFAK = d.written.NUMFAK;
            w.NR_PACZKI = d.written.NR_PACZKI;
            w.NR_ZAMOW = d.written.NR_ZAMOW;
            w.KLUCZ = d.written.KLUCZ;
            r.ok = true;
            r.klucz = d.written.KLUCZ;
            r.number = d.number;
        } else {
            r = save();
        }
        r.earlierLanded = res == 1;
        r.earlierWhat = d.what;
        return r;
    }
    return save();
}

StationOps::Round StationOps::commitInDoubt(const SaveOptions& o, SaveResult& r) {
    TRekWaga& w = rw();
    const int res = doubt_.afterCommit(db(), w, w, o.newDocument ? w.NUMFAK : QString(), r);
    if (res == 1) {
        if (o.afterInsert) r.klucz = w.KLUCZ;
        return Round::Done;
    }
    r.klucz = 0;
    if (o.newDocument) {
        // The number and package belong to the transaction that did not land (or may not have).
        w.NUMFAK.clear();
        w.NR_PACZKI = 0;
        r.number.clear();
    }
    return Round::Failed;
}

} // namespace wg
