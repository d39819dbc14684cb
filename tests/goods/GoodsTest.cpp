// The goods record: automatic codes, the editor's save rules, the category
// refusals, the goods list's query, deletion and disabling.

#include "ProcFixture.h"

#include "goods/Goods.h"
#include "session/CategoryTree.h"

using namespace Goods;

namespace {

// A record that passes checkRecord as it stands; tests then spoil or change single fields. The
// default category 00000002 is one that the fixture's database has.
PartBasicRecord record(const QString& code, const QString& category = QStringLiteral("00000002"))
{
    PartBasicRecord r;
    r.P_ID = code;
    r.P_Name = QStringLiteral("华为Mate60");
    r.P_NameShort = QStringLiteral("HWMATE60");
    r.P_Specifications = category;
    r.P_Unit = QStringLiteral("台");
    r.prices[6] = Money(4999);
    r.prices[8] = Money(4999);
    return r;
}

}  // namespace

// Adds two shortcuts for reading a single value to the fixture's seeded database.
class GoodsTest : public ProcFixture {
protected:
    int count(const char* sql, const Params& p = {}) { return int(db->scalar(sql, p).toInt()); }
    QString cell(const char* sql, const Params& p = {}) { return db->scalar(sql, p).toString(); }
};

TEST_F(GoodsTest, AutomaticCodeFollowsTheHighestNumericCode)
{
    struct Case {
        QStringList codes;
        bool on;
        const char* expected;
    };
    // The highest code plus one is padded to five digits, 42 giving 00043, and grows beyond that
    // when needed, 99999 giving 100000. A single code that is not numeric, such as A100, or the
    // switch being off gives no code.
    const Case cases[] = {
        {{}, true, "00001"},
        {{"00042", "00007"}, true, "00043"},
        {{"99999"}, true, "100000"},
        {{"00042", "A100"}, true, ""},
        {{"00042"}, false, ""},
    };
    for (const Case& c : cases) {
        // Clears the seeded goods and those of the previous case, since the next code depends on
        // the whole table.
        db->execute("delete from PartBasic");
        for (const QString& code : c.codes) db->execute("insert into PartBasic(P_ID,P_Name) values(:v0,'x')", {code});
        EXPECT_EQ(nextGoodsCode(*db, c.on), QString::fromUtf8(c.expected)) << c.codes.join(",").toStdString();
    }
}

TEST_F(GoodsTest, MissingCodeNameOrCategoryIsRefusedBeforeAnythingIsWritten)
{
    // checkRecord works on the record alone, without the database. It reports the first problem
    // together with the number of the input box to go to.
    PartBasicRecord r = record(" ");
    EXPECT_EQ(checkRecord(r).message, "商品编码不能为空，请重新输入！");
    EXPECT_EQ(checkRecord(r).box, 0);
    r = record("00001");
    r.P_Name = "  ";
    EXPECT_EQ(checkRecord(r).message, "商品名称不能为空，请重新输入！");
    r = record("00001", " ");
    EXPECT_EQ(checkRecord(r).box, 2);
    EXPECT_FALSE(checkRecord(record("00001")).refused());
    // No price of the goods is below 0; the box of the price is named.
    r = record("00001");
    r.prices[6] = Money(-3999);
    EXPECT_EQ(checkRecord(r).message, priceNames()[6] + "不能小于0！");
    EXPECT_EQ(checkRecord(r).box, kFirstPriceBox + 6);
    // Zero is allowed; only amounts below it are refused.
    r.prices[6] = Money();
    EXPECT_FALSE(checkRecord(r).refused());
}

TEST_F(GoodsTest, SaveWritesTheRecordWithUnitRelationAndTrimmedCode)
{
    // The blanks around the code must not reach the table: the query below finds the goods by the
    // bare 00100.
    PartBasicRecord r = record(" 00100 ");
    r.P_A_Unit = "条";
    r.P_Unit = "盒";
    r.Unit_Connec = 10;
    r.P_Tm1 = "6900";
    r.bxq = 24;
    r.tc = 2;
    r.Tc_Money = Money(5);
    r.p_pz = checkListText({"耳机", "充电器"});
    // The first flag marks a new record, the second spreads the commission over the category.
    ASSERT_EQ(saveRecord(*db, r, true, false), SaveResult::Saved);
    const ResultSet rs = db->select("select * from PartBasic where P_ID = '00100'");
    ASSERT_EQ(rs.rowCount(), 1);
    // The relation text is put together from the larger unit, the factor and the base unit.
    EXPECT_EQ(rs.at(0, "Unit_Connec_BZ").toString(), "1条=10盒");
    EXPECT_EQ(rs.at(0, "P_Tm1").toString(), "6900");
    // bxq is stored in two columns, which have to agree.
    EXPECT_EQ(rs.at(0, "P_Useful_Life").toInt(), 24);
    EXPECT_EQ(rs.at(0, "bxq").toInt(), 24);
    EXPECT_EQ(rs.at(0, "P_RetailPrice").toMoney(), Money(4999));
    EXPECT_EQ(rs.at(0, "Lately_PurchasePrice").toMoney(), Money());
    EXPECT_EQ(rs.at(0, "Tc_Money").toMoney(), Money(5));
    EXPECT_EQ(rs.at(0, "p_pz").toString(), "[耳机,充电器]");
    // Items that are no longer offered, here 旧项, drop out when the stored text is read back.
    EXPECT_EQ(checkListItems("[充电器,旧项]", {"耳机", "充电器", "数据线"}), QStringList{"充电器"});

    // Only the base unit: no relation text and no auxiliary barcode.
    r.P_A_Unit.clear();
    // r still holds barcode 6900, but without a larger unit the save stores it empty.
    ASSERT_EQ(saveRecord(*db, r, false, false), SaveResult::Saved);
    EXPECT_EQ(cell("select Unit_Connec_BZ from PartBasic where P_ID = '00100'"), "");
    EXPECT_EQ(cell("select P_Tm1 from PartBasic where P_ID = '00100'"), "");
    // Editing keeps the last purchase price.
    db->execute("update PartBasic set Lately_PurchasePrice = :v0 where P_ID = '00100'", {Money(3000)});
    r.P_Name = "新名称";
    saveRecord(*db, r, false, false);
    EXPECT_EQ(cell("select P_Name from PartBasic where P_ID = '00100'"), "新名称");
    EXPECT_EQ(db->scalar("select Lately_PurchasePrice from PartBasic where P_ID = '00100'").toMoney(), Money(3000));
}

TEST_F(GoodsTest, ExistingCodeChangesNothingNotEvenTheCategoryCommission)
{
    ASSERT_EQ(saveRecord(*db, record("00001"), true, false), SaveResult::Saved);
    // A dump of the database taken before and after shows that the refused save changed nothing.
    const QString before = dump();
    PartBasicRecord again = record("00001");
    again.tc = 1;
    again.Tc_Money = Money(20);
    // The flag asks to spread the new commission, so this also shows that the code is checked
    // before the category is updated.
    EXPECT_EQ(saveRecord(*db, again, true, true), SaveResult::CodeExists);
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(GoodsTest, DatabaseErrorsOfUnitsAndTheNextCodeReachTheCaller)
{
    // Dropping the table is a simple way to make the statements fail; the functions must pass the
    // error on instead of returning as if done.
    db->execute("drop table P_Unit");
    EXPECT_THROW(addUnit(*db, "部"), DbError);
    EXPECT_THROW(renameUnit(*db, "部", "台"), DbError);
    EXPECT_THROW(deleteUnit(*db, "部"), DbError);
    db->execute("drop table PartBasic");
    EXPECT_THROW(nextGoodsCode(*db, true), DbError);
}

TEST_F(GoodsTest, NewUnitStaysWhenTheSaveFails)
{
    addUnit(*db, "部");
    // Adding a unit twice leaves one row, as the count below shows.
    addUnit(*db, "部");
    // Makes the second statement from here on fail, in the middle of the save. The goods are
    // rolled back, while the unit was stored earlier on its own and stays.
    db->failAtStatement(2);
    EXPECT_THROW(saveRecord(*db, record("00009"), true, false), DbError);
    EXPECT_EQ(count("select count(*) from P_Unit where P_Unit = '部'"), 1);
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID = '00009'"), 0);
}

TEST_F(GoodsTest, CategoryWideCommissionNoneResetsTheWholeCategory)
{
    db->execute("update PartBasic set tc = 2, Tc_Money = :v0", {Money(3)});
    PartBasicRecord r = record("00001", "00000003");
    r.tc = 0;
    // An amount without a commission type: the save must write 0 instead of 9, for this record and
    // the rest of the category.
    r.Tc_Money = Money(9);
    ASSERT_EQ(saveRecord(*db, r, true, true), SaveResult::Saved);
    EXPECT_EQ(count("select count(*) from PartBasic where P_Specifications = '00000003' and (tc <> 0 or Tc_Money <> 0)"), 0);
    // Guards the check above, which would prove little if the new record were alone in its
    // category.
    EXPECT_GT(count("select count(*) from PartBasic where P_Specifications = '00000003'"), 1);
    EXPECT_GT(count("select count(*) from PartBasic where P_Specifications <> '00000003' and tc = 2"), 0);
}

TEST_F(GoodsTest, CategoryDeletionRefusals)
{
    CategoryTree tree;
    db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000021','00000050','子类')");
    db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000051','空类')");
    // The tree is a copy in memory, so it is loaded after the inserts; find would not know the new
    // nodes otherwise.
    tree.load(db->select("select * from Part_Class order by ID"));
    EXPECT_EQ(CategoryTreeDb::checkDelete(*db, "Part_Class", *tree.find("00000001")).text, "该类型下有子类型不能删除!");
    EXPECT_EQ(CategoryTreeDb::checkDelete(*db, "Part_Class", *tree.find("00000021")).text, "该类型下有子类型不能删除!");
    EXPECT_EQ(CategoryTreeDb::checkDelete(*db, "Part_Class", *tree.find("00000002")).text, "该类型下有商品，不能删除！");
    // An empty text means that the category may be deleted: 00000051 has neither children nor
    // goods.
    EXPECT_EQ(CategoryTreeDb::checkDelete(*db, "Part_Class", *tree.find("00000051")).text, "");
}

TEST_F(GoodsTest, CategoryNodeListsItsDescendantsGoodsAndDisablingHides)
{
    db->execute("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000002','00000060','下级')");
    saveRecord(*db, record("00001", "00000060"), true, false);
    CategoryTree tree;
    tree.load(db->select("select * from Part_Class order by ID"));
    // The quoted codes are ready for an SQL "in" list, descendants first and the node itself last.
    const QString list = categoryList(*tree.find("00000002"));
    EXPECT_EQ(list, "'00000060','00000002'");
    const ResultSet rs = listGoods(*db, false, list, "");
    EXPECT_EQ(rs.rowCount(), 2);  // P000000 (category 2) and 00001 below it
    // Disabled goods stay in the table: the count falls from 2 to 1 and is 2 again when the list
    // is asked to include them.
    setStopUse(*db, "00001", true);
    EXPECT_EQ(listGoods(*db, false, list, "").rowCount(), 1);
    EXPECT_EQ(listGoods(*db, true, list, "").rowCount(), 2);
    // The search text is taken literally.
    EXPECT_EQ(listGoods(*db, true, "", "P00000%").rowCount(), 0);
    // With an empty category list all goods are searched; the ten seeded codes match, while 00001
    // does not.
    EXPECT_EQ(listGoods(*db, true, "", "P00000").rowCount(), 10);
}

TEST_F(GoodsTest, GoodsWithOnlyOpeningStockIsDeletedWithEverythingThatHangsOnIt)
{
    const char* g = "P000001";
    db->execute("insert into StockChange(id,Zt,P_ID,W_Name,Sl,T_SL) values('1',1,:v0,'仓库1',:v1,:v1)", {g, Money(5)});
    db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('仓库1',:v0,:v1,:v1)", {g, Money(5)});
    // The goods can stand on either side of a CfKb pair, so one row is set up for each side.
    db->execute("insert into CfKb(P_ID_1,P_ID_2,sl) values(:v0,'P000002',:v1)", {g, Money(1)});
    db->execute("insert into CfKb(P_ID_1,P_ID_2,sl) values('P000003',:v0,:v1)", {g, Money(1)});
    db->execute("insert into StockPD(pd_id,P_ID) values('PD1',:v0)", {g});
    db->execute("insert into CB_Change(P_ID) values(:v0)", {g});
    db->execute("insert into Part_Money(P_ID) values(:v0)", {g});
    db->execute("insert into Part_Money_mx(p_id) values(:v0)", {g});
    db->execute("insert into Member_dzl(hylx,P_ID) values('VIP',:v0)", {g});
    EXPECT_EQ(deleteGoods(*db, g), DeleteResult::Deleted);
    for (const char* sql : {"select count(*) from PartBasic where P_ID = :v0", "select count(*) from StockChange where P_ID = :v0",
                            "select count(*) from Stock where P_ID = :v0", "select count(*) from CfKb where P_ID_1 = :v0 or P_ID_2 = :v0",
                            "select count(*) from StockPD where P_ID = :v0", "select count(*) from CB_Change where P_ID = :v0",
                            "select count(*) from Part_Money where P_ID = :v0", "select count(*) from Part_Money_mx where p_id = :v0"})
        EXPECT_EQ(count(sql, {g}), 0) << sql;
    // The Member_dzl row is not among those removed and outlives the goods.
    EXPECT_EQ(count("select count(*) from Member_dzl where P_ID = :v0", {g}), 1);
}

TEST_F(GoodsTest, GoodsWithBusinessOrOnAnOpenSheetIsNotDeleted)
{
    // A purchase is a stock movement other than opening stock, which is enough to refuse the
    // deletion.
    purchase("RK1", {line("P000001", "3", "10")});
    db->execute("insert into T_Table(id,P_ID,SL) values('CK9','P000002',:v0)", {Money(1)});
    db->execute("insert into TempSheet(id,Zt,Savezt,P_ID,sl) values('T1',2,0,'P000003',:v0)", {Money(1)});
    // Differs from the row above in Savezt, which is 1 here, and so does not block the deletion.
    db->execute("insert into TempSheet(id,Zt,Savezt,P_ID,sl) values('T2',2,1,'P000004',:v0)", {Money(1)});
    const QString before = dump();
    EXPECT_EQ(deleteGoods(*db, "P000001"), DeleteResult::HasBusiness);
    EXPECT_EQ(deleteMessage(DeleteResult::HasBusiness), "该商品已经发生过业务，不能删除！");
    EXPECT_EQ(deleteGoods(*db, "P000002"), DeleteResult::OnOpenSheet);
    EXPECT_EQ(deleteGoods(*db, "P000003"), DeleteResult::OnOpenSheet);
    EXPECT_EQ(deleteMessage(DeleteResult::OnOpenSheet), "该商品正在未过账的单据中使用，不能删除！");
    EXPECT_EQ(dump(), before);
    // Comes after the dump comparison because this call does change the database.
    EXPECT_EQ(deleteGoods(*db, "P000004"), DeleteResult::Deleted);  // its held sheet is done
}

TEST_F(GoodsTest, FailedDeleteStatementLeavesEverythingAsBefore)
{
    const char* g = "P000001";
    db->execute("insert into StockChange(id,Zt,P_ID,W_Name,Sl,T_SL) values('1',1,:v0,'仓库1',:v1,:v1)", {g, Money(5)});
    db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('仓库1',:v0,:v1,:v1)", {g, Money(5)});
    db->execute("insert into Part_Money_mx(p_id) values(:v0)", {g});
    const QString before = dump();
    // Fails the first statement of the deletion, then the second, and so on; after each failure
    // the database must equal the dump. The loop ends when n exceeds the number of statements and
    // the deletion goes through; 30 is only an upper bound.
    for (int n = 1; n <= 30; ++n) {
        db->failAtStatement(n);
        bool failed = false;
        try {
            deleteGoods(*db, g);
        } catch (const DbError&) {
            failed = true;
        }
        // Switched off before dump(), which runs statements of its own.
        db->failAtStatement(0);
        if (!failed) break;  // every statement has been failed once
        EXPECT_EQ(dump(), before) << "failing statement " << n;
    }
    // Shows that the loop ended with a completed deletion and not by reaching its bound.
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID = :v0", {g}), 0);
}
