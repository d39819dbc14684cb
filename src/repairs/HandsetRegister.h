#pragma once
// The handset repair register: a sold handset found by its serial, its
// warranty, and the cases in FcWx ("正在维修" until "维修完成").

#include "db/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Repairs {

// The latest sale of a serial.
struct SerialSale {
    bool found = false;
    QString goods, name, unit, type, brand, serial, colour;
    QDateTime sold;
    int months = 0;  // PartBasic.bxq
    bool hasCustomer = false;
    QString customerName, contact, phone;
    QDate warrantyEnd() const;
    // "在保" while `today` at midnight is earlier than the sale's moment plus
    // the warranty months, else "过保".
    QString status(const QDate& today = QDate::currentDate()) const;
};
SerialSale findSerialSale(DbConnection& db, const QString& serial);

// Warranty end: calendar months added to the sale's moment (a day beyond
// the end of the target month becomes its last day).
QDateTime warrantyEnd(const QDateTime& sold, int months);

struct HandsetCase {
    QString customerName, contact, phone, goods, serial, note, operatorName;
    QDate date;
    int days = 30;
};
// "配件不能为空！" without a found handset; else the case is written.
QString registerCase(DbConnection& db, const HandsetCase& c);

// Saves an edited case. The completion line (CR LF, `today`, "; 维修完成")
// is appended only when the case changes to "维修完成".
void updateCase(DbConnection& db, int64_t id, const QDate& date, int days, const QString& note, bool finished,
                const QDate& today = QDate::currentDate());

// Cases registered from..to, by customer and goods (code, name, short
// name or serial), newest first.
ResultSet handsetCases(DbConnection& db, const QDate& from, const QDate& to, const QString& customer, const QString& goods);

}  // namespace Repairs
