#pragma once
// Member points: the one-row points scheme (Member_JF) the POS front end
// earns and spends by, the category rates (Part_Class.jf), the special goods
// (PartBasic.P_jf_zt, P_jf), the reset of all points or consumption, the
// points changed by hand and the points history.
//
// Points rule, kept by every change here and by the member saves
// (Members.h): a member's M_Integral = the sum of Integral of its points-log
// rows + the points its POS sales earned (PJ_CK.jf) - the points they spent
// (PJ_CK.XF_JF).

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

namespace Points {

using Posting::PostResult;

enum Earning { JfByAmount = 0, JfByGrade = 1, JfByClass = 2 };
enum Doubling { JfDoubleOff = 0, JfDoubleDates = 1, JfDoubleWeekdays = 2 };
using Week = std::array<bool, 7>;  // Sunday first

struct Scheme {
    int earning = JfByGrade;
    Money perAmount, points;  // jf_je, jf_jf
    bool specialPriceExcluded = false;  // jf_tjsp
    int doubling = JfDoubleOff;
    QString rq1, rq2, rq3;
    bool birthday = false;
    int multiple = 2;
    Money pointsPerYuan;  // jfxf, 0: paying with points is off
};
Scheme scheme(DbConnection& db);
void saveEarning(DbConnection& db, int earning, Money perAmount, Money points, bool specialPriceExcluded);
// The dates and the mask are stored whatever `on` says.
void saveDoubling(DbConnection& db, bool on, bool byWeekdays, const QDate& from, const QDate& to, const Week& week, bool birthday,
                  int multiple);
void savePaying(DbConnection& db, bool on, Money pointsPerYuan);

// Categories with their rates (ID, Father_Num, Child_Num, NoteName, jf).
ResultSet categories(DbConnection& db);
// Sets the rate of the category (whole yuan: a fraction is dropped) and,
// with `children`, of its direct sub-categories, in one unit of work. Gives
// the rate stored.
Money wholeRate(Money typed);
PostResult setCategoryRate(DbConnection& db, int64_t id, Money rate, bool children, const QString& operatorName);

// Special goods: usable goods with their category and points; of the
// categories of `codeList` when it is not empty.
ResultSet specialGoods(DbConnection& db, const QString& codeList, const QString& text);
// Off stores 0 points.
void setSpecial(DbConnection& db, const QString& goods, bool on, int64_t points);

// The reset: only the operator "admin". Each member with points gets the
// points-log row "清除所有会员积分" that takes them to 0.
QString resetRefusal(const QString& operatorName);
PostResult reset(DbConnection& db, bool points, bool consumption, const QString& operatorName, const QDateTime& now);

// A change by hand: `n` points added, or deducted.
struct Change {
    QString member;
    int64_t n = 0;
    bool deduct = false;
    int64_t current = 0;  // the member's points when the dialog opened
    QString note;
};
QString deductText();  // "会员积分小于要减少的积分，请重新输入！"
// Writes nothing for 0; a deduction is refused when the member no longer
// holds the points at the moment of posting.
PostResult change(DbConnection& db, const Change& c, const QString& operatorName, const QDateTime& now);

// The remembered notes of the increase (or deduction) dialog.
QStringList notes(DbConnection& db, bool deduct);
void saveNotes(DbConnection& db, bool deduct, const QString& text);

// The points history of a period: manual changes, "销售积分" and
// "积分消费扣除" of the POS sales.
ResultSet history(DbConnection& db, const QDate& from, const QDate& to, const QString& text);

}  // namespace Points
