// The POS sales as the back office reads them, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "analyses/PosSales.h"

using namespace PosSales;

namespace {

// The literals hold Chinese text, so they are decoded as UTF-8; fromLatin1, which ids() uses for
// its plain field names, would turn each byte into a character of its own.
QString u(const char* t) { return QString::fromUtf8(t); }

// Each test writes documents to PJ_CK with header() and goods lines to StockChange with line(),
// then reads them back through PosSales. Nothing here ties a line to its document but the id, time
// and cashier that the test repeats in both calls, so a changed header needs its lines changed as
// well.
class PosSalesTest : public ProcOnEngines {
protected:
    // The one amount due also fills the paid amount and FK_xj, while YH_je is fixed at 1 and XS_CB
    // is due / 2 in whole numbers. For a due of 100 the test on lr thus expects 100 − 50 − 1 = 49.
    void header(const char* id, int djZt, const char* when, int due, const char* cashier, const char* member = "M001",
                const char* staff = "张三")
    {
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,XS_CB,YFK_JE,Personnel_Name,bz,dj_zt,U_Name,"
                    "FK_xj,FK_czk,FK_xyk,FK_djq,FK_JF) values(:v0,:v1,:v2,:v3,'仓库1',:v4,:v4,:v5,:v6,0,:v7,'',:v8,:v9,:v4,0,0,0,0)",
                    {u(id), u(when), u(member), u(member) + u("会员"), Money(due), Money(1), Money(due / 2), u(staff), djZt, u(cashier)});
    }
    // Price is 10 and dzl 1, so a line is worth ten times its quantity. A return needs both kind 5
    // and a negative quantity from the caller.
    void line(const char* id, int zt, const char* when, int qty, const char* cashier, const char* goods = "P000001",
              const char* member = "M001")
    {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,ch,ys,Personnel_Name)"
                    " values(:v0,:v1,'',:v2,:v3,:v4,0,:v5,:v6,'仓库1','会员',:v7,'个',:v8,'','','张三')",
                    {u(id), zt, u(goods), Money(10), Money(qty), u(when), u(cashier), u(member), Money(1)});
    }
    static PosFilter march()
    {
        PosFilter f;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        return f;
    }
    // Values are joined in row order with repeats kept, so one comparison checks which rows came,
    // how often and in what order.
    static QString ids(const ResultSet& rs, const char* field = "id")
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, QString::fromLatin1(field)).toString();
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(PosSalesTest, OnlyPosDocumentsAndTheirKindsCount)
{
    header("LS1", 1, "2024-03-02 10:00:00", 100, "收银1");
    header("LS2", 1, "2024-03-05 10:00:00", 50, "收银2", "M002", "李四");
    header("LS3", 2, "2024-03-06 10:00:00", -20, "收银1");  // a POS return: counted, not listed
    header("CK1", 1, "2024-03-03 10:00:00", 70, "收银1");   // back office
    header("XT1", 2, "2024-03-04 10:00:00", -7, "收银1");
    header("LS4", 1, "2024-04-01 10:00:00", 30, "收银1");   // after the period
    line("LS1", 4, "2024-03-02 10:00:00", 2, "收银1");
    line("LS1", 4, "2024-03-02 10:00:00", 1, "收银1", "P000002");
    line("LS2", 4, "2024-03-05 10:00:00", 1, "收银2", "P000001", "M002");
    line("LS3", 5, "2024-03-06 10:00:00", -1, "收银1");
    line("CK1", 4, "2024-03-03 10:00:00", 5, "收银1");
    line("LS4", 4, "2024-04-01 10:00:00", 1, "收银1");

    PosFilter f = march();
    const ResultSet docs = documents(*db, f);
    EXPECT_EQ(ids(docs), QStringLiteral("LS2 LS1"));  // newest first
    EXPECT_EQ(docs.at(1, "lr").toMoney(), Money(100 - 50 - 1));
    const ResultSet ls1 = documentLines(*db, QStringLiteral("LS1"));
    ASSERT_EQ(ls1.rowCount(), 2);
    EXPECT_EQ(ls1.at(0, "zje").toMoney() + ls1.at(1, "zje").toMoney(), Money(30));
    EXPECT_EQ(ids(soldLines(*db, f)), QStringLiteral("LS2 LS1 LS1"));

    const ResultSet totals = cashierTotals(*db, f);
    ASSERT_EQ(ids(totals, "u_name"), u("收银1 收银2"));
    EXPECT_EQ(totals.at(0, "ys").toMoney(), Money(80));  // LS1 and the return LS3
    EXPECT_EQ(totals.at(0, "xj").toMoney(), Money(80));
    EXPECT_EQ(totals.at(1, "yh").toMoney(), Money(1));

    // The text filters the documents and the lines, never the statistics.
    f.text = QStringLiteral("M002");
    EXPECT_EQ(ids(documents(*db, f)), QStringLiteral("LS2"));
    EXPECT_EQ(ids(soldLines(*db, f)), QStringLiteral("LS2"));
    EXPECT_EQ(cashierTotals(*db, f).rowCount(), 2);
    // No row written here holds an apostrophe, so the count must be 0, and the statement must
    // still run with a quote in the text.
    f.text = u("'%");
    EXPECT_EQ(documents(*db, f).rowCount(), 0);
    f.text.clear();
    // Employee and cashier by whole name.
    f.employee = u("李四");
    EXPECT_EQ(ids(documents(*db, f)), QStringLiteral("LS2"));
    // The employee narrows the statistics too, unlike the text: 李四 has LS2 alone, which leaves the
    // row of 收银2.
    EXPECT_EQ(cashierTotals(*db, f).rowCount(), 1);
    f.employee.clear();
    f.cashier = u("收银1");
    EXPECT_EQ(ids(documents(*db, f)), QStringLiteral("LS1"));
    EXPECT_EQ(ids(soldLines(*db, f)), QStringLiteral("LS1 LS1"));

    // A cashier's lines of every kind in the period given.
    EXPECT_EQ(cashierLines(*db, u("收银1"), QDate(2024, 3, 1), QDate(2024, 3, 31)).rowCount(), 3);
    // The March call above counts LS1 twice and the return LS3; CK1 has the same cashier but is no
    // POS document.
    EXPECT_EQ(ids(cashierLines(*db, u("收银1"), QDate(2024, 4, 1), QDate(2024, 4, 30))), QStringLiteral("LS4"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PosSalesTest, QUTOVU_ENGINES);

}  // namespace
