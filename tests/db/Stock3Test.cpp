/*
 * Checks the procedure p_S_Stock3, which reports the goods movements of a period and the stock at
 * its start and end, on the engines of the parameter list. SetUp writes the current stock, move()
 * adds dated movement lines, and stock3() runs the procedure for March 2024 with 15 April as
 * today. Stock and movements are set independently, so the expected figures are worked out by hand
 * from both.
 */
#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

namespace {

class Stock3Test : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcFixture::SetUp();
        db->execute("update WareBasic set Chain_ID = '02' where W_Name = '仓库2'");
        stock("P000001", "仓库1", "8", "5");
        stock("P000001", "仓库2", "2", "5");
        // A stock row of zero with no movements, so that a listed row of zeros can be told from a
        // missing one.
        stock("P000002", "仓库1", "0", "0");
    }
    void stock(const char* goods, const char* ware, const char* sl, const char* cb)
    {
        // Removes a row already there for these goods and this warehouse, so the insert replaces
        // it rather than adding a second.
        db->execute("delete from Stock where P_ID = :v0 and W_Name = :v1", {goods, ware});
        db->execute("insert into Stock(P_ID,W_Name,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)",
                    {goods, ware, Money::parse(sl), Money::parse(cb)});
    }
    // One movement line of P000001; Unit_SL as Sl.
    void move(const char* when, int zt, const char* sl, const char* dj, const char* cb = "5", const char* ware = "仓库1",
              int wx = 0, const char* dzl = "1")
    {
        // The bound list has Dj before Sl, the reverse of the parameters, and :v2 fills both Sl
        // and Unit_SL. Stock is left alone, so the current stock stays as SetUp wrote it.
        db->execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Cb,dzl,Date_Time,W_Name,wx_zt)"
                    " values('X',:v0,'P000001',:v1,:v2,:v2,:v3,:v4,:v5,:v6,:v7)",
                    {zt, Money::parse(dj), Money::parse(sl), Money::parse(cb), Money::parse(dzl), when, ware, wx});
    }
    ResultSet stock3(const char* ware, const char* goods = "", const char* chain = "")
    {
        // An empty warehouse, goods or branch sets no filter.
        return db->select("exec p_S_Stock3 :W_Name,:P_ID,:rq1,:rq2,:rq3,:Chain_ID",
                          {ware, goods, "2024-03-01", "2024-03-31", "2024-04-15", chain});
    }
    static Money m(const ResultSet& rs, int row, const char* col) { return rs.at(row, QString::fromLatin1(col)).toMoney(); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, Stock3Test, QUTOVU_ENGINES);

TEST_P(Stock3Test, PeriodSumsAndStockDerivedBackwardsFromCurrentStock)
{
    move("2024-02-29 18:00:00", 2, "100", "5");  // before the period: counted nowhere
    // The first second of the period, as 23:59:59 on the 31st below is its last; dropping either
    // end would turn one of the expected quantities of 1 into 0.
    move("2024-03-01 00:00:00", 10, "1", "5");
    move("2024-03-02 09:00:00", 2, "10", "5");
    // dzl scales the amount but not the cost: 3 * 9 * 0.9 = 24.3 in xs_je, 3 * 5 = 15 in xs_cb.
    move("2024-03-05 09:00:00", 4, "3", "9", "5", "仓库1", 0, "0.9");
    // Returns are stored with a negative Sl but reported as positive figures.
    move("2024-03-06 09:00:00", 5, "-1", "9");
    move("2024-03-07 09:00:00", 3, "-2", "5");
    move("2024-03-08 09:00:00", 6, "1", "30", "5", "仓库1", 1);  // labour line
    move("2024-03-08 09:00:00", 6, "1", "30");                   // part of a repair: in no period column
    move("2024-03-09 09:00:00", 11, "1", "5");
    move("2024-03-31 23:59:59", 9, "1", "5");
    move("2024-03-10 09:00:00", 8, "2", "5", "5", "仓库2");
    move("2024-04-01 09:00:00", 4, "2", "9");           // later out: 2 at cost 5
    move("2024-04-02 09:00:00", 2, "4", "6");           // later in: 4 at 6
    move("2024-04-03 09:00:00", 6, "1", "30");          // later repair: its cost only
    // Counted by mistake, this line would raise the closing quantity from 6 to 13.
    move("2024-04-05 09:00:00", 4, "7", "9", "5", "仓库1", 1);  // labour: left out
    move("2024-04-16 09:00:00", 4, "5", "9");           // after today: left out

    const ResultSet w1 = stock3("仓库1");
    ASSERT_EQ(w1.rowCount(), 2);  // the goods with a stock row there
    EXPECT_EQ(w1.at(0, "p_id").toString(), "P000001");
    EXPECT_EQ(w1.at(1, "p_id").toString(), "P000002");
    struct Expect { const char* col; const char* value; };
    // Closing quantity: 8 now, plus 2 sold later, less 4 bought later, is 6. Closing amount: 8 * 5
    // = 40, plus 10, less 24, plus 5 for the later repair, is 31.
    for (const Expect& e : std::initializer_list<Expect>{
             {"cg_sl", "10"}, {"cg_je", "50"}, {"ct_sl", "2"}, {"ct_je", "10"}, {"xs_sl", "3"}, {"xs_je", "24.3"},
             {"xs_cb", "15"}, {"xt_sl", "1"}, {"xt_je", "9"}, {"xt_cb", "9"}, {"by_sl", "1"}, {"by_je", "5"},
             {"bs_sl", "1"}, {"bs_je", "5"}, {"cf_slc", "1"}, {"cf_cbc", "5"}, {"dr_sl", "0"}, {"kb_slr", "0"},
             {"qmsl", "6"}, {"qmje", "31"}, {"qcsl", "0"}, {"qcje", "-3"},
             {"rksl", "12"}, {"rkje", "64"}, {"cksl", "7"}, {"ckje", "44.3"}})
        EXPECT_EQ(m(w1, 0, e.col), Money::parse(e.value)) << e.col;
    for (const char* col : {"qcsl", "cg_sl", "xs_je", "qmsl", "qmje"}) EXPECT_EQ(m(w1, 1, col), Money()) << col;

    // All warehouses: 仓库2's transfer in and its stock count too.
    const ResultSet all = stock3("");
    // 仓库2 adds 2 at 5 to the closing figures: 6 + 2 = 8 and 31 + 10 = 41.
    EXPECT_EQ(m(all, 0, "dr_sl"), Money(2));
    EXPECT_EQ(m(all, 0, "qmsl"), Money(8));
    EXPECT_EQ(m(all, 0, "qmje"), Money(41));
    EXPECT_EQ(m(all, 0, "qcsl"), Money(0));
    // Branch "01" means all warehouses; another branch counts only its warehouses' movements.
    EXPECT_EQ(m(stock3("", "", "01"), 0, "qmsl"), Money(8));
    // SetUp gave 仓库2 to branch 02; the sales were all made in 仓库1, so xs_sl is 0 here.
    const ResultSet branch = stock3("", "", "02");
    EXPECT_EQ(m(branch, 0, "dr_sl"), Money(2));
    EXPECT_EQ(m(branch, 0, "xs_sl"), Money(0));
    // The goods filter (P000001's brand) and a warehouse without stock rows.
    const ResultSet brand = stock3("", "小米");
    ASSERT_EQ(brand.rowCount(), 1);
    EXPECT_EQ(brand.at(0, "p_name").toString(), db->scalar("select P_Name from PartBasic where P_ID = 'P000001'").toString());
    EXPECT_EQ(stock3("仓库3").rowCount(), 0);
}
