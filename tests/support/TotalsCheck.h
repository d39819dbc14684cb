#pragma once
// The running totals the procedures keep, held against their full sums: every
// account's balance, and the movement summary over the given ranges read from
// the totals against the one read from the movements themselves.

#include "db/AccountBalance.h"
#include "db/DbConnection.h"
#include "db/ProcedureObjects.h"
#include "db/StockSummary.h"

#include <QDate>
#include <gtest/gtest.h>
#include <initializer_list>

inline void expectTotalsMatchSums(DbConnection& db, std::initializer_list<TStockBD> ranges, const QDate& today, const char* when)
{
    const ResultSet accounts = db.select("select Settlement from Settlement");
    for (int r = 0; r < accounts.rowCount(); ++r) {
        const QString a = accounts.at(r, 0).toString();
        EXPECT_EQ(AccountBalance::Getdqje(db, a), ProcedureObjects::fullBalance(db, a)) << when << " " << a.toStdString();
    }
    for (const TStockBD& rq : ranges) {
        const auto direct = StockMovementSummary(db, rq, today, LaterMovements::Direct);
        const auto totals = StockMovementSummary(db, rq, today, LaterMovements::FromTotals);
        ASSERT_EQ(direct.size(), totals.size()) << when;
        for (size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ(direct[i].qcsl, totals[i].qcsl) << when << " " << direct[i].spid.toStdString();
            EXPECT_EQ(direct[i].qmsl, totals[i].qmsl) << when << " " << direct[i].spid.toStdString();
            EXPECT_EQ(direct[i].qcje, totals[i].qcje) << when << " " << direct[i].spid.toStdString();
        }
    }
}
