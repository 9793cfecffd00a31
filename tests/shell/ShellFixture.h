#pragma once
// A refreshed trade database with configured stations, the program folder with its "WRB.ini",
// and notices captured instead of shown.
//   SW01 "Wydawka i obrót": kinds 0 and 1;  SW02 "Obrót W": kinds 10 and 12.
#include "support/NoticeRecorder.h"
#include "support/TradeDb.h"

#include <QByteArray>
#include <QStringList>

namespace wg::test {

class ShellDbTest : public TradeDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    trade::State tradeState() const override { return trade::State::Refreshed; }
    // Whether SetUp runs the refresh and configures the stations.
    virtual bool refreshed() const { return true; }

    // A station parameter row (what the station parameter code writes).
    void stationRow(const QString& key, int kind, const QString& pole, const QString& value);
    // Writes the program folder's "WRB.ini" (connection to the scratch database) plus `extra`
    // bytes, then runs the start-up configuration on it.
    void writeIni(const QByteArray& extra = {});
    QByteArray iniBytes() const;
    QString iniPath() const { return dir + QStringLiteral("WRB.ini"); }

    // A database user with the rights an operator needs; dropped in TearDown.
    void createUser(const QString& name, const QString& password);
    // Reconnects the data module as the given user.
    bool connectAs(const QString& user, const QString& password);

    std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
    QStringList dbMessages;

private:
    QStringList users_;
};

} // namespace wg::test
