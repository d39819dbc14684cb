// The sales query's summary, category and flow views over a few lines
// written directly: codes and units spelt in other letter case, a goods with
// two units, a goods no longer on file, rounding at each line, both engines.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "sales/SalesQuery.h"

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class SalesQueryTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        category("91", "Phones");
        category("92", "accessories");
        for (const auto& [code, name, cls] : {std::tuple{"Ab1", "机甲", "91"}, {"B2", "耳机", "92"}, {"c3", "壳", "91"}}) goods(code, name, "T", cls);
        line(4, "AB1", "pc", "1", "100", "1", "60");
        line(4, "ab1", "PC", "2", "100", "0.9", "60");
        line(4, "Ab1", "box", "1", "1000", "1", "600");
        line(5, "B2", "pc", "-1", "20", "1", "10");
        line(4, "c3", "pc", "3", "0.3333", "1", "0.1");
        line(4, "GONE", "pc", "1", "5", "1", "1");
        line(4, "c3", "pc", "9", "9", "1", "1", "2024-05-07 09:00:00");  // after the period
    }
    void category(const char* code, const char* name)
    {
        db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName) values('', :v0, :v1)", {code, name});
    }
    // A null type or category where given none.
    void goods(const char* code, const char* name, const char* type, const char* cls)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Type,P_Unit,P_Specifications,P_StopUse) values(:v0,:v1,:v2,'pc',:v3,0)",
                    {code, name, type ? Value(type) : Value(), cls ? Value(cls) : Value()});
    }
    void line(int zt, const char* code, const char* unit, const char* sl, const char* dj, const char* dzl, const char* cb,
              const char* at = "2024-05-06 10:00:00")
    {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,T_P_Unit,Sl,Dj,dzl,Cb,Date_Time,W_Name,DW_Name,Personnel_Name,Chain_ID,ch)"
                    " values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,:v7,:v8,'W1','C1','张三','','')",
                    {QStringLiteral("CK%1").arg(++n_), zt, code, unit, m(sl), m(dj), m(dzl), m(cb), at});
    }
    Sales::SalesFilter day() const
    {
        Sales::SalesFilter f;
        f.from = f.to = QDate(2024, 5, 6);
        return f;
    }
    int n_ = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SalesQueryTest, QUTOVU_ENGINES);

TEST_P(SalesQueryTest, TheSummaryMergesCodesAndUnitsAsTheTablesCompareThemInTheirOrder)
{
    const ResultSet s = Sales::salesSummary(*db, day());
    struct Row { const char* code; const char* unit; const char* name; const char* sl; const char* cb; const char* je; const char* lr; };
    // The goods no longer on file is left out; a line's products round
    // each on its own (0.3333 x 3).
    const Row want[] = {
        {"ab1", "box", "机甲", "1", "600", "1000", "400"},
        {"ab1", "pc", "机甲", "3", "180", "280", "100"},
        {"b2", "pc", "耳机", "-1", "-10", "-20", "-10"},
        {"c3", "pc", "壳", "3", "0.3", "0.9999", "0.6999"},
    };
    ASSERT_EQ(s.rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        const Row& w = want[r];
        EXPECT_EQ(s.at(r, "P_ID").toString().toLower(), QString::fromLatin1(w.code)) << r;
        EXPECT_EQ(s.at(r, "T_P_Unit").toString().toLower(), QString::fromLatin1(w.unit)) << r;
        EXPECT_EQ(s.at(r, "P_Name").toString(), QString::fromUtf8(w.name)) << r;
        EXPECT_EQ(s.at(r, "P_Type").toString(), "T") << r;
        EXPECT_EQ(s.at(r, "NoteName").toString(), r == 2 ? "accessories" : "Phones") << r;
        EXPECT_EQ(s.at(r, "xssl").toMoney(), m(w.sl)) << r;
        EXPECT_EQ(s.at(r, "xscb").toMoney(), m(w.cb)) << r;
        EXPECT_EQ(s.at(r, "xsje").toMoney(), m(w.je)) << r;
        EXPECT_EQ(s.at(r, "lr").toMoney(), m(w.lr)) << r;
        EXPECT_TRUE(s.column(5).isMoney());
    }
    // A goods filter reads the same sums.
    Sales::SalesFilter f = day();
    f.text = "b1";
    const ResultSet one = Sales::salesSummary(*db, f);
    ASSERT_EQ(one.rowCount(), 2);
    EXPECT_EQ(one.at(1, "xsje").toMoney(), Money(280));
    f.text = "nothing";
    EXPECT_EQ(Sales::salesSummary(*db, f).rowCount(), 0);
}

TEST_P(SalesQueryTest, TheCategoriesAddUpTheirGoodsInTheirOrder)
{
    const auto rows = Sales::salesByCategory(*db, day());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].splx, "accessories");
    EXPECT_EQ(rows[0].xssl, Money());
    EXPECT_EQ(rows[0].thsl, Money(1));
    EXPECT_EQ(rows[0].thje, Money(20));
    EXPECT_EQ(rows[0].zsl, Money(-1));
    EXPECT_EQ(rows[0].zje, Money(-20));
    EXPECT_EQ(rows[1].splx, "Phones");
    EXPECT_EQ(rows[1].xssl, Money(7));
    EXPECT_EQ(rows[1].xsje, m("1280.9999"));  // 100 + 2 x 0.9 x 100 + 1000 + 3 x 0.3333
    EXPECT_EQ(rows[1].thsl, Money());
    EXPECT_EQ(rows[1].zje, m("1280.9999"));
    Sales::SalesFilter f = day();
    f.categories = {"92"};
    const auto only = Sales::salesByCategory(*db, f);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].thje, Money(20));
}

TEST_P(SalesQueryTest, TheFlowNamesEachLinesGoodsInEveryLetterCase)
{
    const ResultSet all = Sales::salesFlow(*db, day());
    ASSERT_EQ(all.rowCount(), 6);
    QStringList names;
    for (int r = 0; r < all.rowCount(); ++r) names << all.at(r, "P_ID").toString() + "=" + all.at(r, "P_Name").toString();
    // Newest first; the goods no longer on file without a name.
    EXPECT_EQ(names, QStringList({"GONE=", "c3=壳", "B2=耳机", "Ab1=机甲", "ab1=机甲", "AB1=机甲"}));
    EXPECT_EQ(all.at(4, "zje").toMoney(), Money(180));
    EXPECT_EQ(all.at(4, "lr").toMoney(), Money(60));
    EXPECT_TRUE(all.column(all.columnCount() - 1).isMoney());
    // Through a goods filter the names come from the join: the same.
    Sales::SalesFilter f = day();
    f.text = "ab1";
    const ResultSet some = Sales::salesFlow(*db, f);
    ASSERT_EQ(some.rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(some.at(r, "P_Name").toString(), "机甲") << r;
}

// The goods' category rows are joined as the goods table joins the
// categories: a category code in other letter case, two category rows of
// one code, a goods without a category and one whose category is gone.
TEST_P(SalesQueryTest, TheGoodsMeetTheirCategoriesAsTheTablesJoinThem)
{
    category("K7", "Cases");
    category("k7", "Covers");
    goods("D4", "膜", "T", "k7");
    goods("E5", "线", nullptr, nullptr);
    goods("F6", "座", "T", "99");
    line(4, "d4", "pc", "2", "10", "1", "4");
    line(4, "E5", "pc", "1", "7", "1", "3");
    line(5, "f6", "pc", "-1", "8", "1", "5");
    const ResultSet joined = db->select(
        "select b.P_ID, c.NoteName from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
        " where b.P_ID in ('D4','E5','F6') order by b.P_ID, c.ID");
    QStringList want;
    for (int r = 0; r < joined.rowCount(); ++r)
        want << joined.at(r, 0).toString() + "=" + (joined.at(r, 1).isNull() ? QStringLiteral("null") : joined.at(r, 1).toString());
    EXPECT_EQ(want, QStringList({"D4=Cases", "D4=Covers", "E5=null", "F6=null"}));
    const ResultSet s = Sales::salesSummary(*db, day());
    QStringList got;
    for (int r = 0; r < s.rowCount(); ++r) {
        const QString code = s.at(r, "P_ID").toString();
        if (code.compare("d4", Qt::CaseInsensitive) && code.compare("e5", Qt::CaseInsensitive) && code.compare("f6", Qt::CaseInsensitive))
            continue;
        got << code.toUpper() + "=" + (s.at(r, "NoteName").isNull() ? QStringLiteral("null") : s.at(r, "NoteName").toString());
        EXPECT_EQ(s.at(r, "P_Type").isNull(), code == "E5") << r;
    }
    EXPECT_EQ(got, want);
    // Each category row counts its goods; the goods without one count
    // under no name.
    QStringList cats;
    for (const auto& c : Sales::salesByCategory(*db, day())) cats << c.splx + "=" + c.zje.toString();
    EXPECT_EQ(cats, QStringList({"=-1", "accessories=-20", "Cases=20", "Covers=20", "Phones=1280.9999"}));
}

// Two category rows whose names differ only in letter case are one
// category, spelt as the row of its first goods in code order spells it,
// whatever the rows' own order.
TEST_P(SalesQueryTest, ACategoryIsSpeltAsItsFirstGoodsNamesIt)
{
    category("M8", "CASES");
    category("N9", "cases");
    goods("Z9", "套", "T", "M8");
    goods("A0", "袋", "T", "N9");
    line(4, "Z9", "pc", "1", "10", "1", "4");
    line(4, "a0", "pc", "2", "10", "1", "4");
    QStringList cats;
    for (const auto& c : Sales::salesByCategory(*db, day())) cats << c.splx + "=" + c.zje.toString();
    EXPECT_EQ(cats, QStringList({"accessories=-20", "cases=30", "Phones=1280.9999"}));
}

// Newest first by number, whatever the lines' times: a line written last
// with an earlier time still comes first.
TEST_P(SalesQueryTest, TheFlowPutsTheLinesNewestFirstByNumber)
{
    line(4, "B2", "pc", "1", "20", "1", "10", "2024-05-06 08:00:00");
    line(5, "c3", "pc", "-1", "0.3333", "1", "0.1", "2024-05-06 07:00:00");
    for (const bool byGoods : {false, true}) {
        Sales::SalesFilter f = day();
        if (byGoods) f.categories = {"91", "92"};
        const ResultSet all = Sales::salesFlow(*db, f);
        ASSERT_GE(all.rowCount(), 2);
        for (int r = 1; r < all.rowCount(); ++r) EXPECT_GT(all.at(r - 1, "Auto_ID").toInt(), all.at(r, "Auto_ID").toInt()) << r;
        EXPECT_EQ(all.at(0, "Zt").toInt(), 5);
        EXPECT_EQ(all.at(1, "P_ID").toString(), "B2");
    }
}

// A sum is null only when each of its terms is: a zero quantity counts,
// a missing one does not.
TEST_P(SalesQueryTest, TheSummaryTellsZeroFromMissing)
{
    for (const char* values : {"0, 5, 1, null", "null, 3, 1, 2"})
        db->execute(QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,T_P_Unit,Sl,Dj,dzl,Cb,Date_Time,W_Name,DW_Name,Chain_ID,ch)"
                                   " values('CK9',4,'','B2','box',%1,'2024-05-06 11:00:00','W1','C1','','')")
                        .arg(QString::fromLatin1(values)));
    const ResultSet s = Sales::salesSummary(*db, day());
    int found = 0;
    for (int r = 0; r < s.rowCount(); ++r) {
        if (s.at(r, "T_P_Unit").toString() != "box" || s.at(r, "P_ID").toString() != "B2") continue;
        ++found;
        EXPECT_FALSE(s.at(r, "xssl").isNull());
        EXPECT_EQ(s.at(r, "xssl").toMoney(), Money());
        EXPECT_TRUE(s.at(r, "xscb").isNull());
        EXPECT_EQ(s.at(r, "xsje").toMoney(), Money());
        EXPECT_FALSE(s.at(r, "xsje").isNull());
        EXPECT_TRUE(s.at(r, "lr").isNull());
    }
    EXPECT_EQ(found, 1);
}
