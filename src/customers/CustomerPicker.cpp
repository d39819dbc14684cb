/*
 * Finds customers for a picker by putting conditions onto one shared select, and also looks up a
 * single customer and the goods one has bought. The select already uses :v0 for the disabled flag,
 * so both list queries start their parameters with 0 and let the helpers number their conditions
 * after it. The ordering goes on last, once no more conditions can follow.
 */
#include "CustomerPicker.h"

#include "db/ProcSupport.h"

#define S(x) QStringLiteral(x)

namespace CustomerPicker {

namespace {

QString baseSelect(int mode)
{
    return S("select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, c.C_Address, c.C_ZT,"
             " c.C_Stop, c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk, c.C_Personnel_Name, c.mr, c.mrsj,"
             " case coalesce(c.mrsj,0) when 1 then '批发价格1' when 2 then '批发价格2' when 3 then '批发价格3'"
             " when 4 then '最近售价' else '零售价' end as mrsjbz")
           + (mode == 2 ? S(", c.CarNO") : QString())
           + S(" from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type"
               " where c.C_ID <> '' and coalesce(c.C_Stop,0) = :v0");
}

}  // namespace

ResultSet search(DbConnection& db, const QString& text, int mode)
{
    Params p{0};
    QString sql = baseSelect(mode);
    QStringList cols{S("c.C_ID"), S("c.C_Name"), S("c.C_NameShort"), S("c.C_Tel")};
    if (mode == 2) cols << S("c.CarNO");
    proc::addContains(sql, p, cols, text.trimmed());
    sql += S(" order by c.C_ID");
    return db.select(sql, p);
}

ResultSet byType(DbConnection& db, const QString& typeList, int mode)
{
    Params p{0};
    QString sql = baseSelect(mode);
    // The root branch needs no condition on C_Type, so customers whose type is empty or unknown to
    // the tree stay in the list.
    if (typeList != S("'00000001'")) proc::addCodeList(sql, p, S("c.C_Type"), typeList);
    sql += S(" order by c.C_ID");
    return db.select(sql, p);
}

ResultSet customerOrDefault(DbConnection& db, const QString& id)
{
    return id.isEmpty() ? db.select(QStringLiteral("select * from CustomerBasic where coalesce(mr,0) <> 0 LIMIT 1"))
                        : db.select(QStringLiteral("select * from CustomerBasic where C_ID = :v0"), {id});
}

ResultSet boughtGoods(DbConnection& db, const QString& customerName, int zt)
{
    return db.select(QStringLiteral("exec p_S_KHSP :dw_name,:zt"), {customerName, zt});
}

}  // namespace CustomerPicker
