// The repair query's four lists over the generated history (1,000,000
// movements, with repair orders posted through the repair posting service),
// over a month and over a year, each beside the least work the database
// does for the same rows (the raw API reading the period's repair orders or
// their labour or part lines).

#include "PeriodBench.h"
#include "ShopHistory.h"
#include "repairs/RepairQuery.h"

namespace {

Repairs::RepairQueryFilter periodOf(int64_t days)
{
    Repairs::RepairQueryFilter f;
    f.to = QDate(2022, 12, 31);
    f.from = f.to.addDays(1 - int(days));
    f.person = QString::fromUtf8("所有员工");
    f.model = QString::fromUtf8("所有类型");
    return f;
}

void run(benchmark::State& state, const char* label,
         const std::function<ResultSet(DbConnection&, const Repairs::RepairQueryFilter&)>& view, const char* baseline)
{
    DbConnection& db = ShopHistory::workingCopy(QStringLiteral("repairquery"));
    const auto f = periodOf(state.range(0));
    view(db, f);  // both sides read from a warm page cache
    periodBench(state, db, QString::fromUtf8(label), f.from, f.to, [&] { return view(db, f).rowCount(); }, baseline);
}

const char* const kOrders =
    "select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je, Other_je, YS_je, SS_je, YH_je,"
    " HK_Date_Time, Personnel_Name, Settlement, bz, Dj_zt, XS_CB from PJ_CK"
    " where Dj_zt = 4 and Date_Time >= ?1 and Date_Time < ?2 order by Date_Time desc, id desc";
const char* const kLabour =
    "select s.id, s.Zt, s.P_ID, s.Dj, s.Sl, s.ze, s.Date_Time, s.U_Name, s.W_Name, s.DW_ID, s.DW_Name, s.Personnel_Name,"
    " s.Personnel_Name_wx, s.Settlement, s.wx_zt, h.CarNO, h.CType, r.R_Name"
    " from StockChange s join RepairBasic r on r.R_ID = s.P_ID join PJ_CK h on h.id = s.id and h.Dj_zt = 4"
    " where s.Zt = 6 and s.wx_zt = 1 and s.Date_Time >= ?1 and s.Date_Time < ?2 order by s.Date_Time desc, s.id desc";
const char* const kParts =
    "select s.id, s.Zt, s.Ztsm, s.P_ID, b.P_Name, b.P_Unit, h.CarNO, h.CType, s.Dj, s.Sl, s.Cb, s.Date_Time, s.U_Name,"
    " s.W_Name, s.DW_Name, s.Personnel_Name"
    " from StockChange s join PartBasic b on b.P_ID = s.P_ID join PJ_CK h on h.id = s.id and h.Dj_zt = 4"
    " where s.Zt = 6 and coalesce(s.wx_zt,0) = 0 and s.Date_Time >= ?1 and s.Date_Time < ?2"
    " order by s.Date_Time desc, s.id desc";
const char* const kWork =
    "select Personnel_Name_wx, Sl, ze, tc from StockChange where Zt = 6 and wx_zt = 1 and Date_Time >= ?1 and Date_Time < ?2";

void BM_RepairQueryOrders(benchmark::State& s)
{
    run(s, "维修单查询", &Repairs::repairOrders, kOrders);
}
void BM_RepairQueryLabour(benchmark::State& s)
{
    run(s, "维修项目查询", &Repairs::repairLabour, kLabour);
}
void BM_RepairQueryParts(benchmark::State& s)
{
    run(s, "维修用料查询", &Repairs::repairParts, kParts);
}
void BM_RepairQueryPerformance(benchmark::State& s)
{
    run(s, "维修员工业绩", &Repairs::repairPerformance, kWork);
}

}  // namespace

BENCHMARK(BM_RepairQueryOrders)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepairQueryLabour)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepairQueryParts)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepairQueryPerformance)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(5);
