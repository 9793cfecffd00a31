/*
 * Reads and writes the label parameter tables WR_MSCPART, WR_MSC and GRUPYAS. Each save normalises
 * its input, checks it against column lengths read from the Firebird catalogue and against the
 * other tables, and only then opens a transaction. refused() reports a rejection without touching
 * the database, while done() turns the EndSQLA result into a SaveResult carrying db.LastError on
 * failure. Saves report the key they wrote in last.asort.
 */
#include "labels/LabelParams.h"

#include "core/Literals.h"
#include "db/Query.h"

#include <tuple>

namespace wg::labels {

namespace {

SaveResult refused(const QString& message) {
    SaveResult r;
    r.message = message;
    return r;
}

SaveResult done(bool ok, Tdm& db, const QString& what) {
    SaveResult r;
    r.ok = ok;
    if (!ok) r.message = what + QStringLiteral(": ") + db.LastError;
    return r;
}

// Empty when every value fits its column; else the message naming the first that does not.
QString tooLong(const QHash<QString, int>& lengths,
                const QList<std::tuple<QString, QString, QString>>& fields) {
    // A column absent from lengths gives -1 and is never refused.
    for (const auto& [column, caption, value] : fields) {
        const int n = lengths.value(column, -1);
        if (n >= 0 && value.size() > n)
            return QStringLiteral("Pole \"%1\" jest za długie (najwięcej znaków: %2)").arg(caption).arg(n);
    }
    return {};
}

bool placeExists(Tdm& db, const QString& kod) {
    return db.Jest(QStringLiteral("select kod from wr_msc where kod=?"), {kod});
}

} // namespace

// Reads RDB$CHARACTER_LENGTH of each column from the catalogue; names are trimmed because the
// catalogue pads them, and the table name is upper-cased to match how unquoted names are stored.
// Columns with a null length are left out, so callers skip their check.
QHash<QString, int> columnLengths(Tdm& db, const QString& table) {
    QHash<QString, int> out;
    DataSet ds = db.Open(QStringLiteral("select trim(r.rdb$field_name) as col, f.rdb$character_length as n "
                                        "from rdb$relation_fields r join rdb$fields f on "
                                        "f.rdb$field_name=r.rdb$field_source where r.rdb$relation_name=?"),
                         {table.toUpper()});
    for (; !ds.eof(); ds.next())
        if (!ds.isNull(QStringLiteral("N")))
            out.insert(ds.str(QStringLiteral("COL")), static_cast<int>(ds.integer(QStringLiteral("N"))));
    return out;
}

// ---- batch origin

QList<Origin> readOrigins(Tdm& db) {
    QList<Origin> out;
    DataSet ds = db.Open(QStringLiteral("select * from wr_mscpart order by partia"));
    for (; !ds.eof(); ds.next())
        out << Origin{ds.str(QStringLiteral("PARTIA")), ds.str(QStringLiteral("MUR")),
                      ds.str(QStringLiteral("MHO")), ds.str(QStringLiteral("MUB")),
                      ds.str(QStringLiteral("MPO"))};
    return out;
}

SaveResult saveOrigin(Tdm& db, const Origin& in, bool isNew) {
    // The batch number keeps its case; place codes are upper-cased as savePlace stores them.
    // Example: mur " ab " becomes "AB" and must then exist in WR_MSC.
    Origin o{in.partia.trimmed(), in.mur.trimmed().toUpper(), in.mho.trimmed().toUpper(),
             in.mub.trimmed().toUpper(), in.mpo.trimmed().toUpper()};
    // The message depends on isNew: a new record lacks its number, an edit has no batch selected.
    if (o.partia.isEmpty()) return refused(isNew ? kNoBatch : QStringLiteral("Nie wybrano partii"));
    const QStringList places = {o.mur, o.mho, o.mub, o.mpo};
    if ((o.mur + o.mho + o.mub + o.mpo).isEmpty()) return refused(kNoPlace);
    const QString message =
        tooLong(columnLengths(db, QStringLiteral("WR_MSCPART")),
                {{QStringLiteral("PARTIA"), QStringLiteral("Partia"), o.partia},
                 {QStringLiteral("MUR"), QStringLiteral("Miejsce urodzenia"), o.mur},
                 {QStringLiteral("MHO"), QStringLiteral("Miejsce hodowli"), o.mho},
                 {QStringLiteral("MUB"), QStringLiteral("Miejsce uboju"), o.mub},
                 {QStringLiteral("MPO"), QStringLiteral("Miejsce podzielenia"), o.mpo}});
    if (!message.isEmpty()) return refused(message);
    // Runs after the length check and before the transaction; any unknown non-empty code refuses
    // the whole save, and empty codes are allowed as long as one place is filled.
    for (const QString& p : places)
        if (!p.isEmpty() && !placeExists(db, p))
            return refused(QStringLiteral("Brak kodu miejsca \"%1\" w kodach miejsc").arg(p));
    db.StartSQLA();
    db.RunSQLA(QStringLiteral("update or insert into wr_mscpart (partia,mur,mho,mub,mpo) values(") +
               Q(o.partia) + u',' + Q(o.mur) + u',' + Q(o.mho) + u',' + Q(o.mub) + u',' + Q(o.mpo) + u')');
    SaveResult r = done(db.EndSQLA(true), db, QStringLiteral("Nie zapisano pochodzenia partii"));
    r.last.asort = o.partia;
    return r;
}

// No row count is checked, so deleting an absent batch reports ok when the commit succeeds.
SaveResult deleteOrigin(Tdm& db, const QString& partia) {
    db.StartSQLA();
    db.RunSQLA(QStringLiteral("delete from wr_mscpart where partia=") + Q(partia));
    return done(db.EndSQLA(true), db, QStringLiteral("Nie usunięto pochodzenia partii"));
}

// ---- shelf life and storage

QList<GroupShelf> readGroupShelves(Tdm& db) {
    QList<GroupShelf> out;
    DataSet ds = db.Open(QStringLiteral("select grupa,nazwa,termp,tempp from grupyas order by grupa"));
    for (; !ds.eof(); ds.next())
        out << GroupShelf{ds.str(QStringLiteral("GRUPA")), ds.str(QStringLiteral("NAZWA")),
                          static_cast<int>(ds.integer(QStringLiteral("TERMP"), 0)),
                          ds.str(QStringLiteral("TEMPP"))};
    return out;
}

// Blank termp means 0 days; otherwise toInt must read the whole trimmed text, so "14" passes while
// "14 dni" or "-3" is refused. tempp is stored untrimmed.
SaveResult saveGroupShelf(Tdm& db, const QString& grupa, const QString& termp, const QString& tempp) {
    bool number = true;
    const int days = termp.trimmed().isEmpty() ? 0 : termp.trimmed().toInt(&number);
    if (!number || days < 0)
        return refused(QStringLiteral("Termin przechowania musi być nieujemną liczbą dni"));
    const QString message = tooLong(columnLengths(db, QStringLiteral("GRUPYAS")),
                                     {{QStringLiteral("TEMPP"), QStringLiteral("Temperatura przechowania"), tempp}});
    if (!message.isEmpty()) return refused(message);
    db.StartSQLA();
    // Update only: 0 rows means the group is not in GRUPYAS, so the transaction is rolled back and
    // nothing is inserted.
    const int rows = db.RunCount(QStringLiteral("update grupyas set termp=") + IntLit(days) + u',' +
                                 QStringLiteral("tempp=") + Q(tempp) + QStringLiteral(" where grupa=") +
                                 Q(grupa));
    if (rows == 0) {
        db.RlbSQLA();
        return refused(QStringLiteral("Brak grupy asortymentów \"%1\"").arg(grupa));
    }
    SaveResult r = done(db.EndSQLA(true), db, QStringLiteral("Nie zapisano terminu i temperatury grupy"));
    r.last.asort = grupa;
    return r;
}

// ---- place codes

QList<Place> readPlaces(Tdm& db) {
    QList<Place> out;
    DataSet ds = db.Open(QStringLiteral("select * from wr_msc order by kod"));
    for (; !ds.eof(); ds.next())
        out << Place{ds.str(QStringLiteral("KOD")), ds.str(QStringLiteral("NAZWA"))};
    return out;
}

QStringList placeEntries(Tdm& db) {
    QStringList out;
    // No order by, unlike readPlaces, so entries come in the order the database returns them.
    DataSet ds = db.Open(QStringLiteral("select * from wr_msc"));
    for (; !ds.eof(); ds.next())
        out << ds.str(QStringLiteral("KOD")) + QStringLiteral("  ") + ds.str(QStringLiteral("NAZWA"));
    return out;
}

SaveResult savePlace(Tdm& db, const Place& in) {
    // Code trimmed and upper-cased, name only trimmed, before the length check.
    const Place p{in.kod.trimmed().toUpper(), in.nazwa.trimmed()};
    if (p.kod.isEmpty()) return refused(QStringLiteral("Brak kodu miejsca"));
    const QString message = tooLong(columnLengths(db, QStringLiteral("WR_MSC")),
                                    {{QStringLiteral("KOD"), QStringLiteral("Kod"), p.kod},
                                     {QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), p.nazwa}});
    if (!message.isEmpty()) return refused(message);
    db.StartSQLA();
    db.RunSQLA(QStringLiteral("update or insert into wr_msc (kod,nazwa) values(") + Q(p.kod) + u',' +
               Q(p.nazwa) + u')');
    SaveResult r = done(db.EndSQLA(true), db, QStringLiteral("Nie zapisano kodu miejsca"));
    r.last.asort = p.kod;
    return r;
}

SaveResult deletePlace(Tdm& db, const QString& kod) {
    // Finds the first batch, by number, whose origin names the code in any of the four place
    // columns; kod is compared as passed, without savePlace's trimming and upper-casing.
    const DataSet used =
        db.Open(QStringLiteral("select first 1 partia from wr_mscpart where mur=? or mho=? or mub=? or mpo=? "
                               "order by partia"),
                {kod, kod, kod, kod});
    if (!used.isEmpty())
        return refused(QStringLiteral("Kod miejsca \"%1\" jest używany w pochodzeniu partii %2: nie usunięto")
                           .arg(kod, used.str(QStringLiteral("PARTIA"))));
    db.StartSQLA();
    db.RunSQLA(QStringLiteral("delete from wr_msc where kod=") + Q(kod));
    return done(db.EndSQLA(true), db, QStringLiteral("Nie usunięto kodu miejsca"));
}

} // namespace wg::labels
