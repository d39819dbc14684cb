/*
 * Clears business data in one of four modes. tables() names what a mode touches, and run() walks
 * that list, or the dated table kDated for a period, deleting inside one unit of work that also
 * writes the log line. Whole-table modes run with the total triggers off, while a period keeps
 * them and hands the movements to a grouped delete. The caller is told of progress after each
 * table.
 */
#include "Initialization.h"

#include "core/Convert.h"
#include "db/ProcedureObjects.h"
#include "session/Rights.h"

#include <QDateTime>

namespace Initialization {

namespace {

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

// Mode 4: the tables and the column of the date a row belongs to.
struct Dated {
    const char* table;
    const char* column;
};
// One list serves both tables() and the loop in run(), so the progress total matches the number of
// steps. A table added here needs the column its rows are dated by.
constexpr Dated kDated[] = {
    {"CB_Change", "Date_Time"}, {"Del_pj", "Date_Time"},     {"Del_StockChange", "Date_Time"}, {"Fy_Sr_jl", "rq"},
    {"GhsFk", "Date_Time"},     {"KhFk", "Date_Time"},       {"PJ_CK", "Date_Time"},           {"PJ_RK", "Date_Time"},
    {"Quotations", "Date_Time"}, {"StockChange", "Date_Time"}, {"StockPD", "Date_Time"},       {"TempSheet", "Date_Time"},
    {"Xj_Yh_jl", "rq"},
};

// Child_Num of the one row that KeepAdmin leaves in Customer_Type and Part_Class.
const char* const kRoot = "00000001";

}  // namespace

// Besides naming the mode for the user, this text begins the line run() writes to UseLog.
QString caption(Mode mode)
{
    switch (mode) {
    case Mode::KeepBasics: return QStringLiteral("清除所有信息，只保留基本信息");
    case Mode::KeepAdmin: return QStringLiteral("清除所有信息，只保留admin用户");
    case Mode::KeepStock: return QStringLiteral("清除所有营业数据，保留库存数据");
    case Mode::Period: return QStringLiteral("清除指定时间段的营业数据");
    }
    return {};
}

QString doneText() { return QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"); }

// The names go into the SQL as they stand and are also compared in run(), case included, so the
// spelling of Customer_Type, Part_Class and Users must stay the same in both places.
QStringList tables(Mode mode)
{
    switch (mode) {
    case Mode::KeepBasics:
        return names({"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK", "PJ_RK", "Quotations",
                      "Stock", "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog", "Xj_Yh_jl", "Often",
                      "M_Money", "Part_Money", "Part_Money_mx", "khxsje", "khxsthje", "chbg"});
    case Mode::KeepAdmin:
        return names({"U_Ware",     "C_CarBasic",      "CB_Change",    "Company",    "Customer_Type", "CustomerBasic", "Del_pj",
                      "Del_StockChange", "Fy_Sr",      "Fy_Sr_jl",     "GhsFk",      "KhFk",          "P_Brand",       "P_Type",
                      "P_Unit",     "Part_Class",      "PartBasic",    "PersonnelBasic", "PJ_CK",     "PJ_RK",         "ProvideBasic",
                      "Quotations", "RepairBasic",     "Settlement",   "Stock",      "StockChange",   "StockPD",       "T_Table",
                      "T_Table1",   "TempSheet",       "UseLog",       "Users",      "WareBasic",     "Xj_Yh_jl",      "Often",
                      "Member_Type", "Member",         "M_Money",      "Part_Money", "Part_Money_mx", "khxsje",        "khxsthje",
                      "chbg"});
    // The KeepBasics list without Stock, M_Money, Part_Money and Part_Money_mx, whose rows
    // therefore survive.
    case Mode::KeepStock:
        return names({"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK", "PJ_RK", "Quotations",
                      "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog", "Xj_Yh_jl", "Often", "khxsje",
                      "khxsthje", "chbg"});
    case Mode::Period: {
        QStringList out;
        for (const Dated& d : kDated) out << QString::fromLatin1(d.table);
        return out;
    }
    }
    return {};
}

void run(DbConnection& db, Mode mode, const QDate& from, const QDate& to, const QString& useName,
         const std::function<void(int, int)>& progress)
{
    // The right is asked for before any statement is built or run.
    Rights::require(Rights::Setup, kRight);
    const QString fromText = TDMConv::dateText(from);
    const QString toText = TDMConv::dateText(to);
    // The day after the end: "column >= start and column < next day" takes
    // the rows whose first ten characters lie between the two dates, and an
    // index on the column serves it.
    const QString afterEnd = TDMConv::dateText(to.addDays(1));
    const QStringList list = tables(mode);
    // Deletes, zeroed balances and the log line form one unit, so a failure part way does not
    // leave some tables cleared and others full.
    asUnit(db, [&] {
        int done = 0;
        // Table and column names come from the lists above, never from input.
        if (mode == Mode::Period) {
            for (const Dated& d : kDated) {
                // One arg() call fills both places of %1, while the dates stay bound values. From
                // 1 March to 31 March the bounds are 1 March and 1 April, so a row stamped late on
                // 31 March goes too; equal dates clear that single day.
                const QString range = QStringLiteral("%1 >= :v0 and %1 < :v1").arg(QString::fromLatin1(d.column));
                // The movements change their totals once, grouped, not row by row.
                if (qstrcmp(d.table, "StockChange") == 0)
                    ProcedureObjects::deleteMovements(db, range, {fromText, afterEnd});
                else
                    db.execute(QStringLiteral("delete from %1 where %2").arg(QString::fromLatin1(d.table), range),
                               {fromText, afterEnd});
                // Counted after the table is done but still inside the unit: the last call reports
                // done equal to total before the log line is written.
                if (progress) progress(++done, int(list.size()));
            }
        } else {
            // Every movement table is emptied whole: without the running-total
            // triggers, which are rebuilt from what is left.
            ProcedureObjects::withoutTotalTriggers(db, [&] {
                for (const QString& t : list) {
                    // These two tables keep their root row. The NULL test is needed because a
                    // comparison with NULL is not true in SQL, and such rows would otherwise stay
                    // behind.
                    if (mode == Mode::KeepAdmin && (t == QLatin1String("Customer_Type") || t == QLatin1String("Part_Class")))
                        db.execute(QStringLiteral("delete from %1 where Child_Num <> :v0 or Child_Num is null").arg(t),
                                   {QString::fromLatin1(kRoot)});
                    else if (mode == Mode::KeepAdmin && t == QLatin1String("Users"))
                        db.execute(QStringLiteral("delete from Users where U_Name <> :v0 or U_Name is null"), {QStringLiteral("admin")});
                    else
                        db.execute(QStringLiteral("delete from %1").arg(t));
                    if (progress) progress(++done, int(list.size()));
                }
            });
            // Suppliers and customers stay in this mode while their payment and movement rows are
            // gone, so their current and opening amounts go back to zero. KeepAdmin needs no such
            // step, as it empties both tables, and KeepStock leaves the amounts as they are.
            if (mode == Mode::KeepBasics) {
                db.execute(QStringLiteral("update ProvideBasic set Provide_Money = :v0, Provide_Qcje = :v0"), {Money()});
                db.execute(QStringLiteral("update CustomerBasic set C_Money = :v0, Customer_Qcje = :v0"), {Money()});
            }
        }
        // Written last on purpose: the three whole-table modes empty UseLog, and an earlier line
        // would be deleted with the rest. A period adds its two dates as given, not the day after
        // the end used in the query.
        QString line = caption(mode);
        if (mode == Mode::Period) line += QStringLiteral("营业时间") + fromText + QStringLiteral("至") + toText;
        db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                   {TDMConv::dateTimeText(QDateTime::currentDateTime()), useName, line});
    });
}

}  // namespace Initialization
