#pragma once
// The small shop of the sales screens' tests: an operator with every right
// in 仓库1 and 仓库2, ten goods, three customers, one supplier, the employee
// 张三, and a receipt RK1 of SN1 and SN2 (P000000 at 700) and thirty
// P000001 at 5 into 仓库1.

#include "ShopHistory.h"
#include "StartupFixture.h"
#include "session/Rights.h"
#include "session/Session.h"

class SalesUiFixture : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseID = "01";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 2;
        size.customers = 3;
        size.suppliers = 1;
        db().execute("delete from PartBasic");
        db().execute("delete from Part_Class where Child_Num <> '00000001'");
        db().execute("delete from WareBasic");
        db().execute("delete from Users where id = '02'");
        db().execute("delete from Settlement");
        ShopHistory::createMasterData(db(), size);
        db().execute("insert into PersonnelBasic(Personnel_Name,Personnel_Stop) values('张三',0)");
        ShopHistory::Document d;
        d.id = "RK1";
        d.dateTime = "2024-03-05 10:00:00";
        d.warehouse = "仓库1";
        d.partnerId = "00001";
        d.partnerName = "供货商1";
        for (const char* sn : {"SN1", "SN2"}) d.lines.push_back({"P000000", Money(1), Money(700), Money(1), sn});
        d.lines.push_back({"P000001", Money(30), Money(5), Money(1), ""});
        ShopHistory::postPurchase(db(), d);
    }

    // CK1 of 2024-03-06: SN1 to 客户1 at 1000, paid.
    void postSaleOfSN1()
    {
        ShopHistory::Document sale;
        sale.id = "CK1";
        sale.dateTime = "2024-03-06 10:00:00";
        sale.warehouse = "仓库1";
        sale.partnerId = "00001";
        sale.partnerName = "客户1";
        sale.paid = Money(1000);
        sale.lines.push_back({"P000000", Money(1), Money(1000), Money(1), "SN1"});
        ShopHistory::postSale(db(), sale);
    }
    // Customer 00002 becomes 华强商店 with a phone and a contact.
    void nameSecondCustomer()
    {
        db().execute("update CustomerBasic set C_Name = '华强商店', C_Tel = '13800000000', C_Linkman = '李四' where C_id = '00002'");
    }

    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};
