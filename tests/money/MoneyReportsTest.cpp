// The profit statement, the takings of the business report and of the shift
// handover, and the owner's SMS, over one small month of documents written
// in the layouts their postings leave (a repair order as its posting
// writes it: parts at price, labour lines with their fee). On both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "devices/SmsGateway.h"
#include "kit/Spreadsheet.h"
#include "money/ProfitStatement.h"
#include "money/Takings.h"

#include <QFile>

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// SetUp writes the documents directly into the tables, and the tests read them through the profit
// statement and the takings. The sums expected there follow from these few rows, so a changed
// amount moves the day, the month and the all-time figures together.
class MoneyReportsTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // April: one sale, a cost raised.
        line("CK0", 4, "100", "1", "50", "2024-04-20 10:00:00");
        // The payments, in the order cash, card, stored value and voucher, add up to the amount
        // received.
        header("CK0", 1, "2024-04-20 10:00:00", "100", "100", "0", "50", {"100", "0", "0", "0"});
        // Raising the cost from 100 to 110 on 5 pieces gives 50, which the statement lists under
        // 成本调价支出.
        db->execute("insert into CB_Change(Date_Time,P_ID,W_Name,Y_CB,H_CB,SL,U_Name) values('2024-04-21 09:00:00','P000001','仓库1',:v0,:v1,:v2,'admin')",
                    {m("100"), m("110"), m("5")});
        // May.
        line("RK1", 2, "50", "10", "50", "2024-05-01 09:00:00");
        // 100 * 2 * 0.9 = 180, the amount due in the header that follows.
        line("CK1", 4, "100", "2", "50", "2024-05-02 10:00:00", "0.9");
        // Of 180 due, 150 is paid and 10 let off, so 20 stays owed. Sales count 180 - 10 = 170.
        header("CK1", 1, "2024-05-02 10:00:00", "180", "150", "10", "100", {"100", "20", "20", "10"});
        line("XT1", 5, "100", "-1", "50", "2024-05-03 10:00:00", "0.9");
        // A return carries negative amounts throughout, so adding it up reduces sales, cost and
        // takings.
        header("XT1", 2, "2024-05-03 10:00:00", "-90", "-90", "0", "-50", {"-90", "0", "0", "0"});
        // The repair: one part at 80, one labour line of 1.5 hours at 30 an hour for a fee of 40.
        line("WX1", 6, "80", "1", "50", "2024-05-04 14:00:00", "1", "张三", 0);
        // Price times hours would be 30 * 1.5 = 45, but the fee is 40. The difference shows
        // whether a report takes the labour at its fee.
        line("WX1", 6, "30", "1.5", "0", "2024-05-04 14:00:00", "1", "张三", 1, "40");
        header("WX1", 4, "2024-05-04 14:00:00", "120", "120", "0", "50", {"120", "0", "0", "0"}, "张三");
        line("BY1", 10, "60", "1", "60", "2024-05-04 15:00:00");
        // The discount is null here, not 1, and the loss must still count with its full 50.
        line("BS1", 9, "50", "-1", "50", "2024-05-05 09:00:00", nullptr);
        // Two pieces costing 50 go back at 55, which leaves a gain of 2 * 5 = 10.
        line("CT1", 3, "55", "-2", "50", "2024-05-05 10:00:00");
        // A receipt: no warehouse, its amount in SS_je and FK_xj, a discount.
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,FK_xj,XS_CB,U_Name,Settlement,SS)"
                    " values('SK1','2024-05-05 11:00:00','00001','客户1','',3,:v0,:v1,:v2,:v0,:v1,:v0,'admin','现金',:v1)",
                    {Money(), m("30"), m("5")});
        // Here the cost falls from 120 to 100 on 10 pieces, giving 200 under 成本调价收入.
        db->execute("insert into CB_Change(Date_Time,P_ID,W_Name,Y_CB,H_CB,SL,U_Name) values('2024-05-05 12:00:00','P000001','仓库1',:v0,:v1,:v2,'admin')",
                    {m("120"), m("100"), m("10")});
        // zt 1 marks an income and zt 0 an expense, as in the row after this one.
        db->execute("insert into Fy_Sr_jl(rq,mc,je,Settlement,Personnel_Name,U_Name,bz,zt) values('2024-05-06 09:00:00','利息',:v0,'现金','王五','admin','',1)",
                    {m("25")});
        db->execute("insert into Fy_Sr_jl(rq,mc,je,Settlement,Personnel_Name,U_Name,bz,zt) values('2024-05-06 09:10:00','房租',:v0,'现金','王五','admin','',0)",
                    {m("40")});
        topUp("2024-05-02 12:00:00", "200");
        // No document falls on this day, so the top-up alone has to produce its row in the daily
        // report.
        topUp("2024-05-07 08:00:00", "50");
    }

    // Quantities carry their sign, negative for goods going back or lost. A null dzl stores no
    // discount at all, and op is the operator by whom the shift report filters.
    void line(const char* id, int zt, const char* dj, const char* sl, const char* cb, const char* when, const char* dzl = "1",
              const char* op = "admin", int wx = 0, const char* ze = "0")
    {
        db->execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,dzl,wx_zt,ze,Personnel_Name)"
                    " values(:v0,:v1,'P000001',:v2,:v3,:v4,:v5,:v6,'仓库1',:v7,:v8,:v9,'王五')",
                    {id, zt, m(dj), m(sl), m(cb), when, op, dzl ? Value(m(dzl)) : Value(), wx, m(ze)});
    }
    // Payments: cash, bank card, stored value, voucher.
    void header(const char* id, int kind, const char* when, const char* ys, const char* ss, const char* yh, const char* cb,
                std::array<const char*, 4> pay, const char* op = "admin")
    {
        // :v4 is bound once and fills both SS_je and SS, so the two cannot differ in these
        // documents.
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,XS_CB,FK_xj,FK_xyk,FK_czk,FK_djq,"
                    "U_Name,Personnel_Name,Settlement,SS,bz)"
                    " values(:v0,:v1,'00001','客户1','仓库1',:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,'王五','现金',:v4,'')",
                    {id, when, kind, m(ys), m(ss), m(yh), Money(), m(cb), m(pay[0]), m(pay[1]), m(pay[2]), m(pay[3]), op});
    }
    void topUp(const char* when, const char* amount)
    {
        db->execute("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_M_bz,Settlement,U_Name) values('M1',:v0,:v1,'','现金','admin')",
                    {when, m(amount)});
    }
    static QString cells(const ProfitStatement::Amounts& a)
    {
        QStringList out;
        for (const Money& x : a) out << x.format(2);
        return out.join(" ");
    }
    // The key comes first, then the eight figures of the business report. A shift has an empty
    // key, so its text starts with a comma.
    static QString row(const Takings::Row& r)
    {
        QStringList out{r.key};
        for (Money x : {r.rk(), r.ck(), r.xs(), r.cb, r.qk, r.hyjf, r.lr(), r.yyzz()}) out << x.toString();
        return out.join(",");
    }
    static QString rows(const std::vector<Takings::Row>& rs)
    {
        QStringList out;
        for (const auto& r : rs) out << row(r);
        return out.join(" ");
    }
};

TEST_P(MoneyReportsTest, TheProfitStatementOverAllTimeAndOneMonth)
{
    using namespace ProfitStatement;
    // 收入类 销售收入 商品类收入 报溢 成本调价收入 进货退货差价 其它收入 支出类 销售成本 商品类支出 报损 成本调价支出 销售退货差价 费用 利润
    EXPECT_EQ(cells(amounts(*db)), "595.00 300.00 270.00 60.00 200.00 10.00 25.00 290.00 150.00 100.00 50.00 50.00 0.00 40.00 305.00");
    // Income is 200 + 270 + 25 = 495 and expense 100 + 50 + 40 = 190, leaving 305. Sales are 170 -
    // 90 + 120 = 200.
    EXPECT_EQ(cells(amounts(*db, "2024-05")), "495.00 200.00 270.00 60.00 200.00 10.00 25.00 190.00 100.00 50.00 50.00 0.00 0.00 40.00 305.00");
    // The sale earns 50 and the raised cost takes the same 50 away, so April ends at 0.
    EXPECT_EQ(cells(amounts(*db, "2024-04")), "100.00 100.00 0.00 0.00 0.00 0.00 0.00 100.00 50.00 50.00 0.00 50.00 0.00 0.00 0.00");
    // A month without documents still returns all its lines, filled with zeros.
    EXPECT_EQ(cells(amounts(*db, "2024-06")), "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(cell(m("-12.5")), "￥-12.50");

    // Number and amount of each detail row, sorted as text so that the order of the query does not
    // matter. Rows without a document number start with "=".
    const auto ids = [&](int line) {
        const ResultSet rs = lineDetail(*db, line, "2024-05");
        QStringList out;
        for (int i = 0; i < rs.rowCount(); ++i) out << rs.at(i, 0).toString() + "=" + rs.at(i, 4).toMoney().toString();
        out.sort();
        return out.join(" ");
    };
    // The group line gathers the rows of its sub-lines, and they add up to the 495 of the
    // statement.
    EXPECT_EQ(ids(0), "=200 =25 BY1=60 CK1=170 CT1=10 WX1=120 XT1=-90");
    EXPECT_EQ(ids(1), "CK1=170 WX1=120 XT1=-90");
    EXPECT_EQ(ids(4), "=200");  // the cost change: no number
    // 40 + 50 + 100 + 50 - 50 = 190, the expense total for May.
    EXPECT_EQ(ids(7), "=40 BS1=50 CK1=100 WX1=50 XT1=-50");
    EXPECT_EQ(ids(9), "BS1=50");
    EXPECT_EQ(ids(11), "");
    EXPECT_EQ(lineDetail(*db, 12, "2024-05").rowCount(), 0);
    // Profit is worked out from the other lines and has no rows of its own, although it is 305 for
    // this month.
    EXPECT_EQ(lineDetail(*db, 14, "2024-05").rowCount(), 0);
    const ResultSet d = lineDetail(*db, 6, "2024-05");
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.at(0, 1).toString(), "2024-05-06 09:00:00");
    EXPECT_EQ(d.at(0, 2).toString(), "其它收入");
    EXPECT_EQ(d.at(0, 3).toString(), "王五");

    // The export, read back.
    const QString path = home.file("jyqk.xls");
    exportXls(amounts(*db), amounts(*db, "2024-05"), path);
    const Spreadsheet::Sheet sheet = Spreadsheet::readFirstSheet(path);
    ASSERT_EQ(sheet.rowCount(), 16);
    EXPECT_EQ(sheet.cell(0, 0), "科目名称");
    EXPECT_EQ(sheet.cell(0, 2), "当月发生金额");
    EXPECT_EQ(sheet.cell(5, 0), "成本调价收入");
    EXPECT_EQ(sheet.cell(5, 1), "￥200.00");
    EXPECT_EQ(sheet.cell(15, 0), "利润");
    EXPECT_EQ(sheet.cell(15, 2), "￥305.00");
}

TEST_P(MoneyReportsTest, TheBusinessReportByDayAndByMonth)
{
    using namespace Takings;
    // 05-06 is missing from the result because it has just an income and an expense record, which
    // are no takings. On 05-02 the takings are 100 + 20 + 10 + 200 = 330: cash, card, voucher and
    // top-up, without the 20 of stored value.
    const QDate from(2024, 5, 1), to(2024, 5, 7);
    // day, 入库, 出库, 销售, 成本, 欠款, 会员交费, 利润, 营业额
    EXPECT_EQ(rows(takings(*db, days(from, to))),
              "2024-05-01,500,0,0,0,0,0,0,0 2024-05-02,0,180,170,100,20,200,70,330 2024-05-03,0,-90,-90,-50,0,0,-40,-90"
              " 2024-05-04,60,0,120,50,0,0,130,120 2024-05-05,-110,50,-5,0,-35,0,-55,30 2024-05-07,0,0,0,0,0,50,0,50");
    // A warehouse drops the receipt (no warehouse) but never the top-ups.
    const auto w = takings(*db, days(QDate(2024, 5, 2), QDate(2024, 5, 5), "仓库1"));
    // Without the receipt, 05-05 loses its -5 of discount, the -35 of debt and the 30 in cash; the
    // profit is the loss of 50 alone.
    EXPECT_EQ(rows(w), "2024-05-02,0,180,170,100,20,200,70,330 2024-05-03,0,-90,-90,-50,0,0,-40,-90 2024-05-04,60,0,120,50,0,0,130,120"
                       " 2024-05-05,-110,50,0,0,0,0,-50,0");
    EXPECT_TRUE(takings(*db, days(from, to, "仓库2")).size() == 2u);  // the two top-up days only

    // The detail's payment split: stored value shown, not in the takings; the receipt's cash counts.
    const Row d = takings(*db, days(QDate(2024, 5, 2), QDate(2024, 5, 2))).at(0);
    EXPECT_EQ(d.xj, m("100"));
    EXPECT_EQ(d.czk, m("20"));
    EXPECT_EQ(d.xyk, m("20"));
    EXPECT_EQ(d.djq, m("10"));
    // The goods going out count at 180, before the 10 let off, while sales show 170.
    EXPECT_EQ(d.xsck, m("180"));
    const Row r5 = takings(*db, days(QDate(2024, 5, 5), QDate(2024, 5, 5))).at(0);
    EXPECT_EQ(r5.cgth, m("-110"));
    // The same loss appears twice with opposite signs: 50 as goods going out and -50 in the
    // profit.
    EXPECT_EQ(r5.bsck, m("50"));
    EXPECT_EQ(r5.bs, m("-50"));
    EXPECT_EQ(r5.xj, m("30"));

    // The days are widened to whole months: 04-30 brings in the sale of 04-20, and 05-01 the whole
    // of May, for example 500 + 60 - 110 = 450 received.
    EXPECT_EQ(rows(takings(*db, months(QDate(2024, 4, 30), QDate(2024, 5, 1)))),
              "2024-04,0,100,100,50,0,0,50,100 2024-05,450,140,195,100,-15,250,105,440");

    EXPECT_EQ(smsText(takings(*db, days(QDate(2024, 5, 2), QDate(2024, 5, 2))).at(0), false),
              "(营业日报表)日期:2024-05-02入库金额:0.00出库金额:180.00销售金额:170.00销售成本:100.00销售欠款:20.00会员交费:200.00"
              "当日利润:70.00当日营业额:330.00");
    // The flag switches the wording from day to month; the figures come from the row passed in.
    EXPECT_TRUE(smsText(takings(*db, months(from, from)).at(0), true).startsWith("(营业月报表)日期:2024-05入库金额:450.00"));
    EXPECT_TRUE(smsText(takings(*db, months(from, from)).at(0), true).contains("当月利润:105.00当月营业额:440.00"));
    // A quote in the warehouse is a value like any other.
    EXPECT_TRUE(takings(*db, days(from, to, "仓' or '1'='1")).size() == 2u);
}

TEST_P(MoneyReportsTest, TheShiftCountsTheEndSecondAndRepairsAtTheirFees)
{
    using namespace Takings;
    // The shift ends exactly at the second of the repair, so the repair counts only if the end is
    // included.
    const QDateTime t1(QDate(2024, 5, 2), QTime(0, 0)), t2(QDate(2024, 5, 4), QTime(14, 0, 0));
    const Row all = takings(*db, shift(t1, t2)).at(0);
    // A shift comes back as one row. Sales are 170 - 90 + 120 = 200 and takings 330 - 90 + 120 =
    // 360; the purchase of 05-01 lies before the start.
    EXPECT_EQ(row(all), ",0,90,200,100,20,200,100,360");
    EXPECT_EQ(all.czk, m("20"));
    const Row z = takings(*db, shift(t1, t2, "张三")).at(0);
    EXPECT_EQ(z.wx + z.xsck, m("120"));  // the part at 80 and the labour at its fee of 40
    EXPECT_EQ(z.cbSale, m("50"));
    EXPECT_EQ(z.yyzz(), m("120"));
    // The top-ups were entered by admin and so do not belong to the shift of 张三.
    EXPECT_EQ(z.hyjf, Money());
    // One second earlier the repair is outside.
    EXPECT_EQ(row(takings(*db, shift(t1, t2.addSecs(-1), "张三")).at(0)), ",0,0,0,0,0,0,0,0");
    const Row receipt = takings(*db, shift(QDateTime(QDate(2024, 5, 5), QTime(0, 0)), QDateTime(QDate(2024, 5, 5), QTime(23, 59, 59)), "admin")).at(0);
    EXPECT_EQ(receipt.xj, m("30"));
    // The receipt settles an older debt: the 30 received and the 5 let off lower it by 35.
    EXPECT_EQ(receipt.qk, m("-35"));
    EXPECT_EQ(receipt.cgth, m("-110"));
}

TEST_P(MoneyReportsTest, TheOwnerMessageGoesToEveryNumberInOneCallAndIsRecorded)
{
    auto gw = std::make_shared<LocalSmsGateway>(home.file("gw"));
    gw->createAccount("shop01", "secret", 1000);
    setSmsGateway(gw);
    const QDateTime now(QDate(2024, 5, 6), QTime(15, 0));
    // The refused attempt is made first on purpose, as it must also leave a record.
    EXPECT_EQ(Takings::sendOwnerSms(*db, "营业额", "13800000001\n13800000002", "admin", now), "用户未登录，请先登录！");
    ASSERT_EQ(gw->SkInit("127.0.0.1:8080", "shop01", "secret"), SmsCode::Ok);
    const QString ok = Takings::sendOwnerSms(*db, " 营业额 ", " 13800000001\n13800000002 \n", "admin", now);
    // Taken out before the assertions, since a failing ASSERT leaves the test at once and would
    // hand this gateway on to the next one.
    setSmsGateway(nullptr);
    QFile out(gw->outboxPath());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // One line per number, both from the second call; the refused one put nothing in the outbox.
    EXPECT_EQ(QString::fromUtf8(out.readAll()).count("\n"), 2);
    const ResultSet rec = db->select("select Tel, nr, zt, bz, U_Name, sl from SMS_Record order by id");
    ASSERT_EQ(rec.rowCount(), 2);
    EXPECT_EQ(rec.at(0, 2).toString(), "用户未登录，请先登录！");
    // The spaces and the final line break are gone, and both numbers stand in one record.
    EXPECT_EQ(rec.at(1, 0).toString(), "13800000001\n13800000002");
    EXPECT_EQ(rec.at(1, 1).toString(), "营业额");
    // The stored state is the same text the caller got back.
    EXPECT_EQ(rec.at(1, 2).toString(), ok);
    EXPECT_EQ(rec.at(1, 3).toString(), "给老板发短信");

    // The phone list is stored trimmed; a quote stays text.
    Takings::setOwnerPhones(*db, "  13800000001\n'13800000002'  ");
    EXPECT_EQ(Takings::ownerPhones(*db), "13800000001\n'13800000002'");
}

INSTANTIATE_TEST_SUITE_P(Engines, MoneyReportsTest, QUTOVU_ENGINES);

}  // namespace
