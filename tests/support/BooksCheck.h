#pragma once
// The books held whole, checked after postings, corrections and races:
//   - every sale and purchase header (kinds 1 and 2) has its lines, every
//     sale, return, receipt and purchase return line its header;
//   - per goods and warehouse: stock = the sum of its movements = what its
//     batches in stock hold (a negative stock has no batches left);
//   - no stock below zero unless the shop lets stock go out at zero;
//   - every customer's and supplier's balance = the open amounts of its
//     headers;
//   - every payment row belongs to a header and points at an existing one;
//   - no serial both in stock and sold since it came in;
//   - every loan line keeps its open quantity (T_SL = -Sl >= 0).
// Each broken rule is one failure naming what breaks it.

#include "db/DbConnection.h"
#include "db/StockBatches.h"

#include <gtest/gtest.h>
#include <string>

struct BooksOptions {
    bool negativeStock = false;  // Fkc: stock may go out at zero
};

inline void expectBooksWhole(DbConnection& db, const std::string& when, BooksOptions options = {})
{
    const auto none = [&](const QString& sql, const char* rule) {
        const ResultSet rs = db.select(sql);
        for (int r = 0; r < rs.rowCount() && r < 5; ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c) cells << rs.at(r, c).toString();
            ADD_FAILURE() << when << ": " << rule << ": " << cells.join(QStringLiteral(" | ")).toStdString();
        }
    };
    none(QStringLiteral("select h.id from PJ_CK h where h.dj_zt in (1,2) and not exists(select 1 from StockChange s where s.id = h.id)"),
         "a sale header without lines");
    none(QStringLiteral("select h.id from PJ_RK h where h.dj_zt in (1,2) and not exists(select 1 from StockChange s where s.id = h.id)"),
         "a purchase header without lines");
    none(QStringLiteral("select s.id, s.Zt from StockChange s where s.Zt in (4,5) and not exists(select 1 from PJ_CK h where h.id = s.id)"),
         "a sale line without its header");
    none(QStringLiteral("select s.id, s.Zt from StockChange s where s.Zt in (2,3) and not exists(select 1 from PJ_RK h where h.id = s.id)"),
         "a purchase line without its header");

    // Stock, movements and batches of every goods and warehouse that has any.
    const QString moved = QStringLiteral(
        "mvalue(coalesce((select sum(case when m.Zt in (3,4,6,7,9,11,14,15) then -abs(m.Unit_SL) else abs(m.Unit_SL) end)"
        " from StockChange m where m.P_ID = s.P_ID and m.W_Name = s.W_Name and coalesce(m.wx_zt,0) = 0),0))");
    const QString batches = QStringLiteral("mvalue(coalesce((select sum(b.T_SL) from StockChange b where b.P_ID = s.P_ID and b.W_Name = s.W_Name and ")
                            + StockBatches::inStockSql(QStringLiteral("b")) + QStringLiteral("),0))");
    const ResultSet stock = db.select(QStringLiteral("select s.P_ID, s.W_Name, s.Part_SL, ") + moved + QStringLiteral(", ") + batches
                                      + QStringLiteral(" from Stock s order by s.P_ID, s.W_Name"));
    for (int r = 0; r < stock.rowCount(); ++r) {
        const std::string key = (stock.at(r, 0).toString() + QLatin1Char('/') + stock.at(r, 1).toString()).toStdString();
        const Money sl = stock.at(r, 2).toMoney();
        EXPECT_EQ(sl, stock.at(r, 3).toMoney()) << when << ": stock against its movements " << key;
        EXPECT_EQ(std::max(sl, Money()), stock.at(r, 4).toMoney()) << when << ": stock against its batches " << key;
        if (!options.negativeStock) EXPECT_GE(sl, Money()) << when << ": stock below zero " << key;
    }
    none(QStringLiteral("select m.P_ID, m.W_Name from StockChange m where coalesce(m.wx_zt,0) = 0 and coalesce(m.P_ID,'') <> ''"
                        " and m.Zt <> 6 and not exists(select 1 from Stock s where s.P_ID = m.P_ID and s.W_Name = m.W_Name)"),
         "movements without a stock row");

    none(QStringLiteral("select c.C_id, c.C_Money, mvalue(coalesce((select sum(coalesce(h.YS_je,0) - coalesce(h.SS_je,0) - coalesce(h.YH_je,0))"
                        " from PJ_CK h where h.C_id = c.C_id),0)) as open from CustomerBasic c"
                        " where coalesce(c.C_Money,0) <> coalesce((select sum(coalesce(h.YS_je,0) - coalesce(h.SS_je,0) - coalesce(h.YH_je,0))"
                        " from PJ_CK h where h.C_id = c.C_id),0)"),
         "a customer's balance against its open amounts");
    none(QStringLiteral("select p.Provide_id, p.Provide_Money from ProvideBasic p"
                        " where coalesce(p.Provide_Money,0) <> coalesce((select sum(coalesce(h.YF_je,0) - coalesce(h.SF_je,0) - coalesce(h.YH_je,0))"
                        " from PJ_RK h where h.Provide_id = p.Provide_id),0)"),
         "a supplier's balance against its open amounts");

    none(QStringLiteral("select f.Fk_ID, f.FkTo_ID from KhFk f where not exists(select 1 from PJ_CK h where h.id = f.Fk_ID)"
                        " or (coalesce(f.FkTo_ID,'') <> '' and not exists(select 1 from PJ_CK h where h.id = f.FkTo_ID))"),
         "a customer payment row on a missing document");
    none(QStringLiteral("select f.Fk_ID, f.FkTo_ID from GhsFk f where not exists(select 1 from PJ_RK h where h.id = f.Fk_ID)"
                        " or (coalesce(f.FkTo_ID,'') <> '' and not exists(select 1 from PJ_RK h where h.id = f.FkTo_ID))"),
         "a supplier payment row on a missing document");

    none(QStringLiteral("select b.ch, b.P_ID, b.W_Name from StockChange b where coalesce(b.ch,'') <> '' and ")
             + StockBatches::inStockSql(QStringLiteral("b"))
             + QStringLiteral(" and exists(select 1 from StockChange s where s.Zt = 4 and s.ch = b.ch and s.P_ID = b.P_ID"
                              " and s.T_SL > 0 and s.Auto_ID > b.Auto_ID)"),
         "a serial both in stock and sold");
    none(QStringLiteral("select b.ch, b.P_ID from StockChange b where coalesce(b.ch,'') <> '' and ") + StockBatches::inStockSql(QStringLiteral("b"))
             + QStringLiteral(" group by b.ch, b.P_ID having count(*) > 1"),
         "a serial in stock twice");

    none(QStringLiteral("select Auto_ID, id, Sl, T_SL from StockChange where Zt = 15 and (T_SL < 0 or T_SL <> -Sl)"),
         "a loan line's open quantity");
}
