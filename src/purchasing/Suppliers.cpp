/*
 * Reads and writes ProvideBasic rows together with the data that depends on them. Adding and
 * modifying test the fields first, then run their lookups and writes inside one asUnit block and
 * hand a refusal back as text. An opening amount is stored in the supplier's row and in a PJ_RK
 * document marked 期初建账, by which modifySupplier finds it again. The caller has to ask
 * openingEditable before letting the opening amount change, and deleteRefusal before
 * deleteSupplier, because the writing functions do not make those tests.
 */
#include "Suppliers.h"

#include "core/Pinyin.h"
#include "db/DocumentNumbers.h"
#include "db/ProcSupport.h"

namespace Purchasing {

namespace {

// Stored in bz and Sm of the opening document; modifySupplier searches on Sm. With another text
// here, documents already stored would not be found and a second one would be inserted.
const QString kOpening = QStringLiteral("期初建账");

// isDigit also passes digits of other scripts, such as full-width ones, hence the limit of 127. An
// empty string counts as whole, and GetProvideID reads it as 0.
bool isWholeNumber(const QString& s)
{
    for (const QChar c : s)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return true;
}

// The opening-balance document: what the shop owes goes into YF_je, what it
// paid in advance into SF_je.
void insertOpeningDocument(DbConnection& db, const SupplierValues& v, const QString& code, const QString& name,
                           const QString& operatorName, const QDateTime& now)
{
    const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Payment, now);
    // One side at most is filled, with a positive amount: an opening of 500 gives YF_je 500 and
    // SF_je 0, one of -200 gives YF_je 0 and SF_je 200.
    const bool owes = v.opening > Money();
    db.execute(QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,bz,dj_zt,"
                              "Settlement,SF,Sm,YH,YFK_JE,U_Name) values(:v0,:v1,:v2,:v3,'','',:v4,:v5,:v6,:v7,3,'',:v6,:v7,:v6,:v6,:v8)"),
               {id, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), code, name, owes ? v.opening : Money(),
                owes ? Money() : -v.opening, Money(), kOpening, operatorName});
}

// A value of blanks counts as empty. The code is tested first, so its message hides that of an
// empty name.
QString checkFields(const SupplierValues& v)
{
    if (v.code.trimmed().isEmpty()) return QStringLiteral("供货商编号不能为空，请重新输入！");
    if (v.name.trimmed().isEmpty()) return QStringLiteral("供货商名称不能为空，请重新输入！");
    return {};
}

}  // namespace

ResultSet supplierList(DbConnection& db, const QString& typed, bool showStopped)
{
    QString sql = QStringLiteral(
        "select Provide_id, Provide_Name, Provide_NameShort, Provide_Linkman, Provide_Tel, Provide_Address, mr, Provide_Stop,"
        " Provide_BZ, Provide_Money, Provide_Qcje from ProvideBasic where coalesce(Provide_id,'') <> ''");
    Params p;
    proc::addContains(sql, p,
                      {QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
                       QStringLiteral("Provide_Tel")},
                      typed.trimmed());
    // A NULL Provide_Stop counts as not stopped.
    if (!showStopped) sql += QStringLiteral(" and coalesce(Provide_Stop,0) = 0");
    return db.select(sql, p);
}

// Compares the codes as numbers, since as text "9" would sort above "00010". Stored codes 00007
// and 00012 give 00013, an empty table gives 00001, and 99999 is followed by 100000.
QString GetProvideID(DbConnection& db)
{
    const ResultSet rs = db.select(QStringLiteral("select Provide_id from ProvideBasic"));
    qint64 top = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString code = rs.at(r, 0).toString();
        // The stored codes are read as whole numbers; one that is not makes
        // the code unknown.
        if (!isWholeNumber(code) || code.size() > 17) return {};
        // The limit of 17 digits above keeps toLongLong and top + 1 inside qint64, whose largest
        // value has 19 digits.
        top = std::max(top, code.isEmpty() ? 0 : code.toLongLong());
    }
    return QStringLiteral("%1").arg(top + 1, 5, 10, QLatin1Char('0'));
}

bool openingEditable(DbConnection& db, const QString& code)
{
    const ResultSet rs = db.select(QStringLiteral("select Provide_Money, Provide_Qcje from ProvideBasic where Provide_id = :v0"), {code});
    // A code not yet stored has no balance to protect, so its opening amount may be typed.
    if (rs.isEmpty()) return true;
    return rs.at(0, 0).toMoney() == rs.at(0, 1).toMoney();
}

QString addSupplier(DbConnection& db, const SupplierValues& v, const QString& operatorName, const QDateTime& now)
{
    if (QString r = checkFields(v); !r.isEmpty()) return r;
    const QString code = v.code.trimmed();
    const QString name = v.name.trimmed();
    QString refusal;
    // The lookups share the unit with the insert they guard and come before it, so a refusal
    // leaves nothing written. The return only ends the lambda; the captured refusal carries the
    // message out.
    asUnit(db, [&] {
        if (db.scalar(QStringLiteral("select count(*) from ProvideBasic where Provide_id = :v0"), {code}).toInt() > 0) {
            refusal = QStringLiteral("该供货商编号已经存在，请重新输入！");
            return;
        }
        if (v.isDefault && db.scalar(QStringLiteral("select count(*) from ProvideBasic where coalesce(mr,0) <> 0")).toInt() > 0) {
            refusal = QStringLiteral("默认供货商已经存在，请重新输入！");
            return;
        }
        // :v7 fills both Provide_Money and Provide_Qcje, so the balance starts equal to the
        // opening amount, the state openingEditable tests for.
        db.execute(QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Linkman,Provide_Tel,"
                                  "Provide_Address,Provide_BZ,Provide_Money,Provide_Qcje,Provide_Stop,mr)"
                                  " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v7,:v8,:v9)"),
                   {code, name, PinyinInitials(name), v.linkman, v.tel, v.address, v.remark, v.opening, int64_t(v.stopped ? 1 : 0),
                    int64_t(v.isDefault ? 1 : 0)});
        if (!v.opening.isZero()) insertOpeningDocument(db, v, code, name, operatorName, now);
    });
    return refusal;
}

QString modifySupplier(DbConnection& db, const SupplierValues& v, const QString& oldName, bool openingEnabled,
                       const QString& operatorName, const QDateTime& now)
{
    if (QString r = checkFields(v); !r.isEmpty()) return r;
    const QString code = v.code.trimmed();
    const QString name = v.name.trimmed();
    QString refusal;
    asUnit(db, [&] {
        // The supplier's own row is left out of the count, so the present default can be saved
        // again.
        if (v.isDefault
            && db.scalar(QStringLiteral("select count(*) from ProvideBasic where coalesce(mr,0) <> 0 and Provide_id <> :v0"), {code}).toInt()
                   > 0) {
            refusal = QStringLiteral("默认供货商已经存在，请重新输入！");
            return;
        }
        db.execute(QStringLiteral("update ProvideBasic set Provide_Name = :v0, Provide_NameShort = :v1, Provide_Linkman = :v2,"
                                  " Provide_Tel = :v3, Provide_Address = :v4, Provide_BZ = :v5, Provide_Stop = :v6, mr = :v7"
                                  " where Provide_id = :v8"),
                   {name, PinyinInitials(name), v.linkman, v.tel, v.address, v.remark, int64_t(v.stopped ? 1 : 0),
                    int64_t(v.isDefault ? 1 : 0), code});
        if (openingEnabled) {
            // Overwrites the balance with the opening amount, which would drop any movements
            // booked into it; openingEnabled must therefore be false once the two differ.
            db.execute(QStringLiteral("update ProvideBasic set Provide_Money = :v0, Provide_Qcje = :v0 where Provide_id = :v1"),
                       {v.opening, code});
            const Value doc = db.scalar(QStringLiteral("select id from PJ_RK where Provide_id = :v0 and id like 'FK%' and Sm = :v1"
                                                       " order by id LIMIT 1"),
                                        {code, kOpening});
            // The document is missing when the supplier was added with a zero opening amount. An
            // existing one has both sides rewritten: going from 500 to -200 sets YF_je to 0 and
            // SF_je to 200, so the old debt does not remain beside the prepayment.
            if (doc.isNull())
                insertOpeningDocument(db, v, code, name, operatorName, now);
            else if (v.opening > Money())
                db.execute(QStringLiteral("update PJ_RK set YF_je = :v0, SF_je = :v1, YFK_JE = :v1 where id = :v2"),
                           {v.opening, Money(), doc});
            else
                db.execute(QStringLiteral("update PJ_RK set YF_je = :v0, SF_je = :v1 where id = :v2"), {Money(), -v.opening, doc});
        }
        if (name != oldName) {
            // The supplier's name where its documents and movements keep it.
            db.execute(QStringLiteral("update Del_pj set dw_Name = :v0 where dw_id = :v1"), {name, code});
            // Movements with the same DW_ID but another Zt keep their name.
            db.execute(QStringLiteral("update Del_StockChange set DW_Name = :v0 where DW_ID = :v1 and (Zt = 2 or Zt = 3)"), {name, code});
            db.execute(QStringLiteral("update GhsFk set Provide_Name = :v0 where Provide_id = :v1"), {name, code});
            db.execute(QStringLiteral("update PJ_RK set Provide_Name = :v0 where Provide_id = :v1"), {name, code});
            db.execute(QStringLiteral("update StockChange set DW_Name = :v0 where DW_ID = :v1 and (Zt = 2 or Zt = 3)"), {name, code});
            db.execute(QStringLiteral("update TempSheet set Provide_Name = :v0 where Provide_id = :v1"), {name, code});
        }
    });
    return refusal;
}

QString deleteRefusal(DbConnection& db, const QString& code)
{
    if (db.scalar(QStringLiteral("select count(*) from StockChange where DW_ID = :v0"), {code}).toInt() > 0)
        return QStringLiteral("该供货商已经有往来账务，不能删除！");
    return {};
}

// Makes no check and removes the supplier's own row only; call it after deleteRefusal has given an
// empty string.
void deleteSupplier(DbConnection& db, const QString& code)
{
    db.execute(QStringLiteral("delete from ProvideBasic where Provide_id = :v0"), {code});
}

SupplierHead loadSupplier(DbConnection& db, const QString& code)
{
    static const QString cols = QStringLiteral(
        "select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address, Provide_Money from ProvideBasic");
    // If several rows have mr set, the lowest Provide_id is taken, so the default does not depend
    // on row order.
    const ResultSet rs = code.isEmpty() ? db.select(cols + QStringLiteral(" where coalesce(mr,0) <> 0 order by Provide_id LIMIT 1"))
                                        : db.select(cols + QStringLiteral(" where Provide_id = :v0"), {code});
    SupplierHead h;
    if (rs.isEmpty()) return h;
    h.found = true;
    h.id = rs.at(0, 0).toString();
    h.name = rs.at(0, 1).toString();
    h.linkman = rs.at(0, 2).toString();
    h.tel = rs.at(0, 3).toString();
    h.address = rs.at(0, 4).toString();
    h.balance = rs.at(0, 5).toMoney();
    return h;
}

QString balanceCaption(Money balance)
{
    return balance < Money() ? QStringLiteral("我方预付：") : QStringLiteral("我方欠款：");
}

Money balanceShown(Money balance) { return balance < Money() ? -balance : balance; }

QString balanceText(Money balance) { return balanceCaption(balance) + balanceShown(balance).format(2); }

}  // namespace Purchasing
