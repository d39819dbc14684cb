// The business history and red reversal on the generated shop history:
// the journal (both of its lists) over one month and one year, beside the
// raw API grouping the period's movement lines and the archive's as the
// journal does (the note and price x quantity only for stock documents)
// with their headers; the serial history of a
// four-digit fragment, beside the raw scan of the serials; and the red
// reversal of a 10-line serial sale at 10,000 and at 1,000,000 movements,
// beside the same reversal written directly on the SQLite C API.

#include "PeriodBench.h"
#include "ShopHistory.h"
#include "analyses/DocumentJournal.h"
#include "db/StockBatches.h"
#include "goods/RedReversal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

DbConnection& history(int64_t movements)
{
    if (movements >= 1000000) return ShopHistory::workingCopy(QStringLiteral("journal"));
    ShopHistory::Size s;
    s.goods = 2000;
    s.serials = int(movements / 5);
    s.movements = movements;
    s.customers = 200;
    return ShopHistory::workingCopy(QStringLiteral("journal_small"), {}, s);
}

QDate lastDay(DbConnection& db)
{
    return QDate::fromString(db.scalar("select max(Date_Time) from StockChange where Date_Time < '2030'").toString().left(10),
                             QStringLiteral("yyyy-MM-dd"));
}

void BM_Journal(benchmark::State& state)
{
    DbConnection& db = history(1000000);
    DocumentJournal::Filter f;
    f.to = lastDay(db);
    f.from = f.to.addDays(1 - int(state.range(0)));
    periodBench(state, db, QStringLiteral("经营历程"), f.from, f.to,
                [&] { return DocumentJournal::posted(db, f).rowCount() + DocumentJournal::reversed(db, f).rowCount(); },
                "select g.*, c.YS_je, c.SS_je, c.YH_je, c.YFK_JE, r.YF_je, r.SF_je, r.YH_je, r.YFK_JE from (select s.Date_Time, s.id,"
                " s.Zt, s.Ztsm, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Settlement, case when s.Zt >= 7 and s.Zt <= 14 then s.bz else '' end,"
                " sum(case when s.Zt >= 7 and s.Zt <= 14 then s.Dj * abs(s.Sl) end) from StockChange s"
                " where s.Date_Time >= ?1 and s.Date_Time < ?2 group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10) g"
                " left join PJ_CK c on c.id = g.id left join PJ_RK r on r.id = g.id"
                // The second list: the archive's lines with their archived headers.
                " union all select g.*, d.YS_je, d.SS_je, d.YH_je, null, null, null, null, null from (select s.Date_Time, s.id,"
                " s.Zt, s.Ztsm, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Settlement, case when s.Zt >= 7 and s.Zt <= 14 then s.bz else '' end,"
                " sum(case when s.Zt >= 7 and s.Zt <= 14 then s.Dj * abs(s.Sl) end) from Del_StockChange s"
                " where s.Date_Time >= ?1 and s.Date_Time < ?2 group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10) g"
                " left join Del_pj d on d.id = g.id");
}
BENCHMARK(BM_Journal)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SerialHistory(benchmark::State& state)
{
    DbConnection& db = history(1000000);
    std::vector<double> ours, base;
    int rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rows = DocumentJournal::serialHistory(db, QStringLiteral("1234")).rowCount();
        ours.push_back(msSince(t0));
        t0 = Clock::now();
        sqlite3_stmt* st = nullptr;
        // The history's columns with the goods' names and units.
        sqlite3_prepare_v2(db.handle(),
                           "select s.id, s.Ztsm, s.Date_Time, s.P_ID, p.P_Name, p.P_Unit, s.Dj, s.Sl, s.dzl, s.DW_Name, s.Personnel_Name,"
                           " s.ch, s.ys, s.pz, s.U_Name, s.Zt from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                           " where s.ch like '%1234%'",
                           -1, &st, nullptr);
        int64_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) sink += sqlite3_column_bytes(st, c);
        benchmark::DoNotOptimize(sink);
        sqlite3_finalize(st);
        base.push_back(msSince(t0));
    }
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = median(ours);
    state.counters["base_ms"] = median(base);
    state.counters["ratio"] = median(ours) / std::max(median(base), 1e-6);
}
BENCHMARK(BM_SerialHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 10-line serial sale of handsets in stock in 仓库1, through the service,
// partly paid.
void postSale(benchmark::State& state, DbConnection& db, const QString& id)
{
    const ResultSet rs = db.select(QStringLiteral("select P_ID, ch from StockChange where W_Name = '仓库1' and ch <> '' and T_SL > 0 and ")
                                       + StockBatches::batchKindSql() + QStringLiteral(" order by Auto_ID desc LIMIT 10"));
    ShopHistory::Document d;
    d.id = id;
    d.dateTime = QStringLiteral("2030-01-01 10:00:00");
    d.warehouse = QStringLiteral("仓库1");
    d.partnerId = QStringLiteral("00001");
    d.partnerName = QStringLiteral("客户1");
    for (int r = 0; r < rs.rowCount(); ++r) d.lines.push_back({rs.at(r, 0).toString(), Money(1), Money(1999), Money(1), rs.at(r, 1).toString()});
    d.paid = Money(999);
    try {
        ShopHistory::postSale(db, d);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One statement with its text and integer values bound as ?1, ?2 ...
void exec(sqlite3* h, const char* sql, std::initializer_list<std::variant<QByteArray, int64_t>> args)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    int i = 0;
    for (const auto& a : args) {
        ++i;
        if (const auto* t = std::get_if<QByteArray>(&a)) sqlite3_bind_text(st, i, t->constData(), int(t->size()), SQLITE_TRANSIENT);
        else sqlite3_bind_int64(st, i, std::get<int64_t>(a));
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
}

// The least a reversal of a serial sale writes: the archive, the balance,
// the payments, each serial back in the batch it left and its stock row,
// the lines and the header, in one durable transaction.
void rawReversal(sqlite3* h, const QString& documentId)
{
    const QByteArray id = documentId.toUtf8();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    exec(h, "insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,yfk_je,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,SS,sm,"
            "HK_Date_Time,YH,U_Name) select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YFK_JE,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
            "Settlement,SS,sm,HK_Date_Time,YH,U_Name from PJ_CK where id = ?1",
         {id});
    exec(h, "update CustomerBasic set C_Money = C_Money - (select YS_je - SS_je - coalesce(YH_je,0) from PJ_CK where id = ?1)"
            " where C_id = (select C_id from PJ_CK where id = ?1)",
         {id});
    exec(h, "delete from KhFk where Fk_ID = ?1", {id});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select Auto_ID, P_ID, W_Name, ch, Unit_SL from StockChange where id = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int64_t autoId = sqlite3_column_int64(st, 0);
        const QByteArray goods(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QByteArray ware(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        const QByteArray serial(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        exec(h, "update StockChange set T_SL = 10000 where Auto_ID = (select max(Auto_ID) from StockChange where ch = ?1 and P_ID = ?2"
                " and W_Name = ?3 and Auto_ID < ?4 and (Zt = 1 or Zt = 2 or Zt = 5 or Zt = 8 or Zt = 10 or Zt = 12 or Zt = 16))",
             {serial, goods, ware, autoId});
        exec(h, "update Stock set Part_SL = Part_SL + ?1 where P_ID = ?2 and W_Name = ?3", {sqlite3_column_int64(st, 4), goods, ware});
    }
    sqlite3_finalize(st);
    exec(h, "insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,Personnel_Name,"
            "KC_sl,InvoiceNO,dzl,CH,YS,PZ,T_P_Unit,T_P_Tm) select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,"
            "Settlement,Personnel_Name,KC_sl,InvoiceNO,dzl,ch,ys,pz,T_P_Unit,T_P_Tm from StockChange where id = ?1",
         {id});
    exec(h, "delete from StockChange where id = ?1", {id});
    exec(h, "delete from PJ_CK where id = ?1", {id});
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_RedReversal10LineSale(benchmark::State& state)
{
    DbConnection& db = history(state.range(0));
    std::vector<double> ours, base;
    static int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            const QString a = QStringLiteral("CKHC%1").arg(++n), b = QStringLiteral("CKHC%1").arg(++n);
            postSale(state, db, a);
            auto t0 = Clock::now();
            const auto r = RedReversal::reverse(db, a, 4, {}, {}, QStringLiteral("admin"));
            const double t = msSince(t0);
            if (!r.posted) state.SkipWithError((r.error + r.refusal).toStdString().c_str());
            // The same again for the baseline (the serials are back in stock).
            postSale(state, db, b);
            t0 = Clock::now();
            rawReversal(db.handle(), b);
            const double tb = msSince(t0);
            if (i < 2) continue;
            ours.push_back(t);
            base.push_back(tb);
        }
    }
    state.SetLabel(QStringLiteral("红冲 10 行销售单, %1 movements").arg(state.range(0)).toStdString());
    state.counters["ours_ms"] = median(ours);
    state.counters["base_ms"] = median(base);
    state.counters["ratio"] = median(ours) / std::max(median(base), 1e-6);
}
BENCHMARK(BM_RedReversal10LineSale)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
