#pragma once
// The stored value held whole, checked after every member posting: each
// member's M_Money = the sum of M_M_Money + M_Yh_Money of its top-up rows
// less the stored value its POS sales ("LS" headers) spent (FK_czk). Each
// member that breaks it is one failure naming it.

#include "db/DbConnection.h"

#include <gtest/gtest.h>
#include <string>

inline void expectStoredValueWhole(DbConnection& db, const std::string& when)
{
    const ResultSet rs = db.select(QStringLiteral(
        "select m.M_ID, m.M_Money, mvalue(coalesce((select sum(coalesce(t.M_M_Money,0) + coalesce(t.M_Yh_Money,0)) from M_Money t"
        " where t.M_ID = m.M_ID),0) - coalesce((select sum(coalesce(h.FK_czk,0)) from PJ_CK h where h.C_id = m.M_ID"
        " and h.id like 'LS%'),0)) as held from Member m"));
    for (int r = 0; r < rs.rowCount(); ++r)
        EXPECT_EQ(rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney())
            << when << ": stored value of member " << rs.at(r, 0).toString().toStdString() << " against its records";
    // A top-up row whose member is gone leaves money nobody holds.
    const ResultSet orphans = db.select(QStringLiteral(
        "select t.M_ID from M_Money t where not exists(select 1 from Member m where m.M_ID = t.M_ID)"));
    for (int r = 0; r < orphans.rowCount(); ++r)
        ADD_FAILURE() << when << ": top-up row of a member that does not exist: " << orphans.at(r, 0).toString().toStdString();
}

// The points held whole, checked after every points change: each member's
// M_Integral = the sum of Integral of its points-log rows + the points its
// POS sales earned (jf) - the points they spent (XF_JF).
inline void expectPointsWhole(DbConnection& db, const std::string& when)
{
    const ResultSet rs = db.select(QStringLiteral(
        "select m.M_ID, mvalue(coalesce(m.M_Integral,0)), mvalue(coalesce((select sum(i.Integral) from M_Integral i where i.M_id = m.M_ID),0)"
        " + coalesce((select sum(coalesce(h.jf,0) - coalesce(h.XF_JF,0)) from PJ_CK h where h.C_id = m.M_ID),0)) from Member m"));
    for (int r = 0; r < rs.rowCount(); ++r)
        EXPECT_EQ(rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney())
            << when << ": points of member " << rs.at(r, 0).toString().toStdString() << " against its points log and sales";
}
