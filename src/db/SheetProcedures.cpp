// Stored procedures of the sheets: numbering, sheet lines, held sheets and
// their choosers, split and bundle recipes.

#include "ProcSupport.h"

using namespace proc;

namespace {

// p_Getid: the highest four-character tail used on a day by an operator for
// one kind of document. Returns one row (T_Str1, T_Str2); T_Str2 is ''.
DbOutcome p_Getid(DbConnection& db, const Params& a)
{
    // Only the day part is kept, so a time sent along with the date cannot cut off the sheets
    // written earlier that day.
    const QString rq = text(a, 0).left(10);
    const int zt = int(integer(a, 1));
    const QString user = text(a, 2);
    const QString next = dayAfter(rq);
    QString sql;
    Params p;
    // Kinds 2 and 3 look in PJ_RK under dj_zt 1 and 2, kinds 4 and 5 in PJ_CK under dj_zt 1 and 2.
    // Every other kind is looked up in StockChange, where zt itself is the Zt of the lines.
    switch (zt) {
    case 2:
    case 3:
        // The tails are compared as text, which gives the highest number only while they are
        // zero-padded to four digits: of '0009' and '0012' it finds '0012'.
        sql = QStringLiteral("select max(substr(id,-4)) from PJ_RK where dj_zt = :v0 and U_Name = :v1"
                             " and Date_Time >= :v2 and Date_Time < :v3");
        p = {zt == 2 ? 1 : 2, user, rq, next};
        break;
    case 4:
        // Unlike kind 5, this one also tests the prefix, so a PJ_CK sheet with dj_zt 1 whose id
        // does not begin with CK has no part in the numbering.
        sql = QStringLiteral("select max(substr(id,-4)) from PJ_CK where dj_zt = 1 and U_Name = :v0"
                             " and Date_Time >= :v1 and Date_Time < :v2 and substr(id,1,2) = 'CK'");
        p = {user, rq, next};
        break;
    case 5:
        sql = QStringLiteral("select max(substr(id,-4)) from PJ_CK where dj_zt = 2 and U_Name = :v0"
                             " and Date_Time >= :v1 and Date_Time < :v2");
        p = {user, rq, next};
        break;
    default:
        sql = QStringLiteral("select max(substr(id,-4)) from StockChange where Zt = :v0 and U_Name = :v1"
                             " and Date_Time >= :v2 and Date_Time < :v3");
        p = {zt, user, rq, next};
        break;
    }
    // max() over no rows is null, so the first sheet of the day gives an empty text. Otherwise the
    // caller gets the last tail used, not the next one.
    const Value last = db.scalar(sql, p);
    ResultSet rs({Column{QStringLiteral("T_Str1"), QStringLiteral("TEXT")}, Column{QStringLiteral("T_Str2"), QStringLiteral("TEXT")}});
    rs.addRow({Value(last.isNull() ? QString() : last.toString()), Value(QString())});
    return rowsOutcome(std::move(rs));
}

// Adds one line to the sheet in T_Table. The values are bound by position, so their order must
// stay that of the column list, and the caller must supply all fourteen, since the copy does not
// check the length.
DbOutcome p_Insert_Table(DbConnection& db, const Params& a)
{
    // id, P_ID, SL, DJ, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl, CH, YS, PZ, sptj
    Params p(a.begin(), a.begin() + 14);
    // Positions 10 to 12 are CH, YS and PZ. A null is stored as empty text, so that a line without
    // a serial has one form in the table.
    for (int i : {10, 11, 12})
        if (p[size_t(i)].isNull()) p[size_t(i)] = QString();
    // Whatever form the flag arrives in, the column gets the number 1 or 0.
    p[13] = Value(int64_t(p[13].toBool() ? 1 : 0));
    return countOutcome(db.execute(
        QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ,sptj)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13)"),
        p));
}

// The same for T_Table1, which has no sptj here: thirteen values, bound by position.
DbOutcome p_Insert_Table1(DbConnection& db, const Params& a)
{
    Params p(a.begin(), a.begin() + 13);
    for (int i : {10, 11, 12})
        if (p[size_t(i)].isNull()) p[size_t(i)] = QString();
    return countOutcome(db.execute(
        QStringLiteral("insert into T_Table1(id,P_ID,sl,dj,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,ch,ys,pz)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12)"),
        p));
}

// Moves the lines of a sheet from T_Table1 to T_Table. Lines already in T_Table under that id are
// kept and the moved ones are added to them; the count returned is that of the lines moved.
DbOutcome p_S_Table(DbConnection& db, const Params& a)
{
    // Inserting in Auto_ID order keeps the lines in the order they were entered, since the readers
    // of T_Table sort by its own Auto_ID.
    const int n = db.execute(
        QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ)"
                       " select id,P_ID,sl,dj,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,coalesce(ch,''),ys,pz"
                       " from T_Table1 where id = :v0 order by Auto_ID"),
        {a.at(0)});
    // This has to come after the insert, which reads these same rows.
    db.execute(QStringLiteral("delete from T_Table1 where id = :v0"), {a.at(0)});
    return countOutcome(n);
}

DbOutcome p_Delete_T_Table(DbConnection& db, const Params& a)
{
    return countOutcome(db.execute(QStringLiteral("delete from T_Table where id = :v0"), {a.at(0)}));
}

// Reads a sheet's lines with the details of their goods. zhj is the price after dzl and zje the
// line's amount: DJ 100, SL 3 and dzl 0.9 give 90 and 270. mmul rounds each product, so zje can
// differ slightly from zhj times SL. The join is an inner one: a line whose P_ID is not in
// PartBasic does not appear.
DbOutcome p_OpenSpxx(DbConnection& db, const Params& a)
{
    ResultSet rs = db.select(
        QStringLiteral("select t.Auto_ID, t.P_ID, b.P_Name, t.T_P_Unit, t.T_P_Tm, b.P_Type, b.P_Unit, b.P_Tm, b.P_Tm1, b.Tc,"
                       " b.Tc_Money, b.P_RetailPrice, mmul(t.DJ, t.dzl) as zhj, t.Part_SL, b.Kc_SP, b.P_Specifications,"
                       " b.P_Brand, b.P_Address, t.DJ as dj, t.SL as sl, t.dzl, mmul(mmul(t.DJ, t.SL), t.dzl) as zje, t.bz,"
                       " b.Lately_PurchasePrice, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, t.sptj, b.P_Member_Price,"
                       " b.Unit_Connec, b.P_A_Unit, b.Unit_Connec_BZ, b.P_PurchasePrice1, b.P_PurchasePrice2,"
                       " b.P_PurchasePrice3, b.P_Costing, b.P_Useful_Life, t.Useful_Life, t.CH, t.YS, t.PZ, b.p_gn as P_GN"
                       " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 order by t.Auto_ID"),
        {a.at(0)});
    return rowsOutcome(std::move(rs));
}

// The counterpart of p_OpenSpxx for the lines still in T_Table1, with the same formula for zje and
// the same inner join, but fewer columns, some under other names (gn for p_gn).
DbOutcome p_SelectSP(DbConnection& db, const Params& a)
{
    ResultSet rs = db.select(
        QStringLiteral("select t.Auto_ID, t.P_ID, b.P_Name, t.T_P_Unit, t.T_P_Tm, b.P_Type, b.P_Specifications, b.P_Brand,"
                       " b.P_Address, b.P_Tm as P_TM, t.dj, t.sl, t.dzl, mmul(mmul(t.dj, t.sl), t.dzl) as zje, t.bz,"
                       " b.P_Costing, b.P_A_Unit, b.Unit_Connec, t.ch, t.ys, t.pz, b.p_gn as gn"
                       " from T_Table1 t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 order by t.Auto_ID"),
        {a.at(0)});
    return rowsOutcome(std::move(rs));
}

// p_SaveTemp: holds the sheet @id under the held-sheet number @Temp_ID.
DbOutcome p_SaveTemp(DbConnection& db, const Params& a)
{
    // id, W_Name, GhsID, GhsName, rq, InvoiceNO, Personnel_Name, zt, Chain_ID, JhRQ, YFJE, Settlement, Temp_ID, dj_bz
    const Value& tempId = a.at(12);
    // Clearing the number first makes holding a sheet again replace the earlier copy instead of
    // doubling its lines. It also means that a sheet without lines leaves nothing held under the
    // number.
    db.execute(QStringLiteral("delete from TempSheet where id = :v0"), {tempId});
    // TempSheet has no separate header row: the header values are written on every line, and
    // p_OpenTemp folds them back into one row. The placeholders do not follow the argument order:
    // zt, argument 7, is :v4, and the sheet's own id comes last as :v13. The date :v5 fills both
    // Date_Time and Temp_DateTime, and SL is also kept as Temp_SL.
    const int n = db.execute(
        QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ,sptj,W_Name,Provide_id,"
                       "Provide_Name,Zt,Date_Time,InvoiceNO,Personnel_Name,Chain_ID,JhRQ,YFJE,Settlement,dj_bz,Savezt,"
                       "Temp_SL,Temp_DateTime)"
                       " select :v0,P_ID,SL,DJ,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,coalesce(CH,''),YS,PZ,coalesce(sptj,0),:v1,:v2,"
                       ":v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,0,SL,:v5 from T_Table where id = :v13 order by Auto_ID"),
        {tempId, a.at(1), a.at(2), a.at(3), Value(integer(a, 7)), a.at(4), a.at(5), a.at(6), Value(text(a, 8)), a.at(9),
         Value(money(a, 10)), a.at(11), a.at(13), a.at(0)});
    // The sheet leaves T_Table only once its lines have been copied.
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {a.at(0)});
    return countOutcome(n);
}

// The contains filters and the period of the choosers, as bound values.
void chooserFilters(QString& sql, Params& p, const QString& idCol, const QString& id, const QString& nameCol,
                    const QString& name, const QString& clerk, int rqzt, const QString& rq1, const QString& rq2)
{
    // Each filter adds its values to p as it adds its text to sql. The caller must therefore have
    // bound its own values first, and its statement must already have a where clause to extend.
    addContains(sql, p, {idCol}, id);
    addContains(sql, p, {nameCol}, name);
    addContains(sql, p, {QStringLiteral("Personnel_Name")}, clerk);
    // Any rqzt other than 1 leaves the period open, and rq1 and rq2 are then ignored.
    if (rqzt == 1) {
        // The number is taken from p.size() before the value is pushed: with three values bound,
        // this one becomes :v3 and the next :v4. Swapping the two steps would point the text at
        // the wrong value.
        sql += QStringLiteral(" and Date_Time >= :v%1").arg(p.size());
        p.push_back(rq1.left(10));
        sql += QStringLiteral(" and Date_Time < :v%1").arg(p.size());
        // The last day counts in full: the bound is the start of the day after rq2, so a sheet
        // written late on rq2 is still found.
        p.push_back(dayAfter(rq2));
    }
}

// Lists the held sheets, one row each, newest first. Since p_SaveTemp writes the same header on
// every line of a sheet, max() simply picks that common value.
DbOutcome p_OpenTemp(DbConnection& db, const Params& a)
{
    // zt, id, Provide_Name, Personnel_Name, rqzt, rq1, rq2, SaveZT, Chain_ID
    Params p{Value(integer(a, 0)), Value(text(a, 8))};
    // Quantities are summed without their sign: lines of 2 at 10 and -1 at 30, both with dzl 1,
    // give zje 50 and zsl 3. A null Chain_ID is found by an empty one.
    QString sql = QStringLiteral(
        "select id, max(W_Name) as W_Name, max(Provide_id) as Provide_id, max(Provide_Name) as Provide_Name,"
        " max(Date_Time) as Date_Time, max(Personnel_Name) as Personnel_Name, max(InvoiceNO) as InvoiceNO,"
        " max(Savezt) as SaveZT, mvalue(sum(mmul(mmul(dj, abs(sl)), dzl))) as zje, mvalue(sum(abs(sl))) as zsl, max(dj_bz) as dj_bz"
        " from TempSheet where Zt = :v0 and coalesce(Chain_ID,'') = :v1");
    chooserFilters(sql, p, QStringLiteral("id"), text(a, 1), QStringLiteral("Provide_Name"), text(a, 2), text(a, 3),
                   int(integer(a, 4)), text(a, 5), text(a, 6));
    // SaveZT 0 narrows the list to rows with Savezt 0, as p_SaveTemp writes them; any other value
    // lists them whatever their Savezt.
    if (integer(a, 7) == 0) sql += QStringLiteral(" and Savezt = 0");
    // The grouping goes on last, because the filters above extend the where clause.
    sql += QStringLiteral(" group by id order by max(Date_Time) desc");
    return rowsOutcome(db.select(sql, p));
}

// Lists PJ_RK sheets with dj_zt 1, oldest first. qk is what remains open, with a missing amount
// counted as 0: YF_je 100, SF_je 60 and YH_je 5 leave 35.
DbOutcome p_OpenTemp2(DbConnection& db, const Params& a)
{
    // id, Provide_Name, Personnel_Name, rqzt, rq1, rq2, Chain_ID
    Params p{Value(text(a, 6))};
    QString sql = QStringLiteral(
        "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je,"
        " mvalue(coalesce(YF_je,0) - coalesce(SF_je,0) - coalesce(YH_je,0)) as qk, Personnel_Name, Settlement, bz, dj_zt as Dj_zt,"
        " TH_Zt as th_zt from PJ_RK where dj_zt = 1 and coalesce(Chain_ID,'') = :v0");
    chooserFilters(sql, p, QStringLiteral("id"), text(a, 0), QStringLiteral("Provide_Name"), text(a, 1), text(a, 2),
                   int(integer(a, 3)), text(a, 4), text(a, 5));
    sql += QStringLiteral(" order by Date_Time");
    return rowsOutcome(db.select(sql, p));
}

// The same chooser over PJ_CK: the name filter works on C_Name, and qk starts from YS_je and
// SS_je.
DbOutcome p_OpenTemp3(DbConnection& db, const Params& a)
{
    // id, C_Name, Personnel_Name, rqzt, rq1, rq2, Chain_ID
    Params p{Value(text(a, 6))};
    QString sql = QStringLiteral(
        "select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,"
        " mvalue(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0)) as qk, Personnel_Name, Settlement, bz, dj_zt as Dj_zt,"
        " TH_Zt as th_zt from PJ_CK where dj_zt = 1 and coalesce(Chain_ID,'') = :v0");
    chooserFilters(sql, p, QStringLiteral("id"), text(a, 0), QStringLiteral("C_Name"), text(a, 1), text(a, 2),
                   int(integer(a, 3)), text(a, 4), text(a, 5));
    sql += QStringLiteral(" order by Date_Time");
    return rowsOutcome(db.select(sql, p));
}

// Fills sheet id with the lines picked from S_id. Its old lines go first, so calling it again
// replaces the selection.
DbOutcome p_S_OpenTemp(DbConnection& db, const Params& a)
{
    // U_Name, id, S_id
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {a.at(1)});
    // Only ticked lines with a quantity are taken, and T_SL, the picked quantity, becomes the SL
    // of the new line; a null T_SL fails the test as well. The U_Name condition keeps one
    // operator's picks apart from another's on the same sheet.
    return countOutcome(db.execute(
        QStringLiteral("insert into T_Table(id,U_Name,SL,P_ID,DJ,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ)"
                       " select :v0,:v1,T_SL,P_ID,DJ,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,coalesce(CH,''),YS,PZ"
                       " from T_OpenTempSP where id = :v2 and U_Name = :v1 and Select_zt = 1 and T_SL <> 0 order by Auto_ID"),
        {a.at(1), a.at(0), a.at(2)}));
}

// Stores the lines of sheet id as the recipe of a goods for one ZT, replacing the previous one;
// recipes of the same goods under another ZT stay. Only the parts and their quantities are kept,
// and the lines remain in T_Table.
DbOutcome p_SaveCfKb(DbConnection& db, const Params& a)
{
    // P_ID, zt, id
    db.execute(QStringLiteral("delete from CfKb where P_ID_1 = :v0 and ZT = :v1"), {a.at(0), Value(integer(a, 1))});
    return countOutcome(db.execute(
        QStringLiteral("insert into CfKb(P_ID_1,P_ID_2,sl,ZT) select :v0,P_ID,SL,:v1 from T_Table where id = :v2 order by Auto_ID"),
        {a.at(0), Value(integer(a, 1)), a.at(2)}));
}

// The way back from p_SaveCfKb: replaces the lines of sheet id with the parts of the recipe.
DbOutcome p_OpenCfKb(DbConnection& db, const Params& a)
{
    // P_ID, id, U_Name, zt
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {a.at(1)});
    // A recipe holds no prices, so each line starts with DJ 0 and with dzl 1, which leaves a price
    // entered later unchanged.
    return countOutcome(db.execute(
        QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,dzl,CH) select :v0,P_ID_2,sl,0,:v1,:v2,''"
                       " from CfKb where P_ID_1 = :v3 and ZT = :v4 order by id"),
        {a.at(1), a.at(2), Value(Money(1)), a.at(0), Value(integer(a, 3))}));
}

// Reads the parts on a split or bundle sheet. SL is the quantity in the recipe, and zsl is that
// quantity multiplied by the sl argument.
DbOutcome p_OpenCFsp(DbConnection& db, const Params& a)
{
    // id, sl
    ResultSet rs = db.select(
        QStringLiteral("select t.Auto_ID, t.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, b.P_Address, b.P_Tm as P_tm, t.DJ as dj,"
                       " t.SL as sl, mmul(:v0, t.SL) as zsl, b.P_Costing, t.Part_SL"
                       " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v1 order by t.Auto_ID"),
        {Value(Money::fromUnits(integer(a, 1))), a.at(0)});
    return rowsOutcome(std::move(rs));
}

// For the POS front end: member prices on the lines of a sheet. A goods
// without a member or retail price keeps its line as it was (never a null
// price).
DbOutcome p_POSMemberSp(DbConnection& db, const Params& a)
{
    // Xsid, hyzk
    int n = db.execute(
        QStringLiteral("update T_Table set DJ = (select P_Member_Price from PartBasic b where b.P_ID = T_Table.P_ID), dzl = :v0"
                       " where id = :v1 and exists(select 1 from PartBasic b where b.P_ID = T_Table.P_ID"
                       " and b.P_Member_Price <> b.P_RetailPrice)"),
        {Value(Money(1)), a.at(0)});
    // The first update took the goods whose two prices differ, this one those where they are
    // equal. With member price 80 and retail 100 a line gets DJ 80 and dzl 1; with both at 100 and
    // hyzk 0.9 it gets DJ 100 and dzl 0.9. A null price makes both comparisons fail, which is what
    // leaves such a line alone.
    n += db.execute(
        QStringLiteral("update T_Table set DJ = (select P_RetailPrice from PartBasic b where b.P_ID = T_Table.P_ID), dzl = :v0"
                       " where id = :v1 and exists(select 1 from PartBasic b where b.P_ID = T_Table.P_ID"
                       " and b.P_Member_Price = b.P_RetailPrice)"),
        {Value(money(a, 1)), a.at(0)});
    // No line meets both conditions, so the sum counts each changed line once.
    return countOutcome(n);
}

}  // namespace

// The bodies above read their arguments by position, so the order of names in each list must match
// the indexes used there. Procedures that only select are registered with addReading, those that
// change tables with add.
void registerSheetProcedures(ProcedureRegistry& reg)
{
    // The body reads just the first three; T_Str1 and T_Str2 come back as the columns of its row.
    addReading(reg, "p_Getid", "rq,zt,u_name,T_Str1,T_Str2", p_Getid, 3);
    add(reg, "p_Insert_Table", "id,P_ID,SL,DJ,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ,sptj", p_Insert_Table, 13);
    add(reg, "p_Insert_Table1", "id,P_ID,SL,DJ,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,ch,ys,pz", p_Insert_Table1);
    add(reg, "p_S_Table", "id", p_S_Table);
    add(reg, "p_Delete_T_Table", "id", p_Delete_T_Table);
    addReading(reg, "p_OpenSpxx", "id", p_OpenSpxx);
    addReading(reg, "p_SelectSP", "id", p_SelectSP);
    add(reg, "p_SaveTemp", "id,W_Name,GhsID,GhsName,rq,InvoiceNO,Personnel_Name,zt,Chain_ID,JhRQ,YFJE,Settlement,Temp_ID,dj_bz",
        p_SaveTemp);
    addReading(reg, "p_OpenTemp", "zt,id,Provide_Name,Personnel_Name,rqzt,rq1,rq2,SaveZT,Chain_ID", p_OpenTemp);
    addReading(reg, "p_OpenTemp2", "id,Provide_Name,Personnel_Name,rqzt,rq1,rq2,Chain_ID", p_OpenTemp2);
    addReading(reg, "p_OpenTemp3", "id,C_Name,Personnel_Name,rqzt,rq1,rq2,Chain_ID", p_OpenTemp3);
    add(reg, "p_S_OpenTemp", "U_Name,id,S_id", p_S_OpenTemp);
    add(reg, "p_SaveCfKb", "P_ID,zt,id", p_SaveCfKb);
    // The order differs from p_SaveCfKb: the sheet id is second here and zt last.
    add(reg, "p_OpenCfKb", "P_ID,id,U_Name,zt", p_OpenCfKb);
    addReading(reg, "p_OpenCFsp", "id,sl", p_OpenCFsp);
    add(reg, "p_POSMemberSp", "Xsid,hyzk", p_POSMemberSp);
}
