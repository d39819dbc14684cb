/*
 * Gives each report test a new account set filled by plain SQL, so that the reports are tested
 * without the posting code. SetUp() resets the session, creates the schema and calls fill(), which
 * writes the master data first and then the documents, with line() adding their goods lines. The
 * amounts are chosen so that the printed sums can be worked out by hand, and the tests compare
 * against them. A changed value here therefore changes expected texts there.
 */
#pragma once
// A small account set with one posted document of every printed kind, for
// the report tests: numbers RK0001 (receipt), CT0001 (purchase return),
// CK0001 (sale), XT0001 (sales return), DB0001 (transfer), BS0001 (damage),
// BY0001 (overage), WX0001 (repair order), GJ0001 (quotation), SK0001
// (customer receipt), FK0001 (supplier payment) and the red-reversed sale
// CK0009 in Del_pj / Del_StockChange.

#include "TestHome.h"
#include "db/DbConnection.h"
#include "db/Schema.h"
#include "session/Session.h"

#include <gtest/gtest.h>
#include <memory>

namespace ReportFixtureData {

// Takes plain ASCII amounts such as "112.5".
inline Money m(const char* s) { return Money::parse(QString::fromLatin1(s)); }

// Adds one goods line. The table name is put into the text because a name can't be bound; the
// other arguments are bound. ze is dj x sl without the discount dzl: for CK0001 it is 100 x 2 =
// 200, while the report is expected to print 200 x 0.9 = 180. wx is 0 for goods and 1 for a repair
// item.
inline void line(DbConnection& db, const char* table, const char* id, int zt, const char* ztsm, const char* goods,
                 const char* dj, const char* sl, const char* ware, const char* dzl = "1", int wx = 0,
                 const char* note = "")
{
    db.execute(QStringLiteral("insert into %1(id, Zt, Ztsm, P_ID, Dj, Sl, dzl, Date_Time, U_Name, W_Name, Personnel_Name,"
                              " wx_zt, bz, ch, Personnel_Name_wx, ze) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,"
                              "'2024-03-05 10:00:00','管理员',:v7,'张三',:v8,:v9,'35800000001',"
                              "'李师傅',:v10)")
                   .arg(QString::fromLatin1(table)),
               {QString::fromUtf8(id), zt, QString::fromUtf8(ztsm), QString::fromUtf8(goods), m(dj), m(sl), m(dzl),
                QString::fromUtf8(ware), wx, QString::fromUtf8(note), m(dj) * m(sl)});
}

inline void fill(DbConnection& db)
{
    db.execute("insert into PartBasic(P_ID, P_Name, P_Unit, P_Tm, P_Type, P_Brand) values"
               "('P001','诺基亚N95','台','690001','N95','诺基亚'),('P002','电池','块','690002','BL5C','诺基亚')");
    db.execute("insert into RepairBasic(R_ID, R_Name) values('R001','更换屏幕')");
    // The balances cover both wordings of the supplier line: -150 prints as an advance of 150.00,
    // and 0 as a debt of 0.00.
    db.execute("insert into ProvideBasic(Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address,"
               " Provide_Money) values('S1','华强通讯','王经理','0755-1','深圳',:v0),('S2','联想','赵','1','北京',:v1)",
               {m("-150"), m("0")});
    // The name holds a quote and something that looks like a token. It must come through SQL
    // unharmed and be printed as it is, without [单号] being replaced.
    db.execute(QString::fromUtf8("insert into CustomerBasic(C_id, C_Name, C_Linkman, C_Tel, C_Address, C_Money)"
                                 " values('C1',:v0,'小李','13800000000','广州',:v1)"),
               {QString::fromUtf8("a'[单号]"), m("50")});

    // Of 200 payable, 100 is paid and 20 is taken from the advance, with no discount, so 80 stays
    // open.
    db.execute("insert into PJ_RK(id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je,"
               " YFK_JE, Personnel_Name, bz, dj_zt, Settlement, U_Name) values('RK0001','2024-03-05 10:00:00','S1',"
               "'华强通讯','仓库1','FP01',:v0,:v1,:v2,:v3,'张三','进货',1,'现金','管理员')",
               {m("200"), m("100"), m("0"), m("20")});
    line(db, "StockChange", "RK0001", 1, "采购入库", "P001", "100", "2", "仓库1");
    // Returns are stored with negative amounts and quantities, here -3 x 10 = -30, and printed as
    // positive ones.
    db.execute("insert into PJ_RK(id, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, YFK_JE,"
               " dj_zt, U_Name) values('CT0001','2024-03-05','S2','联想','仓库1',:v0,:v1,:v2,:v3,2,'管理员')",
               {m("-30"), m("-30"), m("0"), m("0")});
    line(db, "StockChange", "CT0001", 3, "采购退货", "P002", "10", "-3", "仓库1");

    // The due amount is the discounted one: 2 x 100 x 0.9 = 180, paid in full. The note contains
    // "[[", which is an escape in a template but plain text in a value.
    db.execute("insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, YFK_JE, dj_zt, U_Name,"
               " bz, Settlement) values('CK0001','2024-03-06','C1',:v0,'仓库1',:v1,:v2,:v3,:v4,1,'管理员',:v5,'现金')",
               {QString::fromUtf8("a'[单号]"), m("180"), m("180"), m("0"), m("0"), QString::fromUtf8("备注[[x]")});
    line(db, "StockChange", "CK0001", 4, "销售出库", "P001", "100", "2", "仓库1", "0.9");
    // 180 is to be refunded and 100 has been, so the printed rest is 80.00.
    db.execute("insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, YFK_JE, dj_zt, U_Name)"
               " values('XT0001','2024-03-06','C1','a','仓库1',:v0,:v1,:v2,:v3,2,'管理员')",
               {m("-180"), m("-100"), m("0"), m("0")});
    line(db, "StockChange", "XT0001", 5, "销售退货", "P001", "100", "-2", "仓库1", "0.9");

    // A transfer has no header row. It consists of an outgoing line in 仓库1 and an incoming one in
    // 仓库2, from which the report takes both warehouses and a single printed line.
    line(db, "StockChange", "DB0001", 8, "调拔出库", "P002", "10", "-4", "仓库1");
    line(db, "StockChange", "DB0001", 7, "调拔入库", "P002", "10", "4", "仓库2");
    line(db, "StockChange", "BS0001", 9, "商品报损", "P002", "5", "-2", "仓库1");
    line(db, "StockChange", "BY0001", 10, "商品报溢", "P002", "5", "2", "仓库2");

    // Part 50, labour 50 and other costs 12.5 make 112.5; after 100 paid, 12.5 is owed.
    db.execute("insert into PJ_CK(id, Date_Time, C_ID, C_Name, YS_je, SS_je, YH_je, YFK_JE, Other_je, dj_zt, CarNO,"
               " CType, Linkman, Tel, JC_Date_Time, Settlement, Personnel_Name) values('WX0001','2024-03-07','C1','老王',"
               ":v0,:v1,:v2,:v3,:v4,4,'粤B1','N95','老王','139','2024-03-08','现金','李师傅')",
               {m("112.5"), m("100"), m("0"), m("0"), m("12.5")});
    // With wx 0 the number is a part in PartBasic; with 1, on the next line, it is an item in
    // RepairBasic. The report sends the two to different datasets.
    line(db, "StockChange", "WX0001", 6, "维修出库", "P002", "50", "1", "仓库1", "1", 0);
    line(db, "StockChange", "WX0001", 6, "维修项目", "R001", "50", "1", "仓库1", "1", 1);

    // A quotation has no header table, so its two rows repeat the customer and the sums. The
    // part's 30, the repair's 30 and 12.5 of other costs make the printed 72.5.
    for (int wx = 0; wx <= 1; ++wx)
        db.execute("insert into Quotations(id, Date_Time, C_ID, C_Name, C_Type, C_Linkman, C_Tel, CarNO, Fault,"
                   " Personnel_Name, P_ID, P_Name, P_Unit, sl, dj, zje, WX_ZT, PJ_je, WX_je, Other_je, bz)"
                   " values('GJ0001','2024-03-07','C1','老张','N95','老张','137','粤B2','不开机','李师傅',:v0,:v1,'个',"
                   ":v2,:v3,:v4,:v5,:v6,:v7,:v8,'')",
                   {wx ? "R001" : "P002", wx ? "更换屏幕" : "电池", m("1"), m("30"), m("30"), wx, m("30"), m("30"),
                    m("12.5")});

    // Documents of a customer that no longer exists.
    for (const char* id : {"CK0002", "XT0002"})
        db.execute("insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, dj_zt) values(:v0,'2024-03-06','C9',"
                   "'散客','仓库1',:v1,1)",
                   {QString::fromLatin1(id), m("10")});
    // A receipt keeps its amount in SS, not SS_je. The name 老李 differs from that of customer C1,
    // which shows that the document's own name is printed.
    db.execute("insert into PJ_CK(id, Date_Time, C_id, C_Name, SS, dj_zt, U_Name, Settlement, Personnel_Name, bz)"
               " values('SK0001','2024-03-08','C1','老李',:v0,3,'管理员','现金','张三','还款')",
               {m("88")});
    db.execute("insert into PJ_RK(id, Date_Time, Provide_id, Provide_Name, SF, dj_zt, U_Name, Settlement,"
               " Personnel_Name, bz) values('FK0001','2024-03-08','S1','华强通讯',:v0,3,'管理员','银行','张三','付款')",
               {m("66")});

    // A reversed document has its partner in dw_id and dw_Name. Here too the name differs from the
    // customer's record.
    db.execute("insert into Del_pj(id, Date_Time, dw_id, dw_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, dj_zt, U_Name)"
               " values('CK0009','2024-03-06','C1','老客户','仓库1',:v0,:v1,:v2,:v3,1,'管理员')",
               {m("90"), m("90"), m("0"), m("0")});
    line(db, "Del_StockChange", "CK0009", 4, "销售出库", "P001", "100", "1", "仓库1", "0.9");
}

}  // namespace ReportFixtureData

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process. It is reset before the company name is set,
        // since a later reset would drop it, and again in TearDown for the next test.
        resetSession();
        session().CompanyInfo.C_Name = QStringLiteral("通达手机店");
        db = std::make_unique<DbConnection>(home.file("set.db"));
        Schema::createAccountSet(*db);
        ReportFixtureData::fill(*db);
    }
    void TearDown() override { resetSession(); }

    // Declared before db, so it is destroyed after it: the connection is closed before the home
    // that holds its file goes away.
    TestHome home;
    std::unique_ptr<DbConnection> db;
};
