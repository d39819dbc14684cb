// The purchase document query's four views over the generated history
// (1,000,000 movements), over a month and over a year, each beside the
// least work the database does for the same rows (the raw API reading the
// period's purchase headers or movement lines).

#include "PeriodReads.h"
#include "ShopHistory.h"
#include "purchasing/PurchaseQuery.h"

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("purchasequery")); }

// Each baseline reads what its view shows or adds up (a filter's column
// only where the view shows it), and the goods (and categories) whose texts
// it shows. The lists that show every line (the documents and the flow)
// decode their texts as they have to; the documents come in the list's
// order, newest first.
#define HEADS                                                                                                                             \
    "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, U_Name, YF_je, SF_je, YH_je, YFK_JE, Personnel_Name, Settlement, bz," \
    " dj_zt from PJ_RK where Date_Time >= ?1 and Date_Time < ?2 and dj_zt in (1, 2) order by Date_Time desc, id desc"
// Their texts decoded, their amounts and kinds read as numbers.
const Reads kHeadReads{{HEADS, kEveryText}};
// The same with the numbers read as their texts, as the baseline stood
// before.
const char* const kHeads = HEADS;
// The summary: quantities and amounts per goods and unit, with the goods'
// name, type and category name, those texts decoded as the view shows them
// (the group keys' texts are shown per group, so the lines' are bytes); the
// goods joined with their categories, or read apart and joined in memory.
#define PERIOD_LINES " from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (2, 3)"
// Each group shows its goods' code as text too: it is decoded with the
// goods' other texts.
const Reads kSumsJoined{
    {"select P_ID, T_P_Unit, Sl, Dj" PERIOD_LINES},
    {"select p.P_ID, p.P_Name, p.P_Type, k.NoteName from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications",
     columns({0, 1, 2, 3})}};
const Reads kSumsApart{{"select P_ID, T_P_Unit, Sl, Dj" PERIOD_LINES},
                       {"select P_ID, P_Specifications, P_Name, P_Type from PartBasic", columns({0, 2, 3})},
                       {"select Child_Num, NoteName from Part_Class", columns({1})}};
// The apart form with the goods' codes read as bytes, as the baseline stood
// before.
const Reads kSumsApartCodesAsBytes{{"select P_ID, T_P_Unit, Sl, Dj" PERIOD_LINES},
                                   {"select P_ID, P_Specifications, P_Name, P_Type from PartBasic", columns({2, 3})},
                                   {"select Child_Num, NoteName from Part_Class", columns({1})}};
// The category table: quantities and discounted amounts per goods and kind,
// with the goods' category name (decoded, as the table shows it).
const Reads kCategorySumsJoined{
    {"select P_ID, Zt, Sl, Dj, dzl" PERIOD_LINES},
    {"select p.P_ID, k.NoteName from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications", columns({1})}};
const Reads kCategorySumsApart{{"select P_ID, Zt, Sl, Dj, dzl" PERIOD_LINES},
                               {"select P_ID, P_Specifications from PartBasic"},
                               {"select Child_Num, NoteName from Part_Class", columns({1})}};
// The same with the category names read as bytes, as the baseline stood
// before.
const char* const kCategorySums =
    "select P_ID, Zt, Sl, Dj, dzl from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (2, 3)"
    " union all select p.P_ID, k.NoteName, null, null, null from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications";
// The flow shows every text of every line, and the goods' names; the
// goods' codes only meet the lines' codes, so they are read as bytes.
const Reads kFlowReads{
    {"select id, Zt, Ztsm, P_ID, T_P_Unit, Dj, Sl, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, ch, ys, pz, Auto_ID" PERIOD_LINES,
     kEveryText},
    {"select P_ID, P_Name from PartBasic", columns({1})}};
// The same in one select with every text decoded, the goods' codes too,
// and the numbers read as their texts, as the baseline stood before.
const char* const kFlow =
    "select id, Zt, Ztsm, P_ID, T_P_Unit, Dj, Sl, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, ch, ys, pz, Auto_ID from StockChange"
    " where Date_Time >= ?1 and Date_Time < ?2 and Zt in (2, 3)"
    " union all select P_ID, P_Name, null, null, null, null, null, null, null, null, null, null, null, null, null, null from PartBasic";

// Against the cheapest of the raw forms, measured in turns with them, with
// the old baseline (one select) printed beside.
void runForms(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseQuery::Filter&)>& view,
              const std::vector<RawForm>& forms, const RawPeriodRead& old)
{
    DbConnection& db = history();
    PurchaseQuery::Filter f;
    f.from = QDate(2021, 6, 1);
    f.to = f.from.addDays(int(state.range(0)) - 1);
    interleavedBench(state, db, QString::fromUtf8(label), f.from, f.to, [&] { return view(db, f); }, sidesOf(forms), old);
}
void runForms(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseQuery::Filter&)>& view,
              const std::vector<RawForm>& forms, const char* old, bool decodeOld = false)
{
    const QByteArray sql(old);
    runForms(state, label, view, forms,
             [&](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawPeriodRead(h, sql, a, b, decodeOld); });
}
void runForms(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseQuery::Filter&)>& view,
              const Reads& joined, const Reads& apart, const char* old)
{
    runForms(state, label, view, {{"joined", joined}, {"apart", apart}}, old);
}

void BM_PurchaseQueryDocuments(benchmark::State& s)
{
    runForms(s, "进退货单查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::documents(db, f).rowCount(); },
             {{"reads", kHeadReads}}, kHeads, true);
}
void BM_PurchaseQuerySummary(benchmark::State& s)
{
    const Reads& old = kSumsApartCodesAsBytes;
    runForms(s, "进退货汇总查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::summary(db, f).rowCount(); },
             {{"joined", kSumsJoined}, {"apart", kSumsApart}},
             [&](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawReads(h, old, a, b); });
}
void BM_PurchaseQueryFlow(benchmark::State& s)
{
    runForms(s, "进退货流水查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::flow(db, f).rowCount(); },
             {{"reads", kFlowReads}}, kFlow, true);
}
void BM_PurchaseQueryByCategory(benchmark::State& s)
{
    runForms(s, "进货分类查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::byCategory(db, f).rowCount(); }, kCategorySumsJoined,
             kCategorySumsApart, kCategorySums);
}

}  // namespace

BENCHMARK(BM_PurchaseQueryDocuments)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQuerySummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQueryFlow)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQueryByCategory)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
