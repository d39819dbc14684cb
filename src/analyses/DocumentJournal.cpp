#include "DocumentJournal.h"

#include "db/BoundQuery.h"

namespace DocumentJournal {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The movement kinds of each entry of the kind list (the first: all).
const std::vector<std::vector<int>> kKinds = {{}, {2}, {3}, {4}, {5}, {7, 8}, {9}, {10}, {11, 12}, {13, 14}};

// The conditions every source applies to its lines s.
void lineFilters(BoundQuery& q, const Filter& f)
{
    q.period(S("s.Date_Time"), f.from, f.to);
    if (!f.number.trimmed().isEmpty()) {
        // The text as typed, blanks included.
        const QString p = q.bind(Value(BoundQuery::containsPattern(f.number)));
        q.sql(S(" and (s.id like %1 escape '\\' or s.InvoiceNO like %1 escape '\\')").arg(p));
    }
    if (f.kind > 0 && f.kind < int(kKinds.size())) {
        QStringList kinds;
        for (int k : kKinds[size_t(f.kind)]) kinds << q.bind(Value(k));
        q.sql(S(" and s.Zt in (") + kinds.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    q.equalsIfSet(S("s.W_Name"), f.warehouse);
    q.equalsIfSet(S("s.Personnel_Name"), f.handler);
    q.equalsIfSet(S("s.Settlement"), f.settlement);
    if (!f.partner.trimmed().isEmpty()) q.sql(S(" and s.DW_Name = ") + q.bind(Value(f.partner)));
}

const char* const kRowKey = "s.id, s.Zt, s.Ztsm, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Settlement";

// One header source: lines of `lines` with a header in `header` whose
// due, paid and prepayment columns are given.
void headerSource(BoundQuery& q, const Filter& f, const char* lines, const char* header, const char* due, const char* paid,
                  const char* prepaid)
{
    const QString open = prepaid ? S("coalesce(h.%1,0) - coalesce(h.%2,0) - coalesce(h.YH_je,0) - coalesce(h.%3,0)").arg(due, paid, prepaid)
                                 : S("coalesce(h.%1,0) - coalesce(h.%2,0) - coalesce(h.YH_je,0)").arg(due, paid);
    q.sql(S("select ") + QLatin1String(kRowKey)
          + S(", '' as bz, mvalue(coalesce(h.%1,0)) as ys, mvalue(coalesce(h.%2,0)) as ss, mvalue(coalesce(h.YH_je,0)) as yh_je, ")
                .arg(due, paid)
          + (prepaid ? S("mvalue(coalesce(h.%1,0))").arg(prepaid) : S("mvalue(0)")) + S(" as yfk_je, mvalue(") + open
          + S(") as qkje, s.id as hid from %1 s join %2 h on h.id = s.id where 1 = 1").arg(lines, header));
    lineFilters(q, f);
    q.sql(S(" group by ") + QLatin1String(kRowKey) + S(", h.%1, h.%2, h.YH_je").arg(due, paid)
          + (prepaid ? S(", h.%1").arg(prepaid) : QString()));
}

// The stock documents (kinds 7 to 14): their lines' price x quantity;
// `headers` keeps out lines that have a header there.
void stockSource(BoundQuery& q, const Filter& f, const char* lines, const char* headers)
{
    q.sql(S("select ") + QLatin1String(kRowKey)
          + S(", s.bz, mvalue(sum(mmul(s.Dj, abs(s.Sl)))) as ys, mvalue(sum(mmul(s.Dj, abs(s.Sl)))) as ss, mvalue(0) as yh_je,"
              " mvalue(0) as yfk_je, mvalue(0) as qkje, '' as hid from %1 s where s.Zt >= 7 and s.Zt <= 14")
                .arg(lines));
    if (headers) q.sql(S(" and not exists(select 1 from %1 x where x.id = s.id)").arg(headers));
    lineFilters(q, f);
    q.sql(S(" group by ") + QLatin1String(kRowKey) + S(", s.bz"));
}

}  // namespace

QStringList kindNames()
{
    return {S("所有单据"), S("进货单"), S("进货退货单"), S("销售单"), S("销售退货单"), S("调拔单"), S("报损单"), S("报溢单"), S("拆分单"), S("捆绑单")};
}

ResultSet posted(DbConnection& db, const Filter& f)
{
    BoundQuery q;
    headerSource(q, f, "StockChange", "PJ_CK", "YS_je", "SS_je", "YFK_JE");
    q.sql(S(" union all "));
    headerSource(q, f, "StockChange", "PJ_RK", "YF_je", "SF_je", "YFK_JE");
    q.sql(S(" union all "));
    stockSource(q, f, "StockChange", nullptr);
    return q.select(db);
}

ResultSet reversed(DbConnection& db, const Filter& f)
{
    BoundQuery q;
    headerSource(q, f, "Del_StockChange", "Del_pj", "YS_je", "SS_je", nullptr);
    q.sql(S(" union all "));
    stockSource(q, f, "Del_StockChange", "Del_pj");
    return q.select(db);
}

ResultSet partners(DbConnection& db, const QString& text)
{
    ResultSet out({Column::of("id"), Column::of("mc"), Column::of("lx"), Column::of("dh"), Column::of("dz")});
    struct Source {
        const char *table, *id, *name, *shortName, *tel, *address, *stop, *kind;
    };
    const Source sources[] = {
        {"ProvideBasic", "Provide_id", "Provide_Name", "Provide_NameShort", "Provide_Tel", "Provide_Address", "Provide_Stop", "供货商"},
        {"CustomerBasic", "C_ID", "C_Name", "C_NameShort", "C_Tel", "C_Address", "C_Stop", "客户"},
        {"Member", "M_ID", "M_Name", "M_NameShort", "M_Tel", "M_Address", "M_State", "会员"},
    };
    for (const Source& s : sources) {
        BoundQuery q(S("select %1, %2, %3, %4 from %5 where coalesce(%6, 0) = 0").arg(s.id, s.name, s.tel, s.address, s.table, s.stop));
        q.contains({QLatin1String(s.id), QLatin1String(s.name), QLatin1String(s.shortName), QLatin1String(s.tel)}, text);
        q.sql(S(" order by %1").arg(s.id));
        const ResultSet rs = q.select(db);
        for (int i = 0; i < rs.rowCount(); ++i) out.addRow({rs.at(i, 0), rs.at(i, 1), Value(S(s.kind)), rs.at(i, 2), rs.at(i, 3)});
    }
    return out;
}

ResultSet unpostRecords(DbConnection& db, const QDate& from, const QDate& to, int kind, const QString& text)
{
    BoundQuery q(S("select t.id, t.Zt as zt, case t.Zt when 2 then '进货单' when 3 then '采购退货单' when 4 then '销售单' else '销售退货单' end"
                   " as sm, t.Temp_DateTime, t.Date_Time, t.Provide_Name as dw_Name, t.W_Name, t.Personnel_Name,"
                   " mvalue(sum(mmul(mmul(t.dj, t.Temp_SL), t.dzl))) as zje, t.u_name, t.dj_bz"
                   " from TempSheet t left join PartBasic p on p.P_ID = t.P_ID"
                   " where (t.dj_bz like '反结帐单据:%' or t.dj_bz like '删除单据:%')"));
    q.period(S("t.Temp_DateTime"), from, to);
    if (kind >= 1 && kind <= 4) q.sql(S(" and t.Zt = ") + q.bind(Value(kind + 1)));
    else q.sql(S(" and t.Zt >= 2 and t.Zt <= 5"));
    q.contains({S("t.bz"), S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("t.CH")}, text);
    q.sql(S(" group by t.id, t.Zt, t.Date_Time, t.Provide_Name, t.W_Name, t.Personnel_Name, t.u_name, t.dj_bz, t.Temp_DateTime"));
    return q.select(db);
}

ResultSet unpostLines(DbConnection& db, const QString& id)
{
    return db.select(S("select t.P_ID, p.P_Name, p.P_Unit, t.dj, t.Temp_SL, t.dzl, mmul(mmul(t.dj, t.Temp_SL), t.dzl) as zje, t.bz, t.CH as ch,"
                       " t.YS as ys, t.PZ as pz from TempSheet t left join PartBasic p on p.P_ID = t.P_ID where t.id = :v0"),
                     {id});
}

ResultSet serialHistory(DbConnection& db, const QString& serial)
{
    BoundQuery q(S("select s.id, s.Ztsm as ztsm, s.Date_Time, s.P_ID, p.P_Name, p.P_Unit, s.Dj as dj, s.Sl as sl, s.dzl,"
                   " mmul(mmul(s.Dj, s.Sl), coalesce(s.dzl, 1)) as zje, s.DW_Name, mmul(s.Dj, coalesce(s.dzl, 1)) as sj, s.Personnel_Name,"
                   " s.ch, s.ys, s.pz, s.U_Name, s.Zt as zt, '' as bz"
                   " from StockChange s join PartBasic p on p.P_ID = s.P_ID where 1 = 1"));
    q.contains({S("s.ch")}, serial);
    return q.select(db);
}

}  // namespace DocumentJournal
