// Seed rows of the refresh: countries, the first station parameter rows, and the migration of the
// old wide station parameter table to one row per parameter.
#include "ops/Refresh.h"

#include "core/State.h"
#include "db/Params.h"

namespace wg {

namespace {
// A code and a name for each row that seedCountries inserts into an empty WR_MSC.
struct Country {
    const char* kod;
    const char* nazwa;
};
const Country kCountries[] = {{"AT", "Austria"},
                              {"BE", "Belgia"},
                              {"BG", "Bułgaria"},
                              {"CZ", "Republika Czeska"},
                              {"CY", "Cypr"},
                              {"DK", "Dania"},
                              {"EE", "Estonia"},
                              {"FI", "Finlandia"},
                              {"FR", "Francja"},
                              {"DE", "Niemcy"},
                              {"EL", "Grecja"},
                              {"HU", "Węgry"},
                              {"IE", "Irlandia"},
                              {"IT", "Włochy"},
                              {"LV", "Łotwa"},
                              {"LT", "Litwa"},
                              {"LU", "Luksemburg"},
                              {"MT", "Malta"},
                              {"NL", "Holandia"},
                              {"PL", "Polska"},
                              {"PT", "Portugalia"},
                              {"RO", "Rumunia"},
                              {"SI", "Słowenia"},
                              {"SK", "Słowacja"},
                              {"ES", "Hiszpania"},
                              {"SE", "Szwecja"},
                              {"UK", "Zjednoczone Królestwo"}};

// Builds a quoted SQL literal. A single quote inside is replaced by a double quote rather than
// doubled, so O'Brien becomes 'O"Brien'.
QString q(const QString& s) {
    return '\'' + QString(s).replace('\'', '"') + '\'';
}

// Keys of the station parameters in the order the migration writes them, with their type.
struct Key {
    // The parameter name written to the pole column; also the wide table's column read for it,
    // except for SHNLE_S20.
    const char* pole;
    // In migrateParams: 'S' fills pstring, 'F' fills pfloat, 'B' fills pblob, and every other type
    // ('I', 'L') fills pinteger.
    char tp;
};
const Key kKeys[] = {{"ASORCWP", 'S'},
                     {"ASORCWT", 'S'},
                     {"ASORPLT", 'S'},
                     {"BPARITY", 'S'},
                     {"BSTOP", 'I'},
                     {"BDANE", 'I'},
                     {"BEZWAGI", 'L'},
                     {"CENAEWID", 'S'},
                     {"CKODPALETY", 'S'},
                     {"CKODYPOJEM", 'B'},
                     {"COMWAGA", 'S'},
                     {"COMWAGABD", 'S'},
                     {"DRETYAUTO", 'L'},
                     {"FONTSIZEETY", 'I'},
                     {"MC1POJEM", 'F'},
                     {"MDOKAD", 'S'},
                     {"MKRTSZUKPOCZ", 'L'},
                     {"MMAGAZYN", 'S'},
                     {"MSKAD", 'S'},
                     {"MTARA", 'F'},
                     {"MWDPOJEM", 'I'},
                     {"NBROUND", 'I'},
                     {"NOCHECKW", 'L'},
                     {"NRND", 'I'},
                     {"PRDRUK", 'S'},
                     {"PRINTERETY", 'S'},
                     {"PROTOK_WAGI", 'I'},
                     {"SHNLE_S20", 'L'},
                     {"SPRSTBLN", 'L'},
                     {"SPRSTBLNSNHL", 'L'},
                     {"WAGACONTREPEAT", 'I'},
                     {"WAGAINTERVAL", 'I'},
                     {"WAGAREADTIMEOUT", 'I'},
                     {"WAGAREPEAT", 'I'},
                     {"WAGATAROWANIEAUTO", 'L'},
                     {"WAGAZEROWANIEAUTO", 'L'},
                     {"ZAPISHIST", 'L'},
                     {"ZMIANAWIERSZA", 'L'}};
} // namespace

void Refresh::seedCountries() {
    if (!schema_.JestTabela(QStringLiteral("WR_MSC"))) return;
    bool empty = true;
    // A failing emptiness query counts as empty, so in a dry run the rows are planned for a table
    // that exists only in the plan.
    if (!schema_.dryRun() || schema_.JestTabela(QStringLiteral("WR_MSC"))) {
        try {
            empty = q_.EmptyTable(QStringLiteral("WR_MSC"));
        } catch (const fb::Error&) {
            empty = true; // planned in a dry run, not yet in the database
        }
    }
    if (!empty) return;
    QStringList rows;
    for (const Country& c : kCountries)
        rows << QStringLiteral("insert into wr_msc (kod,nazwa) values(") + q(QString::fromLatin1(c.kod)) +
                    ',' + q(QString::fromUtf8(c.nazwa).leftJustified(21, ' ')) + ')';
    schema_.RunScr(rows, QStringLiteral("WR_MSC"));
}

void Refresh::initParams() {
    // The station defaults (the working values of a station without parameters).
    schema_.DopiszTrigger(QStringLiteral("T_WR_PARAMS"));
    grant(QStringLiteral("WR_PARAMS"));
    int rows = 0;
    // In a dry run the count stays 0, so all six station rows are planned.
    if (!schema_.dryRun()) {
        try {
            rows = q_.ReadInteger(QStringLiteral("ile"),
                                  QStringLiteral("select count(*) as ile from wr_params"), 0);
        } catch (const fb::Error&) {
            // When the count cannot be read, nothing is seeded and no problem is reported.
            return;
        }
    }
    // Six or more rows of any key mean the table is already seeded.
    if (rows >= 6) return;
    QStringList statements;
    // Stations SW1 to SW6 are seeded, skipping keys that already exist. The third value is
    // PROTOK_WAGI: 7 for n = 3 and 2 for the others, so SW3 gets 'SW3',0,7,...
    for (int n = 1; n <= 6; ++n) {
        const QString key = QStringLiteral("SW") + QString::number(n);
        if (!schema_.dryRun() &&
            q_.Jest(QStringLiteral("select stnwsk from wr_params where stnwsk=?"), {key}))
            continue;
        statements
            << QStringLiteral(
                   "insert into wr_params (STNWSK,TYP,PROTOK_WAGI,BPARITY,BSTOP,BDANE,COMWAGABD,COMWAGA,"
                   "CKODPALETY,CKODYPOJEM,WAGAREADTIMEOUT,WAGAREPEAT,WAGAINTERVAL,WAGACONTREPEAT,CENAEWID,"
                   "PRDRUK,PRINTERETY,FONTSIZEETY,MSKAD,MDOKAD,MMAGAZYN,WAGAZEROWANIEAUTO,WAGATAROWANIEAUTO,"
                   "ZMIANAWIERSZA,ZAPISHIST,BEZWAGI,MKRTSZUKPOCZ,DRETYAUTO,MWDPOJEM,NBROUND,NRND) values (") +
                   q(key) + QStringLiteral(",0,") + QString::number(n == 3 ? 7 : 2) +
                   QStringLiteral(",'N',1,8,'9600','1','','',25,20,500,5,'CENA_1','','',0,'','','',0,0,1,1,1,"
                                  "1,0,0,2,1)");
    }
    // Gives every row without a description an empty one, including rows from before this run.
    statements << QStringLiteral("UPDATE WR_PARAMS SET OPIS='' WHERE OPIS IS NULL");
    schema_.RunScr(statements, QStringLiteral("InitParams"));
    // In a dry run the plant-wide copies are skipped, because the station rows they read were only
    // planned.
    if (schema_.dryRun()) return;
    // Plant-wide values that the store lacks come from the first station row that has them.
    const QStringList keys = {QStringLiteral("CENAEWID"),   QStringLiteral("CKODPALETY"),
                              QStringLiteral("CKODYPOJEM"), QStringLiteral("ASORPLT"),
                              QStringLiteral("ASORCWP"),    QStringLiteral("ASORCWT")};
    try {
        // For each key missing from PARAMETRY section WRB, the first non-null, non-empty station
        // value is stored. The cast to varchar(2000) reads numeric columns as text.
        for (const QString& k : keys) {
            if (q_.Jest(QStringLiteral("select nazwa from parametry where sekcja='WRB' and nazwa=?"), {k}))
                continue;
            const DataSet ds = q_.Open(QStringLiteral("select first 1 cast(") + k +
                                       QStringLiteral(" as varchar(2000)) as v from wr_params where ") + k +
                                       QStringLiteral(" is not null and ") + k + QStringLiteral(" <> ''"));
            if (!ds.isEmpty()) WriteParS(k, ds.str(QStringLiteral("V")));
        }
        // Copied only when no WRB row has this name. The first station with a non-zero value
        // decides: the stored flag is true only when that value is 1.
        if (!q_.Jest(
                QStringLiteral("select nazwa from parametry where sekcja='WRB' and nazwa='MKRTSZUKPOCZ'"))) {
            const DataSet ds =
                q_.Open(QStringLiteral("select first 1 mkrtszukpocz from wr_params where mkrtszukpocz <> 0"));
            if (!ds.isEmpty())
                WriteParI(QStringLiteral("mKrtSzukPocz"), ds.integer(QStringLiteral("MKRTSZUKPOCZ")) == 1);
        }
    } catch (const fb::Error& e) {
        problem(QStringLiteral("InitParams: ") + e.text());
    }
}

void Refresh::migrateParams() {
    // migrateParams runs only right after WR_PARAMS4 was created, so each old table is migrated
    // once.
    if (schema_.dryRun()) return; // a table made in this run holds no rows yet
    DataSet rows;
    try {
        rows = q_.Open(QStringLiteral("select * from wr_params"));
    } catch (const fb::Error& e) {
        problem(QStringLiteral("Migracja parametrów stanowisk: ") + e.text());
        return;
    }
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString old = rows.str(QStringLiteral("STNWSK"));
        // The new station key is the old key's third and fourth characters, trimmed and
        // zero-padded to two: "SW1" becomes "SW01", while "SW12" stays "SW12".
        const QString station = QStringLiteral("SW") + old.mid(2, 2).trimmed().rightJustified(2, '0');
        const int typ = static_cast<int>(rows.integer(QStringLiteral("TYP")));
        // Each station's writes form one batch. A failing batch is reported with LastError, and
        // the loop goes on with the next station.
        q_.StartSQLA();
        const QString prefix =
            QStringLiteral("update or insert into wr_params4 (stnwsk,typ,pole,tp,pinteger,pfloat,"
                           "pstring,pblob) values (?,?,?,?,?,?,?,?)");
        for (const Key& k : kKeys) {
            const QString pole = QString::fromLatin1(k.pole);
            // For the key SHNLE_S20 the value is read from column SNHLE_S20, while the key keeps
            // its own spelling.
            const QString column = pole == QLatin1String("SHNLE_S20") ? QStringLiteral("SNHLE_S20") : pole;
            // A column absent from the old table yields a null value, which becomes 0, 0.0 or an
            // empty string.
            const QVariant v = rows.hasField(column) ? rows.value(column) : QVariant();
            // The slots not used by the type keep 0, 0.0 and empty strings, so every row has all
            // value columns filled.
            QVariant i = 0, f = 0.0, s = QString(), b = QString();
            switch (k.tp) {
            case 'S':
                s = v.toString().replace('\'', '"');
                break;
            case 'F':
                f = v.toDouble();
                break;
            case 'B':
                b = v.toString();
                break;
            default:
                i = v.toInt();
                break;
            }
            // "update or insert" makes a repeated migration overwrite the earlier rows instead of
            // failing.
            q_.RunSQL(prefix, {station, typ, pole, QString(QChar::fromLatin1(k.tp)), i, f, s, b});
        }
        // The station's description is stored as its own entry, STNWSKOPIS with type -1.
        q_.RunSQL(prefix, {station, -1, QStringLiteral("STNWSKOPIS"), QStringLiteral("S"), 0, 0.0,
                           rows.str(QStringLiteral("OPIS")).replace('\'', '"'), QString()});
        if (!q_.EndSQLA(true))
            problem(QStringLiteral("Migracja parametrów stanowiska ") + station + QStringLiteral(": ") +
                    q_.LastError);
        // After the loop these hold the station and type of the last row read.
        migratedStation_ = station;
        migratedKind_ = typ;
    }
}

} // namespace wg
