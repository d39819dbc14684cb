#pragma once
// The data initialisation: the open account set emptied in whole or for a
// period, in one unit of work with its operation-log line.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace Initialization {

enum class Mode {
    KeepBasics = 1,  // "清除所有信息，只保留基本信息"
    KeepAdmin = 2,   // "清除所有信息，只保留admin用户"
    KeepStock = 3,   // "清除所有营业数据，保留库存数据"
    Period = 4,      // "清除指定时间段的营业数据"
};

QString caption(Mode mode);
// The tables a mode empties (mode 4: those it clears for the period), in
// the order it works on them.
QStringList tables(Mode mode);
QString doneText();  // "初始化数据库完成，请重新启动软件，以免数据出错！"
constexpr int kRight = 19;  // U_Setup 19 系统初始化

// Runs the mode in one unit of work and writes its log line for `useName`
// in it; mode 4 clears the rows dated from `from` to `to`, both included.
// `progress(done, total)` is told after each table. Needs the session
// operator's right U_Setup 19. Throws DbError; then nothing has changed.
void run(DbConnection& db, Mode mode, const QDate& from, const QDate& to, const QString& useName,
         const std::function<void(int, int)>& progress = {});

}  // namespace Initialization
