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

// The header sides a list reads: the table and its due, paid and
// prepayment columns (none: the prepayment is not subtracted).
struct Side {
    const char *table, *due, *paid, *prepaid;
};

// The lines of `lines` grouped once, in the period's index order first: a
// group with a header on one of the sides (the first that has it) repeats
// that header's amounts, a group of kinds 7 to 14 without one counts its
// price x quantity (only their lines are multiplied: no other group shows
// the sum, and a year holds a few hundred thousand lines); other lines are
// not listed. Groups are by number, kind, kind text, time, operator,
// warehouse, partner, staff and payment, those of stock documents also by
// their note.
ResultSet journal(DbConnection& db, const Filter& f, const char* lines, std::initializer_list<Side> sides)
{
    QStringList joins, has, due, paid, discount, prepaid;
    int n = 0;
    for (const Side& side : sides) {
        const QString h = S("h%1").arg(++n);
        joins << S(" left join %1 %2 on %2.id = g.id").arg(side.table, h);
        has << h + S(".id is not null");
        due << S("when %1.id is not null then coalesce(%1.%2,0)").arg(h, side.due);
        paid << S("when %1.id is not null then coalesce(%1.%2,0)").arg(h, side.paid);
        discount << S("when %1.id is not null then coalesce(%1.YH_je,0)").arg(h);
        prepaid << (side.prepaid ? S("when %1.id is not null then coalesce(%1.%2,0)").arg(h, side.prepaid)
                                 : S("when %1.id is not null then 0").arg(h));
    }
    const QString header = S("(") + has.join(S(" or ")) + S(")");
    const auto pick = [](const QStringList& whens) { return S("case ") + whens.join(QLatin1Char(' ')) + S(" else 0 end"); };
    BoundQuery q(S("select g.id, g.Zt, g.Ztsm, g.Date_Time, g.U_Name, g.W_Name, g.DW_Name, g.Personnel_Name, g.Settlement, g.bz,"
                   " mvalue(case when %1 then %2 else g.amount end) as ys, mvalue(case when %1 then %3 else g.amount end) as ss,"
                   " mvalue(%4) as yh_je, mvalue(%5) as yfk_je, mvalue(%2 - %3 - %4 - %5) as qkje,"
                   " case when %1 then g.id else '' end as hid from (select s.Date_Time, s.id, s.Zt, s.Ztsm, s.U_Name, s.W_Name,"
                   " s.DW_Name, s.Personnel_Name, s.Settlement, case when s.Zt >= 7 and s.Zt <= 14 then s.bz else '' end as bz,"
                   " mvalue(sum(case when s.Zt >= 7 and s.Zt <= 14 then mmul(s.Dj, abs(s.Sl)) end)) as amount from %6 s where 1 = 1")
                     .arg(header, pick(due), pick(paid), pick(discount), pick(prepaid), lines));
    lineFilters(q, f);
    q.sql(S(" group by s.Date_Time, s.id, s.Zt, s.Ztsm, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Settlement,"
            " case when s.Zt >= 7 and s.Zt <= 14 then s.bz else '' end) g")
          + joins.join(QString()) + S(" where ") + header + S(" or (g.Zt >= 7 and g.Zt <= 14)"));
    return q.select(db);
}

}  // namespace

QStringList kindNames()
{
    return {S("所有单据"), S("进货单"), S("进货退货单"), S("销售单"), S("销售退货单"), S("调拔单"), S("报损单"), S("报溢单"), S("拆分单"), S("捆绑单")};
}

ResultSet posted(DbConnection& db, const Filter& f)
{
    return journal(db, f, "StockChange", {{"PJ_CK", "YS_je", "SS_je", "YFK_JE"}, {"PJ_RK", "YF_je", "SF_je", "YFK_JE"}});
}

ResultSet reversed(DbConnection& db, const Filter& f)
{
    return journal(db, f, "Del_StockChange", {{"Del_pj", "YS_je", "SS_je", nullptr}});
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
