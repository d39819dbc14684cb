#pragma once
// A small account set for the procedure tests: ten goods (P000000 and
// P000005 are handsets, the others accessories with 12 pieces a box), two
// warehouses, three customers, two suppliers, accounts 现金 and 银行.

#include "ProcTables.h"
#include "ShopHistory.h"
#include "TestHome.h"
#include "db/Procedures.h"

#include <gtest/gtest.h>
#include <memory>

class ProcFixture : public ::testing::Test {
protected:
    // The database the set is made in (the database tests make it on
    // either engine).
    virtual QString databasePath() { return home.file("set.db"); }
    const QString& dbPath() const { return dbPath_; }

    void SetUp() override
    {
        dbPath_ = databasePath();
        db = std::make_unique<DbConnection>(dbPath_);
        ProcTables::create(*db);
        ShopHistory::Size s;
        s.goods = 10;
        s.warehouses = 2;
        s.customers = 3;
        s.suppliers = 2;
        ShopHistory::createMasterData(*db, s);
    }

    static ShopHistory::Line line(const char* goods, const char* qty, const char* price, const char* serial = "")
    {
        return {QString::fromUtf8(goods), Money::parse(QString::fromLatin1(qty)), Money::parse(QString::fromLatin1(price)), Money(1),
                QString::fromUtf8(serial)};
    }

    ShopHistory::Document doc(const QString& id, const QString& ware = QStringLiteral("仓库1"))
    {
        ShopHistory::Document d;
        d.id = id;
        d.dateTime = QStringLiteral("2024-03-05 10:00:%1").arg(++seconds_ % 60, 2, 10, QLatin1Char('0'));
        d.warehouse = ware;
        return d;
    }
    ShopHistory::Document purchase(const QString& id, std::vector<ShopHistory::Line> lines, const QString& ware = QStringLiteral("仓库1"))
    {
        auto d = doc(id, ware);
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("供货商1");
        d.lines = std::move(lines);
        ShopHistory::postPurchase(*db, d);
        return d;
    }
    // The same written without the receipt's checks (one serial on two goods).
    ShopHistory::Document purchaseDirect(const QString& id, std::vector<ShopHistory::Line> lines,
                                         const QString& ware = QStringLiteral("仓库1"))
    {
        auto d = doc(id, ware);
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("供货商1");
        d.lines = std::move(lines);
        ShopHistory::postPurchaseDirect(*db, d);
        return d;
    }
    ShopHistory::Document sale(const QString& id, std::vector<ShopHistory::Line> lines, Money paid,
                               const QString& ware = QStringLiteral("仓库1"))
    {
        auto d = doc(id, ware);
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("客户1");
        d.lines = std::move(lines);
        d.paid = paid;
        ShopHistory::postSale(*db, d);
        return d;
    }

    Money stockOf(const char* goods, const QString& ware = QStringLiteral("仓库1"))
    {
        return db->scalar("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {goods, ware}).toMoney();
    }
    int serialHits(const QString& fragment, const QString& ware = QStringLiteral("仓库1"))
    {
        return db->select("exec p_S_SpTm :P_Tm,:W_Name", {fragment, ware}).rowCount();
    }

    // Every row of every table, as text, for before/after comparisons.
    QString dump()
    {
        QString out;
        const ResultSet tables = db->select("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
        for (int t = 0; t < tables.rowCount(); ++t) {
            const QString name = tables.at(t, 0).toString();
            out += QStringLiteral("[%1]\n").arg(name);
            // Table names come from the schema itself.
            const ResultSet rows = db->select(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
            for (int r = 0; r < rows.rowCount(); ++r) {
                for (int c = 0; c < rows.columnCount(); ++c) out += rows.at(r, c).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }

    TestHome home;
    std::unique_ptr<DbConnection> db;
    int seconds_ = 0;
    QString dbPath_;
};
