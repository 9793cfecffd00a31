#pragma once
// The database refresh: brings the program's part of the shared database to what this version
// needs (tables, columns, indexes, generators, triggers, rights, seed rows, the migration of the
// old station parameters, the year-independent procedures and the procedures of the document
// year), through the schema engine and the script catalogue.
//
// Each step is reported to `progress` as it is reached and every change to `change`; messages
// for the operator (what is missing, what failed) are collected in problems() and sent to
// `message`. In a dry run (`check`) nothing is changed: the report lists what a refresh would do.
//
// A refresh that loses the connection stops there: it never goes on over a new connection (each
// public step holds the reconnect while it runs, and after an interruption the object runs nothing
// more), reports no later step, says once that it was interrupted, and the next refresh, which is
// whole on its own, completes it. Once a step has returned, the program's connection attaches again
// as usual, whether or not the object still exists.
#include "db/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wg {

struct StationContext;

class Refresh {
public:
    // `station`: the station whose key, kind and protocol the history rows carry and whose
    // document year is the refresh year (the main window's choice); none for the tools.
    explicit Refresh(Tdm& q, const StationContext* station = nullptr);
    ~Refresh();

    std::function<void(const QString&)> progress; // one line per step
    std::function<void(const QString&)> change;   // one line per statement run (or planned)
    std::function<void(const QString&)> message;  // messages for the operator

    void setDryRun(bool on) { schema_.setDryRun(on); }
    bool dryRun() const { return schema_.dryRun(); }

    // The full refresh. False when it could not run or something failed or is missing.
    bool UpdtBaza();
    // (Re)creates the procedures that do not depend on the year.
    bool TestProcedur();
    // Checks the year's tables and creates (administrator) or checks (other users) its procedures.
    bool ProcRoczne(int year);

    // The year whose procedures the full refresh makes: the station's document year, else this
    // year, unless set.
    int refreshYear() const { return year_; }
    void setRefreshYear(int year) { year_ = year; }
    // Whether the connected user may replace procedures (the administrator).
    static bool isAdministrator();
    // The station and kind of the last old station parameters migrated (the current station
    // afterwards); empty when none were.
    const QString& migratedStation() const { return migratedStation_; }
    int migratedKind() const { return migratedKind_; }

    // The connection was lost while this refresh ran.
    bool interrupted() const { return interruptSaid_ || (depth_ > 0 && q_.connectionLosses() != losses_); }
    static QString interruptedText();

    const QStringList& problems() const { return problems_; }
    const QStringList& changes() const { return schema_.changes(); }
    QString summary() const;
    Schema& schema() { return schema_; }

    // The year-independent procedures and the per-year templates, in the order they are made.
    static const QStringList& yearIndependent();
    static const QStringList& yearTemplates();

private:
    // Runs a public step; a lost connection ends it, said once.
    bool guarded(const std::function<bool()>& body);
    bool updtBaza();
    bool testProcedur();
    bool procRoczne(int year);
    bool preflight();
    bool lock();
    void unlock();
    void step(const QString& trace, const QString& text);
    void problem(const QString& text);
    void hist(const QString& text);
    bool grant(const QString& table);
    bool extendOrCreate(const QString& table);
    void addColumns(const QList<QStringList>& wanted); // {table, column, statement}
    void uniqueFazy();
    void seedCountries();
    void initParams();
    void migrateParams();

    Tdm& q_;
    const StationContext* station_;
    int year_;
    QString migratedStation_;
    int migratedKind_ = -1;
    Schema schema_;
    QStringList problems_;
    QString trace_;
    bool roleOk_ = true;
    bool failed_ = false;
    std::unique_ptr<fb::Transaction> lock_;
    long losses_ = 0;
    int depth_ = 0;
    bool interruptSaid_ = false;
};

} // namespace wg
