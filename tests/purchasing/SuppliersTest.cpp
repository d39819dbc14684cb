// Suppliers: codes, the dialog's save rules, the rename over the six tables
// that keep the name, deleting and the search, on both engines.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "purchasing/Suppliers.h"

using namespace Purchasing;

namespace {

class SuppliersTest : public ProcOnEngines {
protected:
    SupplierValues values(const char* code, const char* name, const char* opening = "0")
    {
        SupplierValues v;
        v.code = code;
        v.name = name;
        v.opening = Money::parse(QString::fromLatin1(opening));
        return v;
    }
    const QDateTime now{QDate(2024, 5, 6), QTime(9, 30, 0)};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SuppliersTest, QUTOVU_ENGINES);

TEST_P(SuppliersTest, NextCode)
{
    struct Case {
        std::vector<const char*> codes;
        const char* next;
    };
    const std::vector<Case> cases = {
        {{}, "00001"},
        {{"00041", "00007"}, "00042"},
        {{"99999"}, "100000"},
        {{"00003", "A01"}, ""},  // a code that is not a number leaves the field empty
    };
    for (const Case& c : cases) {
        db->execute("delete from ProvideBasic");
        for (const char* code : c.codes) db->execute("insert into ProvideBasic(Provide_id,Provide_Name) values(:v0,:v0)", {code});
        EXPECT_EQ(GetProvideID(*db), c.next) << c.codes.size();
    }
}

TEST_P(SuppliersTest, AddingChecksCodeNameDefaultAndWritesTheOpeningBalance)
{
    struct Case {
        SupplierValues v;
        const char* refusal;
    };
    auto def = [&](SupplierValues v) {
        v.isDefault = true;
        return v;
    };
    const std::vector<Case> cases = {
        {values(" ", "x"), "供货商编号不能为空，请重新输入！"},
        {values("00009", " "), "供货商名称不能为空，请重新输入！"},
        {values("00001", "x"), "该供货商编号已经存在，请重新输入！"},
        {def(values("00010", "甲")), ""},
        {def(values("00011", "乙")), "默认供货商已经存在，请重新输入！"},
        {values("00012", "欠款", "-300"), ""},
        {values("00013", "零"), ""},
    };
    for (const Case& c : cases) {
        const QString before = dump();
        EXPECT_EQ(addSupplier(*db, c.v, "admin", now), c.refusal) << c.v.code.toStdString();
        if (*c.refusal) EXPECT_EQ(dump(), before);
    }
    const ResultSet s = db->select("select Provide_Money, Provide_Qcje, Provide_NameShort from ProvideBasic where Provide_id = '00012'");
    EXPECT_EQ(s.at(0, 0).toMoney(), Money(-300));
    EXPECT_EQ(s.at(0, 1).toMoney(), Money(-300));
    const ResultSet doc = db->select("select id, YF_je, SF_je, dj_zt, Sm, bz, U_Name from PJ_RK where Provide_id = '00012'");
    ASSERT_EQ(doc.rowCount(), 1);
    EXPECT_EQ(doc.at(0, "id").toString(), "FK20240506093000");
    EXPECT_EQ(doc.at(0, "YF_je").toMoney(), Money());
    EXPECT_EQ(doc.at(0, "SF_je").toMoney(), Money(300));
    EXPECT_EQ(doc.at(0, "dj_zt").toInt(), 3);
    EXPECT_EQ(doc.at(0, "Sm").toString(), "期初建账");
    EXPECT_EQ(db->scalar("select count(*) from PJ_RK where Provide_id = '00013'").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from GhsFk").toInt(), 0);
    // A second opening balance in the same second gets the next second.
    ASSERT_EQ(addSupplier(*db, values("00014", "丙", "50"), "admin", now), "");
    EXPECT_EQ(db->scalar("select id from PJ_RK where Provide_id = '00014'").toString(), "FK20240506093001");
}

TEST_P(SuppliersTest, ModifyingKeepsTheDefaultRuleAndTheOpeningBalance)
{
    SupplierValues a = values("00010", "甲", "100");
    a.isDefault = true;
    ASSERT_EQ(addSupplier(*db, a, "admin", now), "");
    // Another supplier may not become the default; the default one keeps it.
    SupplierValues b = values("00001", "供货商1");
    b.isDefault = true;
    EXPECT_EQ(modifySupplier(*db, b, "供货商1", true, "admin", now), "默认供货商已经存在，请重新输入！");
    EXPECT_EQ(modifySupplier(*db, a, "甲", true, "admin", now), "");
    EXPECT_EQ(db->scalar("select mr from ProvideBasic where Provide_id = '00010'").toInt(), 1);

    // While the balance equals the opening amount only the opening document
    // changes; a supplier without one gets one, also for 0.
    a.opening = Money(-40);
    ASSERT_TRUE(openingEditable(*db, "00010"));
    EXPECT_EQ(modifySupplier(*db, a, "甲", true, "admin", now), "");
    const ResultSet doc = db->select("select YF_je, SF_je from PJ_RK where Provide_id = '00010'");
    ASSERT_EQ(doc.rowCount(), 1);
    EXPECT_EQ(doc.at(0, 0).toMoney(), Money());
    EXPECT_EQ(doc.at(0, 1).toMoney(), Money(40));
    EXPECT_EQ(db->scalar("select Provide_Money from ProvideBasic where Provide_id = '00010'").toMoney(), Money(-40));
    EXPECT_EQ(modifySupplier(*db, b = values("00001", "供货商1"), "供货商1", true, "admin", now), "");
    EXPECT_EQ(db->scalar("select count(*) from PJ_RK where Provide_id = '00001'").toInt(), 1);

    // Once the movements no longer add up to nothing the amount is locked.
    db->execute("update ProvideBasic set Provide_Money = :v0 where Provide_id = '00010'", {Money(60)});
    EXPECT_FALSE(openingEditable(*db, "00010"));
}

TEST_P(SuppliersTest, ARenameMovesSixTablesAndLeavesSalesLines)
{
    const QString code = "00001";
    db->execute("insert into Del_pj(id,dw_id,dw_Name) values('D1',:v0,'供货商1')", {code});
    db->execute("insert into Del_StockChange(id,Zt,DW_ID,DW_Name) values('D1',2,:v0,'供货商1')", {code});
    db->execute("insert into GhsFk(Fk_ID,Provide_id,Provide_Name) values('F1',:v0,'供货商1')", {code});
    db->execute("insert into PJ_RK(id,Provide_id,Provide_Name) values('R1',:v0,'供货商1')", {code});
    db->execute("insert into StockChange(id,Zt,DW_ID,DW_Name) values('R1',2,:v0,'供货商1')", {code});
    db->execute("insert into StockChange(id,Zt,DW_ID,DW_Name) values('T1',3,:v0,'供货商1')", {code});
    db->execute("insert into StockChange(id,Zt,DW_ID,DW_Name) values('C1',4,:v0,'供货商1')", {code});
    db->execute("insert into TempSheet(id,Zt,Provide_id,Provide_Name) values('T-1',2,:v0,'供货商1')", {code});
    ASSERT_EQ(modifySupplier(*db, values("00001", " 新名 "), "供货商1", false, "admin", now), "");
    EXPECT_EQ(db->scalar("select dw_Name from Del_pj").toString(), "新名");
    EXPECT_EQ(db->scalar("select DW_Name from Del_StockChange").toString(), "新名");
    EXPECT_EQ(db->scalar("select Provide_Name from GhsFk").toString(), "新名");
    EXPECT_EQ(db->scalar("select Provide_Name from PJ_RK").toString(), "新名");
    EXPECT_EQ(db->scalar("select count(*) from StockChange where DW_Name = '新名'").toInt(), 2);
    EXPECT_EQ(db->scalar("select DW_Name from StockChange where Zt = 4").toString(), "供货商1");
    EXPECT_EQ(db->scalar("select Provide_Name from TempSheet").toString(), "新名");
    EXPECT_EQ(db->scalar("select Provide_NameShort from ProvideBasic where Provide_id = '00001'").toString(), "XM");

    // A failed statement in the rename leaves everything as it was.
    const QString before = dump();
    db->failAtStatement(5);
    EXPECT_THROW(modifySupplier(*db, values("00001", "又改"), "新名", false, "admin", now), std::exception);
    db->failAtStatement(0);
    EXPECT_EQ(dump(), before);

    // Deleting is refused while any movement names the supplier.
    EXPECT_EQ(deleteRefusal(*db, code), "该供货商已经有往来账务，不能删除！");
    EXPECT_EQ(deleteRefusal(*db, "00002"), "");
}

TEST_P(SuppliersTest, TheSearchTakesTypedTextLiterally)
{
    db->execute("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Stop) values('00010','50%折扣','139',0)");
    db->execute("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Stop) values('00011','a_b','',1)");
    EXPECT_EQ(supplierList(*db, "%", false).rowCount(), 1);
    EXPECT_EQ(supplierList(*db, "_", false).rowCount(), 0);  // only the disabled one has it
    EXPECT_EQ(supplierList(*db, "_", true).rowCount(), 1);
    EXPECT_EQ(supplierList(*db, "139", false).rowCount(), 1);
    EXPECT_EQ(supplierList(*db, "", false).rowCount(), 3);
    EXPECT_EQ(db->select("exec p_S_SelectGhs :Provide_id", {"%"}).rowCount(), 1);

    const SupplierHead none = loadSupplier(*db, QString());
    EXPECT_FALSE(none.found);
    db->execute("update ProvideBasic set mr = 1, Provide_Money = :v0 where Provide_id = '00002'", {Money(-5)});
    const SupplierHead def = loadSupplier(*db, QString());
    EXPECT_EQ(def.id, "00002");
    EXPECT_EQ(balanceText(def.balance), "我方预付：5.00");
    EXPECT_EQ(balanceText(Money()), "我方欠款：0.00");
}
