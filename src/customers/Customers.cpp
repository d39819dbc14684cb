/*
 * Keeps customer records and their opening balances in step with the PJ_CK headers that account
 * for them. Saving and deleting run inside asUnit: a broken rule throws Refused, which undoes the
 * unit and comes back as a refusal, while another exception comes back as an error. The opening
 * header is recognised by dj_zt 3 and the text in kOpening, which saving writes and which later
 * edits and deletion search for. The list queries share one select and append numbered conditions,
 * then the ordering.
 */
#include "Customers.h"

#include "db/NextCode.h"
#include "core/Pinyin.h"
#include "db/DocumentNumbers.h"
#include "db/ProcSupport.h"

#include <limits>

namespace Customers {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Stored in `sm` as the mark of an opening header. With other text here, headers already stored
// would no longer be found: an edit would add a second one and deletion would be refused.
const char* const kOpening = "期初建账";

// A refusal decided inside the unit of work: it rolls the unit back and
// reaches the screen as a notice.
struct Refused : std::runtime_error {
    explicit Refused(const QString& m) : std::runtime_error(m.toStdString()) {}
};

QString baseSelect()
{
    return S("select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, c.C_Address, c.C_ZT,"
             " c.C_Stop, c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk, c.C_Personnel_Name, c.mr, c.mrsj,"
             " case coalesce(c.mrsj,0) when 1 then '批发价格1' when 2 then '批发价格2' when 3 then '批发价格3'"
             " when 4 then '最近售价' else '零售价' end as mrsjbz"
             " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type where c.C_ID <> ''");
}

// Numbers its placeholder from the parameters already present, so it works before or after other
// conditions: with an empty list it writes :v0, after two parameters :v2.
void addStopped(QString& sql, Params& p, bool withDisabled)
{
    if (withDisabled) return;
    p.push_back(0);
    sql += QStringLiteral(" and coalesce(c.C_Stop,0) = :v%1").arg(p.size() - 1);
}

// The opening header: a receipt header whose YS_je - SS_je is the balance.
void insertOpening(DbConnection& db, const CustomerRecord& r, const QString& operatorName, const QDateTime& now)
{
    const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Receipt, now);
    // The sign picks the column, so neither amount is negative: an opening of 500 gives YS_je 500
    // and SS_je 0, one of -200 gives YS_je 0 and SS_je 200, and YS_je - SS_je returns the opening
    // either way.
    const bool debt = r.opening > Money();
    // :v6 is one zero used for four amounts. The note may replace the text in `bz`, but `sm` keeps
    // the fixed mark.
    db.execute(S("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                 "Settlement,SS,sm,HK_Date_Time,YH,U_Name,YFK_JE) values(:v0,:v1,:v2,:v3,'','',:v4,:v5,:v6,'',:v7,3,'',:v6,:v8,'',:v6,"
                 ":v9,:v6)"),
               {id, now.toString(S("yyyy-MM-dd hh:mm:ss")), r.id.trimmed(), r.name, debt ? r.opening : Money(),
                debt ? Money() : -r.opening, Money(), r.openingNote.isEmpty() ? S(kOpening) : r.openingNote, S(kOpening),
                operatorName});
}

}  // namespace

ResultSet listByType(DbConnection& db, const QString& typeList, bool withDisabled)
{
    Params p;
    QString sql = baseSelect();
    addStopped(sql, p, withDisabled);
    if (!typeList.isEmpty() && typeList != S("'00000001'")) proc::addCodeList(sql, p, S("c.C_Type"), typeList);
    sql += S(" order by c.C_ID");
    return db.select(sql, p);
}

ResultSet search(DbConnection& db, const QString& text, bool withDisabled)
{
    Params p;
    QString sql = baseSelect();
    proc::addContains(sql, p, {S("c.C_ID"), S("c.C_Name"), S("c.C_NameShort"), S("c.C_Tel")}, text.trimmed());
    addStopped(sql, p, withDisabled);
    sql += S(" order by c.C_ID");
    return db.select(sql, p);
}

QString NextCustomerID(DbConnection& db) { return NextCode::next(db, NextCode::Codes::Customers); }

const QStringList& priceLevels()
{
    static const QStringList l{S("零售价"), S("批发价格1"), S("批发价格2"), S("批发价格3"), S("最近售价")};
    return l;
}

// The discount is a factor, not a percentage: 0.85 is kept, while 85 and 0 both become 1.
Money storedDiscount(Money typed) { return typed <= Money() || typed > Money(1) ? Money(1) : typed; }

Refusal checkRecord(const CustomerRecord& r)
{
    if (r.id.trimmed().isEmpty()) return {S("客户编号不能为空，请重新输入！"), 0};
    if (r.name.trimmed().isEmpty()) return {S("客户名称不能为空，请重新输入！"), 1};
    // Either the shown name or the code of the type is enough, so a caller with just one of them
    // passes.
    if (r.typeName.trimmed().isEmpty() && r.type.isEmpty()) return {S("客户类型不能为空，请重新输入！"), 2};
    return {};
}

bool openingEditable(const Value& openingBalance, const Value& balance) { return openingBalance.toMoney() == balance.toMoney(); }

const QStringList& renameColumns()
{
    static const QStringList c{S("Del_pj.Dw_Name"),      S("Del_StockChange.Dw_Name"), S("KhFk.C_Name"),
                               S("PJ_CK.C_Name"),        S("Quotations.C_Name"),       S("StockChange.DW_Name"),
                               S("TempSheet.Provide_Name")};
    return c;
}

SaveOutcome saveCustomer(DbConnection& db, const CustomerRecord& in, bool adding, bool openingEditable, const QString& oldName,
                         const QString& operatorName, const QDateTime& now)
{
    SaveOutcome out;
    if (checkRecord(in).refused()) {
        out.refusal = checkRecord(in).message;
        return out;
    }
    // The trimmed copy serves the duplicate check, the writes and the rename alike; otherwise a
    // code typed with a trailing blank could count as a new one.
    CustomerRecord r = in;
    r.id = r.id.trimmed();
    r.name = r.name.trimmed();
    r.discount = storedDiscount(r.discount);
    const QString shortName = PinyinInitials(r.name, 0, 50);
    try {
        asUnit(db, [&] {
            if (adding) {
                if (db.scalar(S("select count(*) from CustomerBasic where C_id = :v0"), {r.id}).toInt() > 0)
                    throw Refused(S("该客户编号已经存在，请重新输入！"));
                if (r.isDefault && db.scalar(S("select count(*) from CustomerBasic where coalesce(mr,0) <> 0")).toInt() > 0)
                    throw Refused(S("默认客户已经存在，请重新输入！"));
                db.execute(S("insert into CustomerBasic(C_id,C_Name,C_NameShort,C_Linkman,C_Tel,C_Address,C_Money,C_BZ,C_Stop,"
                             "C_Type,C_ZT,C_Birthday,CarNO,Customer_Qcje,xszk,C_Personnel_Name,mr,mrsj)"
                             " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,'','','',:v6,:v10,:v11,:v12,:v13)"),
                           {r.id, r.name, shortName, r.linkman, r.tel, r.address, r.opening, r.note, r.stopped ? 1 : 0, r.type,
                            r.discount, r.salesman, r.isDefault ? 1 : 0, r.priceLevel});
                // C_Money has just been set to the opening, so a header must carry the same amount
                // or the two would disagree from the start.
                if (!r.opening.isZero() || r.openingGiven) insertOpening(db, r, operatorName, now);
                return;
            }
            // The customer's own row is left out of the count, so that the default customer can be
            // saved again.
            if (r.isDefault
                && db.scalar(S("select count(*) from CustomerBasic where coalesce(mr,0) <> 0 and C_id <> :v0"), {r.id}).toInt() > 0)
                throw Refused(S("默认客户已经存在，请重新输入！"));
            db.execute(S("update CustomerBasic set C_Name=:v0, C_NameShort=:v1, C_Linkman=:v2, C_Tel=:v3, C_Address=:v4,"
                         " C_BZ=:v5, C_Stop=:v6, C_Type=:v7, C_ZT='', C_Birthday='', CarNO='', xszk=:v8, C_Personnel_Name=:v9,"
                         " mr=:v10, mrsj=:v11 where C_id=:v12"),
                       {r.name, shortName, r.linkman, r.tel, r.address, r.note, r.stopped ? 1 : 0, r.type, r.discount, r.salesman,
                        r.isDefault ? 1 : 0, r.priceLevel, r.id});
            // With C_Money 500, Customer_Qcje 500 and a new opening of 700, C_Money becomes 500 -
            // 500 + 700 = 700. Both right-hand sides read the row as it was, so the order of the
            // two assignments doesn't matter. The caller must have decided the flag from the
            // stored values.
            if (openingEditable) {
                // The balance moves by the change of the opening, so that it
                // keeps agreeing with the headers.
                db.execute(S("update CustomerBasic set C_Money = coalesce(C_Money,0) - coalesce(Customer_Qcje,0) + :v0,"
                             " Customer_Qcje = :v0 where C_id = :v1"),
                           {r.opening, r.id});
                const Value header = db.scalar(
                    S("select id from PJ_CK where C_id = :v0 and dj_zt = 3 and sm = :v1 order by id LIMIT 1"), {r.id, S(kOpening)});
                if (header.isNull()) {
                    insertOpening(db, r, operatorName, now);
                } else {
                    const bool debt = r.opening > Money();
                    // Only the two amounts change; the header keeps its number, time and note.
                    db.execute(S("update PJ_CK set YS_je = :v0, SS_je = :v1 where id = :v2"),
                               {debt ? r.opening : Money(), debt ? Money() : -r.opening, header});
                }
            }
            // Rows are found by the customer's code, not by the old name, so two customers of the
            // same name don't mix. The tables here must stay in step with renameColumns(). In the
            // two movement tables only kinds 4, 5 and 6 are rewritten.
            if (r.name != oldName) {
                db.execute(S("update Del_pj set Dw_Name = :v0 where Dw_id = :v1"), {r.name, r.id});
                db.execute(S("update Del_StockChange set Dw_Name = :v0 where Dw_id = :v1 and zt in (4,5,6)"), {r.name, r.id});
                db.execute(S("update KhFk set C_Name = :v0 where C_id = :v1"), {r.name, r.id});
                db.execute(S("update PJ_CK set C_Name = :v0 where C_id = :v1"), {r.name, r.id});
                db.execute(S("update Quotations set C_Name = :v0 where C_id = :v1"), {r.name, r.id});
                db.execute(S("update StockChange set DW_Name = :v0 where DW_ID = :v1 and Zt in (4,5,6)"), {r.name, r.id});
                db.execute(S("update TempSheet set Provide_Name = :v0 where Provide_id = :v1"), {r.name, r.id});
            }
        });
    } catch (const Refused& e) {
        // Refused is itself a std::exception, so its handler must stand first or refusals would be
        // reported as errors.
        out.refusal = QString::fromUtf8(e.what());
        return out;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    out.saved = true;
    return out;
}

QString deleteRefusal(DbConnection& db, const QString& id)
{
    // The coalesce around `sm` matters: with a null there the comparison would be null, and such a
    // header of dj_zt 3 would slip out of the count.
    const bool business =
        db.scalar(S("select count(*) from StockChange where DW_ID = :v0"), {id}).toInt() > 0
        || db.scalar(S("select count(*) from PJ_CK where C_id = :v0 and not (dj_zt = 3 and coalesce(sm,'') = :v1)"), {id, S(kOpening)})
                   .toInt()
               > 0
        || db.scalar(S("select count(*) from KhFk where C_id = :v0"), {id}).toInt() > 0;
    return business ? S("该客户已经有往来账务，不能删除！") : QString();
}

DeleteOutcome deleteCustomer(DbConnection& db, const QString& id)
{
    DeleteOutcome out;
    try {
        asUnit(db, [&] {
            const QString refusal = deleteRefusal(db, id);
            if (!refusal.isEmpty()) throw Refused(refusal);
            db.execute(S("delete from CustomerBasic where C_id = :v0"), {id});
            db.execute(S("delete from PJ_CK where C_id = :v0 and dj_zt = 3 and sm = :v1"), {id, S(kOpening)});
        });
    } catch (const Refused& e) {
        out.refusal = QString::fromUtf8(e.what());
        return out;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    out.deleted = true;
    return out;
}

Money headerBalance(DbConnection& db, const QString& id)
{
    // The inner coalesce keeps one null amount from dropping its whole row out of the sum; the
    // outer one turns a customer with no headers into 0.
    return db.scalar(S("select mvalue(coalesce(sum(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0)),0)) from PJ_CK"
                       " where C_id = :v0"),
                     {id})
        .toMoney();
}

}  // namespace Customers
