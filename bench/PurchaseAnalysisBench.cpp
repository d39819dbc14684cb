// The purchase analyses and the supplier accounts over the generated
// history (1,000,000 movements), over a month and over a year, each beside
// the least work the database does for the same lines (the raw API reading
// the period's purchase movements).

#include "PeriodReads.h"
#include "ShopHistory.h"
#include "purchasing/PurchaseAnalyses.h"
#include "purchasing/SupplierAccounts.h"

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("purchasing")); }

PurchaseAnalyses::Filter periodOf(int64_t days)
{
    PurchaseAnalyses::Filter f;
    f.from = QDate(2021, 6, 1);
    f.to = f.from.addDays(int(days) - 1);
    return f;
}

// Against the cheapest of the baseline's forms, measured in turns with
// them; `old`, where given, is the baseline before it was corrected,
// printed beside.
void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseAnalyses::Filter&)>& view,
         const std::vector<RawForm>& forms, const Reads* old = nullptr)
{
    DbConnection& db = history();
    const auto f = periodOf(state.range(0));
    RawPeriodRead before;
    if (old) before = [old](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawReads(h, *old, a, b); };
    interleavedBench(state, db, QString::fromUtf8(label), f.from, f.to, [&] { return view(db, f); }, sidesOf(forms), before);
}
void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseAnalyses::Filter&)>& view,
         const Reads& baseline)
{
    run(state, label, view, {RawForm{"reads", baseline}});
}

// Each baseline reads what its view shows or adds up (a filter's column
// only where the view shows it), and the goods (and categories) whose texts
// it shows. A summary shows the texts of its groups, not of every line, so
// its lines' texts are read as bytes.
#define PERIOD_LINES " from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (2, 3)"
// By goods: quantities and average prices per goods, unit and kind, with
// the goods' name, type and category name.
const Reads kGoodsLines{{"select P_ID, T_P_Unit, Zt, Sl, Dj" PERIOD_LINES},
                        {"select p.P_ID, p.P_Name, p.P_Type, k.NoteName from PartBasic p join Part_Class k on k.Child_Num = p.P_Specifications",
                         columns({1, 2, 3})}};
// The same goods read apart from their categories, joined in memory.
const Reads kGoodsLinesApart{{"select P_ID, T_P_Unit, Zt, Sl, Dj" PERIOD_LINES},
                             {"select P_ID, P_Specifications, P_Name, P_Type from PartBasic", columns({2, 3})},
                             {"select Child_Num, NoteName from Part_Class", columns({1})}};
// By category: discounted amounts per goods and kind, with the goods'
// category and its name.
const Reads kCategoryLines{
    {"select P_ID, Zt, Sl, Dj, dzl" PERIOD_LINES},
    {"select p.P_ID, k.Child_Num, k.NoteName from PartBasic p join Part_Class k on k.Child_Num = p.P_Specifications", columns({1, 2})}};
const Reads kCategoryLinesApart{{"select P_ID, Zt, Sl, Dj, dzl" PERIOD_LINES},
                                {"select P_ID, P_Specifications from PartBasic"},
                                {"select Child_Num, NoteName from Part_Class", columns({0, 1})}};
// By supplier: the same per supplier; lines of goods no longer on file are
// left out, so the goods' codes are read too.
const Reads kSupplierLines{{"select DW_ID, DW_Name, P_ID, Zt, Sl, Dj, dzl" PERIOD_LINES}, {"select P_ID from PartBasic"}};
// The lists show every text of every line they read.
const Reads kPriceLines{
    {"select id, Date_Time, DW_Name, W_Name, P_ID, T_P_Unit, Dj, Sl from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt = 2",
     kEveryText},
    {"select P_ID, P_Name from PartBasic", columns({1})}};
const Reads kReconciliation{
    {"select id, Date_Time, DW_Name, DW_ID, Ztsm, Zt, P_ID, T_P_Unit, ch, Dj, Sl, ys, pz, U_Name, W_Name, Personnel_Name" PERIOD_LINES,
     kEveryText},
    {"select P_ID, P_Name from PartBasic", columns({1})}};
// The monthly analysis reads its calendar year, purchases, returns and
// openings, and the goods' name, unit and type.
// Each row shows its goods' code as text too: it is decoded with the goods'
// other texts (before, as bytes: kMonthlyCodesAsBytes, printed beside).
const Reads kMonthly{
    {"select P_ID, Date_Time, Sl, Dj, dzl from StockChange where Date_Time >= '2021-01-01' and Date_Time < '2022-01-01' and Zt in (1, 2, 3)"},
    {"select P_ID, P_Name, P_Unit, P_Type from PartBasic", columns({0, 1, 2, 3})}};
const Reads kMonthlyCodesAsBytes{
    {"select P_ID, Date_Time, Sl, Dj, dzl from StockChange where Date_Time >= '2021-01-01' and Date_Time < '2022-01-01' and Zt in (1, 2, 3)"},
    {"select P_ID, P_Name, P_Unit, P_Type from PartBasic", columns({1, 2, 3})}};
// Supplier goods sales shows, beside each supplier's goods bought, the
// goods' sales of the period and their stock: the least it reads is the
// period's purchase and sale lines, the stock rows and the goods.
const Reads kGoodsSales{{"select DW_ID, DW_Name, P_ID, Sl, Dj, dzl" PERIOD_LINES},
                        {"select P_ID, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)"},
                        {"select P_ID, Part_SL, Part_CB from Stock"},
                        {"select P_ID, P_Name, P_Unit, P_Type from PartBasic", columns({1, 2, 3})}};
// Serial sales: the period's sales of serials, each with the purchase line
// of its serial, and the goods' names.
const Reads kSerialSales{{"select s.id, s.Date_Time, s.W_Name, s.P_ID, s.Dj, b.DW_Name, b.DW_ID, b.Date_Time, b.ch, b.ys, b.Dj"
                          " from StockChange s join StockChange b on b.ch = s.ch"
                          " where s.Zt = 4 and s.Date_Time >= ?1 and s.Date_Time < ?2 and s.ch <> '' and b.Zt = 2 and b.T_SL = 0 and b.ch <> ''",
                          kEveryText},
                         {"select P_ID, P_Name from PartBasic", columns({1})}};
// Serial stock: every serial held now, with the purchase line of its serial,
// and the goods' names.
const Reads kSerialStock{{"select b.Date_Time, b.DW_Name, b.DW_ID, h.P_ID, b.ch, b.ys, b.Dj from StockChange h cross join StockChange b"
                          " where h.T_SL > 0 and (h.Zt = 1 or h.Zt = 2 or h.Zt = 5 or h.Zt = 8 or h.Zt = 10 or h.Zt = 12 or h.Zt = 16)"
                          " and h.ch <> '' and b.ch = h.ch and +b.Zt = 2 and b.ch <> ''",
                          kEveryText},
                         {"select P_ID, P_Name from PartBasic", columns({1})}};
// The events list shows its documents newest first: they are read in the
// list's order (before, in any order: kHeadsUnordered, printed beside).
const Reads kHeads{{"select id, dj_zt, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, Personnel_Name, YF_je, SF_je, YH_je, YFK_JE,"
                    " Settlement, bz, Sm from PJ_RK where Date_Time >= ?1 and Date_Time < ?2 order by Date_Time desc, id desc",
                    kEveryText}};
const Reads kHeadsUnordered{{"select id, dj_zt, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, Personnel_Name, YF_je, SF_je, YH_je,"
                             " YFK_JE, Settlement, bz, Sm from PJ_RK where Date_Time >= ?1 and Date_Time < ?2",
                             kEveryText}};
// The accounts summary shows a row per supplier.
const Reads kHeadSums{{"select Provide_id, Provide_Name, YF_je, SF_je, YH_je, YFK_JE from PJ_RK where Date_Time >= ?1 and Date_Time < ?2"}};

void BM_PurchaseSummaryByGoods(benchmark::State& s)
{
    run(s, "按商品汇总", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::summaryByGoods(db, f).rowCount(); },
        {{"joined", kGoodsLines}, {"apart", kGoodsLinesApart}});
}
void BM_PurchaseSummaryByCategory(benchmark::State& s)
{
    run(s, "按商品类型汇总", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::summaryByCategory(db, f).rowCount(); },
        {{"joined", kCategoryLines}, {"apart", kCategoryLinesApart}});
}
void BM_PurchaseSummaryBySupplier(benchmark::State& s)
{
    run(s, "按供货商汇总", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::summaryBySupplier(db, f).rowCount(); }, kSupplierLines);
}
void BM_PurchasePriceLines(benchmark::State& s)
{
    run(s, "商品进价分析", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::priceLines(db, f).rowCount(); }, kPriceLines);
}
void BM_SupplierGoodsSales(benchmark::State& s)
{
    run(s, "供货商商品销售查询", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::goodsSales(db, f).rowCount(); }, kGoodsSales);
}
void BM_SupplierSerialSales(benchmark::State& s)
{
    run(s, "供货商串号销售情况", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::serialSales(db, f).rowCount(); }, kSerialSales);
}
void BM_SupplierEvents(benchmark::State& s)
{
    run(s, "供货商事件跟踪", [](DbConnection& db, const auto& f) { return PurchaseAnalyses::events(db, f, 0).rowCount(); },
        {{"ordered", kHeads}}, &kHeadsUnordered);
}
void BM_SupplierAccountsSummary(benchmark::State& s)
{
    run(s, "应付款统计",
        [](DbConnection& db, const auto& f) {
            SupplierAccounts::Filter a;
            a.from = f.from;
            a.to = f.to;
            return SupplierAccounts::summary(db, a).rowCount();
        },
        kHeadSums);
}
void BM_SupplierAccountsReconciliation(benchmark::State& s)
{
    run(s, "应付款对账",
        [](DbConnection& db, const auto& f) {
            SupplierAccounts::Filter a;
            a.from = f.from;
            a.to = f.to;
            return SupplierAccounts::reconciliation(db, a).rowCount();
        },
        kReconciliation);
}
void BM_MonthlyPurchasesOfAYear(benchmark::State& s)
{
    run(s, "商品进货月分析",
        [](DbConnection& db, const auto&) { return PurchaseAnalyses::monthly(db, {}, 2021).rowCount(); }, {RawForm{"reads", kMonthly}},
        &kMonthlyCodesAsBytes);
}
void BM_SupplierSerialStock(benchmark::State& s)
{
    run(s, "供货商串号库存情况",
        [](DbConnection& db, const auto&) { return PurchaseAnalyses::serialStock(db, {}, {}, QDate(2022, 1, 1)).rowCount(); }, kSerialStock);
}

}  // namespace

BENCHMARK(BM_PurchaseSummaryByGoods)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseSummaryByCategory)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseSummaryBySupplier)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchasePriceLines)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierGoodsSales)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierSerialSales)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierEvents)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierAccountsSummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierAccountsReconciliation)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthlyPurchasesOfAYear)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierSerialStock)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
