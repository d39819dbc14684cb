// The POS price promotions: the final prices of the preview, the price
// change of one goods with its grade discounts and category, the bulk
// change, the buy-N-get-gifts schemes and the change log, with the saves
// all or nothing, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "customers/Promotions.h"

namespace {

// Checks the price promotions by saving inputs through Promotions and reading back the settings,
// grade discounts, schemes and log rows they leave. The fixture gives every test the same three
// member grades and a category of three goods, and priceOf supplies a valid input that a test then
// alters. The preview is tested on rows inserted directly, so its arithmetic does not depend on
// the save functions. Several saves are repeated with a fault at each statement in turn, comparing
// full dumps to show that a failed save leaves nothing behind.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }
// A fixed clock, passed to the saves in place of the current time. Scheme numbers are built from
// it down to the second, and the change log is searched by its date.
const QDateTime kNow(QDate(2024, 5, 6), QTime(10, 0, 0));

// Gives an input that savePrice accepts, with no special price and no category or grade changes
// switched on. Tests turn on just what they examine.
Promotions::PriceInput priceOf(const char* goods)
{
    Promotions::PriceInput p;
    p.goods = QString::fromUtf8(goods);
    p.category = QStringLiteral("00000099");
    p.retail = Money(100);
    p.member = Money(90);
    // The amounts are held twice, as Money for the settings and as text for the change log. A test
    // that changes a price has to change both, or the log shows the old text.
    p.retailText = QStringLiteral("100.00");
    p.memberText = QStringLiteral("90.00");
    p.dzlText = QStringLiteral("1.000");
    p.tjjeText = p.hytjjeText = QStringLiteral("0.00");
    p.from = p.to = kNow.date();
    return p;
}

}  // namespace

class PromotionsTest : public ProcOnEngines {
protected:
    // Sets up three grades with rates 0.95, 0.8 and 0.9, and P000001 at 100 retail and 90 for
    // members. The expected prices in the tests are worked out from these figures.
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        const char* grades[][2] = {{"普通会员", "0.95"}, {"金卡", "0.8"}, {"银卡", "0.9"}};
        for (const auto& g : grades)
            db->execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values(:v0,:v1,:v2,0,0,'无')", {g[0], m(g[1]), Money(10)});
        // P000001 .. P000003 share one category.
        db->execute("update PartBasic set P_Specifications = '00000099' where P_ID in ('P000001','P000002','P000003')");
        db->execute("update PartBasic set P_RetailPrice = :v0, P_Member_Price = :v1 where P_ID = 'P000001'", {Money(100), Money(90)});
        db->execute("update PartBasic set P_RetailPrice = :v0 where P_ID = 'P000002'", {Money(50)});
    }
    // A column name cannot be bound as a parameter, so it is put into the statement text; col must
    // be a column name written in the test. The goods code is bound.
    Value setting(const char* goods, const char* col)
    {
        return db->scalar(QStringLiteral("select %1 from Part_Money where P_ID = :v0").arg(QString::fromLatin1(col)), {goods});
    }
    // The text continues after "from", so it holds a table name and, where needed, a where clause
    // whose parameters are given in p.
    int count(const QString& sql, const Params& p = {}) { return int(db->scalar("select count(*) from " + sql, p).toInt()); }
};

// One goods, three grades: the four member rules and the non-member rule.
TEST_P(PromotionsTest, PreviewGivesEachCustomerKindItsRule)
{
    struct Case {
        const char* name;
        // When set, the stored special prices replace the discounts and the shown rate goes back
        // to 1.000.
        bool sptj;
        // Decides how the goods rate and the grade rate meet: 1 multiplies them and 0 takes the
        // lower one.
        int zsz;
        const char* goldGoodsRate;  // Member_dzl of 金卡, "" for none
        const char* dzl;
        // non-member, 普通会员, 金卡, 银卡: final rate and price
        const char* finals[4][2];
    };
    // With a goods rate of 0.9, 普通会员 at 0.95 gets 0.9 x 0.95 = 0.855 and 90 x 0.855 = 76.95 when
    // discounts combine, but 90 x 0.9 = 81.00 when the lowest rate wins. A rate set for the grade
    // on this goods overrides both and applies to the retail price: 金卡 at 0.5 pays 100 x 0.5 =
    // 50.00, not 45.00. Non-members pay the retail price times the goods rate, 90.00.
    const Case cases[] = {
        {"special price", true, 0, "", "0.9", {{"1.000", "70.00"}, {"1.000", "60.00"}, {"1.000", "60.00"}, {"1.000", "60.00"}}},
        {"grade row of the goods", false, 0, "0.5", "0.9", {{"0.900", "90.00"}, {"0.900", "81.00"}, {"0.500", "50.00"}, {"0.900", "81.00"}}},
        {"discount on discount", false, 1, "", "0.9", {{"0.900", "90.00"}, {"0.855", "76.95"}, {"0.720", "64.80"}, {"0.810", "72.90"}}},
        // the lowest rate; 银卡 ties with the goods rate and shows it
        {"lowest rate", false, 0, "", "0.9", {{"0.900", "90.00"}, {"0.900", "81.00"}, {"0.800", "72.00"}, {"0.900", "81.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows of the case before must go first. Otherwise
        // the 0.5 rate for 金卡 would carry over into the later cases.
        db->execute("delete from Part_Money");
        db->execute("delete from Member_dzl");
        // The special prices 70 and 60 are stored in all the cases, which shows that they have no
        // effect while sptj is off.
        db->execute("insert into Part_Money(P_ID,dzl,sptj,tjje,hytjje,rq_zt,zsz_zt) values('P000001',:v0,:v1,:v2,:v3,0,:v4)",
                    {m(c.dzl), Value(c.sptj), Money(70), Money(60), c.zsz});
        if (*c.goldGoodsRate) db->execute("insert into Member_dzl(hylx,P_ID,dzl) values('金卡','P000001',:v0)", {m(c.goldGoodsRate)});
        const auto rows = Promotions::preview(*db, "P000001");
        // One row for non-members and one per grade. Fatal, since the rows are read by index from
        // here on.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].kind, "非会员");
        EXPECT_EQ(rows[2].kind, "金卡");
        // The rate is shown with three decimals, so the typed 0.5 is expected as 0.500, and a
        // missing grade row as 无.
        EXPECT_EQ(rows[2].goodsGradeDzl, *c.goldGoodsRate ? QString::fromLatin1(c.goldGoodsRate) + "00" : QStringLiteral("无"));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[size_t(i)].final.rate.format(3), c.finals[i][0]) << i;
            EXPECT_EQ(rows[size_t(i)].final.price.format(2), c.finals[i][1]) << i;
        }
    }
    // A goods never edited: retail price for non-members, member price times
    // the lower rate for the grades.
    const auto plain = Promotions::preview(*db, "P000002");
    EXPECT_EQ(plain[0].final.price, Money(50));
    EXPECT_EQ(plain[1].dzl, Money(1));
    // Without a settings row the goods rate counts as 1, so the 0.8 of 金卡 is the lower one.
    EXPECT_EQ(plain[2].final.rate, m("0.8"));
}

TEST_P(PromotionsTest, SinglePriceChecksAndWrites)
{
    auto p = priceOf("P000001");
    p.sptj = true;
    p.period = Promotions::SpecialWeekdays;
    // One dump covers both refusals below, as neither may write anything.
    const QString before = dump();
    EXPECT_EQ(Promotions::savePrice(*db, p, "admin", "", kNow).refusal, "请选择特价商品的星期！");
    p.period = Promotions::SpecialDates;
    // One day before the start is the nearest end date that must be refused. The same day for both
    // is what priceOf sets.
    p.to = p.from.addDays(-1);
    EXPECT_EQ(Promotions::savePrice(*db, p, "admin", "", kNow).refusal, "特价开始日期大于截止日期，请重新设置！");
    EXPECT_EQ(dump(), before);

    p.period = Promotions::SpecialWeekdays;
    // Only the first and the last day are ticked, which also fixes the order in which the flags
    // are written: 1000001.
    p.week = {true, false, false, false, false, false, true};
    // A rate above 1 would raise the price, so capRate brings 1.2 down to 1.
    p.dzl = Promotions::capRate("1.2");
    p.tjje = Money(80);
    p.hytjje = Money(75);
    // The log line checked below is put together from these texts, so they are set along with the
    // amounts.
    p.tjjeText = "80.00";
    p.hytjjeText = "75.00";
    p.mode = Promotions::DiscountOnDiscount;
    ASSERT_TRUE(Promotions::savePrice(*db, p, "admin", "B1", kNow).posted);
    EXPECT_EQ(setting("P000001", "rq3").toString(), "1000001");
    EXPECT_EQ(setting("P000001", "rq_zt").toInt(), 2);
    EXPECT_EQ(setting("P000001", "dzl").toMoney(), Money(1));
    EXPECT_EQ(setting("P000001", "zsz_zt").toInt(), 1);
    // With weekdays chosen the dates are not stored, even though the input still has a from and a
    // to.
    EXPECT_EQ(setting("P000001", "rq1").toString(), "");
    EXPECT_EQ(db->scalar("select bz from Part_Money_mx").toString(),
              "[零售价格:100.00];[会员售价:90.00];[零售折扣:1.000];启用特价.[普通特价:80.00];[会员特价:75.00]");

    // A second save updates the one row; off keeps the typed prices.
    p.sptj = false;
    p.period = Promotions::SpecialAlways;
    ASSERT_TRUE(Promotions::savePrice(*db, p, "admin", "B1", kNow).posted);
    // The settings hold one row per goods, so the second save has to update it. The log, in
    // contrast, gains a line with each save, and the newest is read by the highest id.
    EXPECT_EQ(count("Part_Money where P_ID = 'P000001'"), 1);
    EXPECT_EQ(setting("P000001", "sptj").toBool(), false);
    EXPECT_EQ(setting("P000001", "tjje").toMoney(), Money(80));
    EXPECT_TRUE(db->scalar("select bz from Part_Money_mx order by id desc LIMIT 1").toString().endsWith(";未启用特价."));
    // An empty field means no discount, not a rate of zero, which would make the goods free.
    EXPECT_EQ(Promotions::capRate(""), Money(1));
    EXPECT_EQ(Promotions::capRate("0.85"), m("0.85"));
}

TEST_P(PromotionsTest, CategoryDiscountAndGradeDiscounts)
{
    auto p = priceOf("P000001");
    p.dzl = m("0.9");
    p.categoryDiscount = true;
    ASSERT_TRUE(Promotions::savePrice(*db, p, "admin", "", kNow).posted);
    // One save for P000001 reaches its whole category, creating the rows that P000002 and P000003
    // lacked.
    EXPECT_EQ(count("Part_Money where dzl = :v0", {m("0.9")}), 3);  // the two others had no row
    // Only the discount spreads through the category; a row created this way starts without a
    // special price.
    EXPECT_EQ(setting("P000003", "sptj").toBool(), false);

    // The grade discounts: ticked or not, for the goods or its category.
    struct Case {
        bool on, category;
        int goodsRows, categoryRows;
    };
    // Each case starts from 3 grades x 3 goods = 9 rows. Turning the grades off removes the 3 rows
    // of the goods and leaves 6, or removes all 9 when the category is included. Turning them on
    // replaces rows, so the totals stay at 3 and 9.
    const Case cases[] = {{true, false, 3, 9}, {true, true, 3, 9}, {false, false, 0, 6}, {false, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << c.category);
        // Seeds the rows anew, because the cases with the grades off delete them. The starting
        // rate 0.7 differs from the saved ones, so a row that was not rewritten can be told apart.
        db->execute("delete from Member_dzl");
        for (const char* g : {"普通会员", "金卡", "银卡"})
            for (const char* goods : {"P000001", "P000002", "P000003"})
                db->execute("insert into Member_dzl(hylx,P_ID,dzl) values(:v0,:v1,:v2)", {g, goods, m("0.7")});
        auto q = priceOf("P000001");
        q.gradesOn = c.on;
        q.categoryGrades = c.category;
        q.grades = {{"普通会员", m("0.6")}, {"金卡", m("0.5")}, {"银卡", m("0.55")}};
        ASSERT_TRUE(Promotions::savePrice(*db, q, "admin", "", kNow).posted);
        EXPECT_EQ(count("Member_dzl where P_ID = 'P000001'"), c.goodsRows);
        EXPECT_EQ(count("Member_dzl"), c.categoryRows);
        // The row count alone would not show a change, so the value proves that 0.7 was replaced
        // by 0.5.
        if (c.on) EXPECT_EQ(db->scalar("select dzl from Member_dzl where hylx = '金卡' and P_ID = 'P000001'").toMoney(), m("0.5"));
    }
}

TEST_P(PromotionsTest, BulkChangeOverRetailPrices)
{
    // P000001 gets a row and P000002 has none, so the one bulk save has to update the first and
    // insert the second.
    db->execute("insert into Part_Money(P_ID,dzl,sptj,tjje,hytjje,rq_zt,zsz_zt) values('P000001',:v0,:v1,:v0,:v0,0,1)",
                {Money(1), Value(false)});
    Promotions::BulkInput b;
    b.sptj = true;
    // In a bulk change these are rates on each goods' own retail price, not amounts: 0.9 gives 90
    // for a price of 100 and 45 for a price of 50.
    b.tj = m("0.9");
    b.hytj = m("0.8");
    b.dzlText = "1.000";
    b.tjText = "0.900";
    b.hytjText = "0.800";
    ASSERT_TRUE(Promotions::saveBulk(*db, {"P000001", "P000002"}, b, "admin", "", kNow).posted);
    EXPECT_EQ(setting("P000001", "tjje").toMoney(), Money(90));
    EXPECT_EQ(setting("P000002", "tjje").toMoney(), Money(45));
    EXPECT_EQ(setting("P000002", "hytjje").toMoney(), Money(40));
    EXPECT_EQ(setting("P000001", "zsz_zt").toInt(), 1);  // left as it was
    // The log gets one line for each goods in the list, with the same text.
    EXPECT_EQ(count("Part_Money_mx where bz = :v0", {QStringLiteral("批量调价,[零售折扣:1.000];启用特价,[普通折扣:0.900],[会员折扣:0.800]")}),
              2);

    // A failure anywhere leaves every goods as it was.
    b.tj = m("0.5");
    const QString before = dump();
    // Moves the fault one statement further until the save gets through. With three goods in the
    // list, many of the faults fall after earlier goods have been written, which is where a
    // partial change would show.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = Promotions::saveBulk(*db, {"P000001", "P000002", "P000003"}, b, "admin", "", kNow);
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_FALSE(r.error.isEmpty());
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 40);
    }
    // 50 x 0.5 = 25: the attempt that finally got through did apply the new rate.
    EXPECT_EQ(setting("P000002", "tjje").toMoney(), Money(25));
}

TEST_P(PromotionsTest, SinglePriceIsAllOrNothing)
{
    auto p = priceOf("P000001");
    // The widest save is used, covering the goods, the category discount and the category grades,
    // so that the faults reach all of these writes.
    p.categoryDiscount = p.gradesOn = p.categoryGrades = true;
    p.grades = {{"金卡", m("0.5")}};
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = Promotions::savePrice(*db, p, "admin", "", kNow);
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty());
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 40);
    }
    // Makes sure that faults were really raised; a save that succeeded at once would pass the loop
    // without testing anything.
    EXPECT_GE(failed, 5);
}

TEST_P(PromotionsTest, SchemesWithTheirGifts)
{
    // The input has no gifts yet, so the first save is refused. Its id is empty as well, which
    // makes the later saves create new schemes.
    Promotions::SchemeInput s;
    s.goods = "P000001";
    s.xssl = Money(2);
    s.bz = "x";
    EXPECT_EQ(Promotions::saveScheme(*db, s, "admin", kNow).refusal, "请选择要赠送的商品！");
    s.gifts = {{"P000002", Money(1), ""}, {"P000003", m("0.5"), "半"}};
    const auto a = Promotions::saveScheme(*db, s, "admin", kNow);
    ASSERT_TRUE(a.posted) << a.error.toStdString();
    const auto b = Promotions::saveScheme(*db, s, "admin", kNow);  // the same second
    ASSERT_TRUE(b.posted) << b.error.toStdString();
    EXPECT_EQ(a.number, "20240506100000");
    // The number is the time to the second, so a second scheme in the same second takes the next
    // free value instead of colliding.
    EXPECT_EQ(b.number, "20240506100001");
    // The text is composed on saving: the quantity to buy, then the sum of the gifts, 1 + 0.5 =
    // 1.5.
    EXPECT_EQ(db->scalar("select zsfs from cxfa where id = :v0", {a.number}).toString(), "买2送1.5");
    EXPECT_EQ(db->scalar("select ksrq from cxfa where id = :v0", {a.number}).toString(), "");

    // Editing replaces every gift line.
    s.id = a.number;
    s.gifts = {{"P000004", Money(3), ""}};
    s.period = true;
    s.from = QDate(2024, 5, 1);
    s.to = QDate(2024, 5, 31);
    ASSERT_TRUE(Promotions::saveScheme(*db, s, "admin", kNow).posted);
    // The two old gifts are gone and the new one stands alone, so lines are neither merged nor
    // added.
    const ResultSet g = Promotions::gifts(*db, a.number);
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.at(0, 0).toString(), "P000004");
    EXPECT_EQ(db->scalar("select jzrq from cxfa where id = :v0", {a.number}).toString(), "2024-05-31");

    // Disabled schemes only with "显示禁用设置"; deleting takes the gifts.
    ASSERT_TRUE(Promotions::setEnabled(*db, b.number, false, "admin").posted);
    // The disabled scheme is still stored, and passing true brings it back into the list.
    EXPECT_EQ(Promotions::schemes(*db, "", false).rowCount(), 1);
    EXPECT_EQ(Promotions::schemes(*db, "", true).rowCount(), 2);
    ASSERT_TRUE(Promotions::deleteScheme(*db, b.number, "admin").posted);
    EXPECT_EQ(count("cxfamx where cxfa_id = :v0", {b.number}), 0);
    EXPECT_EQ(count("cxfa"), 1);

    // An edit that fails anywhere keeps the scheme and its lines.
    s.gifts = {{"P000005", Money(1), ""}, {"P000006", Money(1), ""}};
    // The edit now has two gift lines, so a fault can fall between them, after the old line has
    // been dealt with.
    const QString before = dump();
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = Promotions::saveScheme(*db, s, "admin", kNow);
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 20);
    }
}

TEST_P(PromotionsTest, ChangeLogAndFiltersTakeTypedTextLiterally)
{
    ASSERT_TRUE(Promotions::savePrice(*db, priceOf("P000001"), "admin", "", kNow).posted);
    // The period includes both its end days, as a change made on that very day is found with the
    // same date for both.
    EXPECT_EQ(Promotions::changeLog(*db, kNow.date(), kNow.date(), "").rowCount(), 1);
    EXPECT_EQ(Promotions::changeLog(*db, kNow.date().addDays(1), kNow.date().addDays(2), "").rowCount(), 0);
    EXPECT_EQ(Promotions::goods(*db, "", "%").rowCount(), 0);
    // As a wildcard the underscore would match P000001 and its neighbours, so finding nothing
    // proves a literal search.
    EXPECT_EQ(Promotions::goods(*db, "", "P00000_").rowCount(), 0);
    // The category is passed as a quoted list, unlike the typed text in the last parameter.
    EXPECT_EQ(Promotions::goods(*db, "'00000099'", "").rowCount(), 3);
    // The quote is searched for as an ordinary character, and no goods contains this text.
    EXPECT_EQ(Promotions::goods(*db, "", "' or 1=1 --").rowCount(), 0);
    // A refusal of the right changes nothing.
    db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                " values('09','李四','',1,1,'','','0000000000000000000000','','','','')");
    const QString before = dump();
    // The input is valid and was accepted for admin above, so only the user can be the reason for
    // the refusal.
    EXPECT_FALSE(Promotions::savePrice(*db, priceOf("P000001"), "李四", "", kNow).refusal.isEmpty());
    EXPECT_EQ(dump(), before);
}

// The goods list: a goods with its settings row shows them, one without
// shows the defaults (rate 1, no special price, every period empty), a
// null member price shows as zero; the settings keep their names and money
// types, and the filters narrow the same rows.
TEST_P(PromotionsTest, TheGoodsListShowsEachGoodsSettingsOrTheirDefaults)
{
    db->execute("insert into Part_Money(P_ID,dzl,sptj,tjje,hytjje,rq_zt,rq1,rq2,rq3,zsz_zt) values('P000002',:v0,1,:v1,:v2,1,'2024-05-01',"
                "'2024-05-31',null,1)",
                {m("0.85"), m("45.5"), m("40")});
    db->execute("update PartBasic set P_Member_Price = :v0 where P_ID = 'P000002'", {Money(45)});
    db->execute("update PartBasic set P_Member_Price = null where P_ID = 'P000003'");
    const ResultSet rs = Promotions::goods(*db, "'00000099'", "");
    ASSERT_EQ(rs.rowCount(), 3);
    const char* money[] = {"P_RetailPrice", "dzl", "tjje", "hytjje", "P_Member_Price"};
    // The column types are checked apart from the values, because a column that comes from a
    // default or a null could lose its money type.
    for (const char* c : money) EXPECT_TRUE(rs.column(rs.indexOf(c)).isMoney()) << c;
    for (const char* c : {"sptj", "rq_zt", "rq1", "zsz_zt", "cx"}) EXPECT_FALSE(rs.column(rs.indexOf(c)).isMoney()) << c;
    struct Row {
        const char* goods;
        const char* dzl;
        int sptj;
        const char* tjje;
        const char* hytjje;
        int rqZt;
        const char* rq1;
        const char* rq3;
        int zsz;
        const char* member;
    };
    // P000001 and P000003 have no settings row and show the defaults. P000002 has one whose rq3 is
    // null. The rows are expected in the order of their codes.
    const Row want[] = {{"P000001", "1", 0, "0", "0", 0, "", "", 0, "90"},
                        {"P000002", "0.85", 1, "45.5", "40", 1, "2024-05-01", "", 1, "45"},
                        {"P000003", "1", 0, "0", "0", 0, "", "", 0, "0"}};
    for (int r = 0; r < 3; ++r) {
        const Row& w = want[r];
        SCOPED_TRACE(w.goods);
        EXPECT_EQ(rs.at(r, "P_ID").toString(), QString::fromLatin1(w.goods));
        EXPECT_EQ(rs.at(r, "dzl"), Value(m(w.dzl)));
        EXPECT_EQ(rs.at(r, "sptj").toInt(), w.sptj);
        EXPECT_EQ(rs.at(r, "tjje"), Value(m(w.tjje)));
        EXPECT_EQ(rs.at(r, "hytjje"), Value(m(w.hytjje)));
        EXPECT_EQ(rs.at(r, "rq_zt").toInt(), w.rqZt);
        EXPECT_EQ(rs.at(r, "rq1").toString(), QString::fromLatin1(w.rq1));
        EXPECT_EQ(rs.at(r, "rq3").toString(), QString::fromLatin1(w.rq3));
        // An empty text and a null both read as an empty string, so the check above cannot tell
        // them apart; this one can.
        EXPECT_FALSE(rs.at(r, "rq3").isNull());
        EXPECT_EQ(rs.at(r, "zsz_zt").toInt(), w.zsz);
        EXPECT_EQ(rs.at(r, "P_Member_Price"), Value(m(w.member)));
    }
    // Both filters apply together: the category alone gives 3 goods and the text narrows them to
    // 1.
    EXPECT_EQ(Promotions::goods(*db, "'00000099'", "P000002").rowCount(), 1);
}

// Runs these tests once for each engine listed in QUTOVU_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, PromotionsTest, QUTOVU_ENGINES);
