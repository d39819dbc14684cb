/*
 * Takes a posted document out of stock, batches and partner balance, leaving only archive copies.
 * kindOf turns the chosen row's movement kind into a document kind, which decides the tables, the
 * checks and the message texts. prepare joins the fixed refusals with the stock shortage; reverse
 * calls it once before the unit of work, to settle refusals and questions cheaply, and again
 * inside it once the rows are locked. takeOut then does the work, and since its steps read the
 * document's own lines and header, those are deleted last.
 */
#include "RedReversal.h"

#include "db/PostingUnit.h"
#include "db/StockBatches.h"
#include "goods/PostedCorrections.h"
#include "kit/SheetLines.h"
#include "session/Rights.h"

namespace RedReversal {

namespace {

using Posting::Refused;

constexpr int kReverseRight = 2;  // U_Other 2 红冲单据

// The quantity of a line in base units, signed as it moved stock: what went
// out is negative, whatever sign the line was stored with.
const char* const kMoved =
    "case when Zt in (3,4,6,7,9,11,14,15) then -1 else 1 end"
    " * abs(case when coalesce(Unit_SL,0) = 0 then coalesce(Sl,0) else Unit_SL end)";

// Transfers and damage or overage documents consist of movement lines alone, so the header checks,
// the money steps and the header's archiving and deletion are skipped for them.
bool hasHeader(Kind k) { return k == Kind::Purchase || k == Kind::Sale || k == Kind::Repair; }
// Gives PJ_CK for whatever is not a purchase, so ask hasHeader first.
const char* headerTable(Kind k) { return k == Kind::Purchase ? "PJ_RK" : "PJ_CK"; }

// The movement kinds a document of the kind consists of.
QString kindsSql(Kind k)
{
    // The brackets are needed because the text is appended after "id = :v0 and": without them "or
    // Zt = 3" would match the lines of other documents too. The default is only a fallback, as
    // refusalOf returns earlier for the two kinds that would reach it.
    switch (k) {
    case Kind::Purchase: return QStringLiteral("(Zt = 2 or Zt = 3)");
    case Kind::Sale: return QStringLiteral("(Zt = 4 or Zt = 5)");
    case Kind::Repair: return QStringLiteral("Zt = 6");
    case Kind::Transfer: return QStringLiteral("(Zt = 7 or Zt = 8)");
    case Kind::DamageOverage: return QStringLiteral("(Zt = 9 or Zt = 10)");
    default: return QStringLiteral("Zt = -1");
    }
}

struct Texts {
    const char* label;
    const char* refusal;
    const char* question;
};
// The default texts serve damage and overage; repairs never get here because prepare returns
// before asking for a shortage.
Texts textsOf(Kind k)
{
    switch (k) {
    case Kind::Purchase:
        return {"  进货数量：", "下列商品库存数量小于进货数量，不能红冲该进货单", "下列商品库存数量小于进货数量，请确认是否继续红冲该进货单？"};
    case Kind::Sale:
        return {"  退货数量：", "下列商品库存数量小于退货数量。不能红冲该退货单", "下列商品库存数量小于退货数量，请确认是否红冲该退货单？"};
    case Kind::Transfer:
        return {"  调入数量：", "下列商品库存数量小于调入数量，不能红冲该调拔单", "下列商品库存数量小于调入数量，请确认是否红冲该调拔单？"};
    default:
        return {"  报溢数量：", "下列商品库存数量小于报溢数量，不能红冲该报溢单", "下列商品库存数量小于报溢数量，请确认是否红冲该报溢单？"};
    }
}

// The goods the document brought in that stock no longer holds: its
// purchase, sales-return, transfer-in and overage lines of stock goods,
// summed in base units per goods and warehouse against existing stock rows.
QString shortage(DbConnection& db, const QString& id, Kind k)
{
    // Two lines of 6 and 4 base units of the same goods and warehouse need 10 together, so a stock
    // of 8 is listed although either line alone would fit. The inner join to Stock leaves out
    // goods without a stock row there.
    const ResultSet rs = db.select(
        QStringLiteral("select n.P_ID, s.Part_SL, mvalue(n.need) from (select m.P_ID, m.W_Name,"
                       " mvalue(sum(abs(case when coalesce(m.Unit_SL,0) = 0 then coalesce(m.Sl,0) else m.Unit_SL end))) as need"
                       " from StockChange m join PartBasic b on b.P_ID = m.P_ID where m.id = :v0"
                       " and (m.Zt = 2 or m.Zt = 5 or m.Zt = 8 or m.Zt = 10) and coalesce(m.wx_zt,0) = 0 and coalesce(b.Kc_SP,0) = 0"
                       " group by m.P_ID, m.W_Name) n join Stock s on s.P_ID = n.P_ID and s.W_Name = n.W_Name"
                       " where s.Part_SL < n.need order by n.P_ID, n.W_Name"),
        {id});
    const Texts t = textsOf(k);
    QString list;
    for (int r = 0; r < rs.rowCount(); ++r)
        list += QStringLiteral("商品编码：") + rs.at(r, 0).toString() + QStringLiteral("  库存数量：") + rs.at(r, 1).toMoney().toString()
                + QString::fromUtf8(t.label) + rs.at(r, 2).toMoney().toString() + QLatin1Char('\r');
    return list;
}

QString refusalOf(DbConnection& db, const QString& id, Kind k)
{
    // Must come before the line count: kindsSql has no condition for split and bundle documents,
    // which would then be reported as gone.
    if (k == Kind::SplitBundle) return QStringLiteral("拆分、捆绑单据不能红冲！");
    if (k == Kind::None) return {};
    const QString gone = QStringLiteral("该单据不存在，可能已经被其他操作员处理！");
    const int lines =
        int(db.scalar(QStringLiteral("select count(*) from StockChange where id = :v0 and ") + kindsSql(k), {id}).toInt());
    if (lines == 0) return gone;
    // A handset the document brought in that has left since cannot go with
    // it: stock, batches and the handset's own path would not agree.
    const ResultSet moved = db.select(QStringLiteral("select distinct ch from StockChange where id = :v0 and coalesce(wx_zt,0) = 0"
                                                     " and coalesce(ch,'') <> '' and coalesce(T_SL,0) <= 0 and ")
                                          + StockBatches::batchKindSql() + QStringLiteral(" order by ch"),
                                      {id});
    // The query can only rule out an empty ch; isSerialLine decides which of the rest are serials.
    // A T_SL of zero or less means that the line's batch is used up.
    QStringList serials;
    for (int r = 0; r < moved.rowCount(); ++r)
        if (SheetLines::isSerialLine(moved.at(r, 0).toString())) serials << moved.at(r, 0).toString();
    if (!serials.isEmpty())
        return QStringLiteral("下列串号的库存已经变动，不能红冲：\r") + serials.join(QLatin1Char('\r')) + QLatin1Char('\r');
    if (!hasHeader(k)) return {};
    if (db.scalar(QStringLiteral("select count(*) from ") + QLatin1String(headerTable(k)) + QStringLiteral(" where id = :v0"), {id}).toInt()
        == 0)
        return gone;
    // The remaining checks read columns of PJ_CK, which a purchase has no row in.
    if (k == Kind::Purchase) return {};
    const ResultSet h = db.select(QStringLiteral("select mvalue(coalesce(FK_czk,0)), mvalue(coalesce(FK_JF,0)), mvalue(coalesce(XF_JF,0)) from PJ_CK where id = :v0"),
                                  {id});
    // Read outside the unit of work, another counter may have taken the
    // document out since the count above.
    if (h.rowCount() == 0) return gone;
    // One amount other than zero is enough. A number beginning with LS, in either letter case, is
    // refused with the same text even when all three are zero.
    const bool stored = !h.at(0, 0).toMoney().isZero() || !h.at(0, 1).toMoney().isZero() || !h.at(0, 2).toMoney().isZero();
    if (stored || id.left(2).compare(QLatin1String("LS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("该单据含储值卡或积分付款，不能红冲！");
    // A sold serial that a customer has given back since is in stock through
    // the return: taking the sale out too would count the handset twice.
    const ResultSet sold =
        db.select(QStringLiteral("select coalesce(ch,''), T_SL from StockChange where id = :v0 and Zt = 4 order by Auto_ID"), {id});
    for (int r = 0; r < sold.rowCount(); ++r)
        if (SheetLines::isSerialLine(sold.at(r, 0).toString()) && sold.at(r, 1).toMoney() <= Money())
            return QStringLiteral("该单据已经退过货，不能红冲！");
    return {};
}

// The header into Del_pj, with every column the archive has for its side.
void archiveHeader(DbConnection& db, const QString& id, Kind k)
{
    // Source and target columns are matched by position, so both lists must be changed together.
    // The supplier's names differ from the archive's: Provide_id goes to dw_id, YF_je to YS_je,
    // SF_je to SS_je and SF to SS.
    if (k == Kind::Purchase)
        db.execute(QStringLiteral("insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,yfk_je,YS_je,SS_je,YH_je,Personnel_Name,"
                                  "bz,dj_zt,Settlement,SS,sm,YH,U_Name)"
                                  " select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YFK_JE,YF_je,SF_je,YH_je,Personnel_Name,"
                                  "bz,dj_zt,Settlement,SF,Sm,YH,U_Name from PJ_RK where id = :v0"),
                   {id});
    else
        db.execute(QStringLiteral("insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,yfk_je,pj_je,wx_je,Other_je,YS_je,SS_je,"
                                  "YH_je,Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,CarNO,CType,JC_Date_Time,Linkman,Tel,"
                                  "U_Name)"
                                  " select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YFK_JE,pj_je,wx_je,Other_je,YS_je,SS_je,"
                                  "YH_je,Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,CarNO,CType,JC_Date_Time,Linkman,Tel,"
                                  "U_Name from PJ_CK where id = :v0"),
                   {id});
}

void archiveLines(DbConnection& db, const QString& id)
{
    // Only the listed columns outlive the document. Unit_SL and T_SL are not among them, so base
    // quantities and batch remainders cannot be read from the archive. Auto_ID order keeps the
    // lines in sequence.
    db.execute(QStringLiteral("insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,"
                              "Personnel_Name,KC_sl,InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze,dzl,CH,YS,PZ,T_P_Unit,T_P_Tm)"
                              " select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,"
                              "Personnel_Name,KC_sl,InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze,dzl,ch,ys,pz,T_P_Unit,T_P_Tm"
                              " from StockChange where id = :v0 order by Auto_ID"),
               {id});
}

// Every stock row the document moved moves back; a row that is gone is made
// again with the change at the line's cost (goods kept in stock only).
void moveStockBack(DbConnection& db, const QString& id)
{
    // Movements are netted per goods and warehouse before anything is written. An exchange with 3
    // sold and 1 returned nets to -2, so 2 go back to stock. The left join keeps goods no longer
    // in PartBasic, which then count as kept in stock.
    const ResultSet moved = db.select(QStringLiteral("select m.P_ID, m.W_Name, mvalue(sum(") + QLatin1String(kMoved)
                                          + QStringLiteral(")), mvalue(max(m.Cb)), max(coalesce(b.Kc_SP,0)) from StockChange m"
                                                           " left join PartBasic b on b.P_ID = m.P_ID where m.id = :v0"
                                                           " and coalesce(m.wx_zt,0) = 0 group by m.P_ID, m.W_Name"
                                                           " order by m.P_ID, m.W_Name"),
                                      {id});
    for (int r = 0; r < moved.rowCount(); ++r) {
        const Money back = -moved.at(r, 2).toMoney();
        // A net of zero must not create a stock row where none exists.
        if (back.isZero()) continue;
        const Value goods = moved.at(r, 0), ware = moved.at(r, 1);
        // A new row starts at the change itself, with the highest cost among the grouped lines.
        if (Posting::stockRow(db, goods.toString(), ware.toString()).exists)
            db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"), {back, goods, ware});
        else if (moved.at(r, 4).toInt() == 0)
            db.execute(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,0,0)"),
                       {ware, goods, back, moved.at(r, 3).toMoney()});
    }
}

void takeOut(DbConnection& db, const QString& id, Kind k)
{
    if (hasHeader(k)) {
        // Archived before the money steps, so that Del_pj shows the header as it stood before the
        // reversal touched its amounts.
        archiveHeader(db, id, k);
        const QString partner =
            db.scalar(k == Kind::Purchase ? QStringLiteral("select Provide_id from PJ_RK where id = :v0")
                                          : QStringLiteral("select C_id from PJ_CK where id = :v0"),
                      {id})
                .toString();
        if (k == Kind::Purchase) PostedCorrections::takeOutSupplierMoney(db, id, partner);
        else PostedCorrections::takeOutCustomerMoney(db, id, partner);
    }
    // What the document brought in leaves with it: what its own batches no
    // longer hold is taken from the other batches, oldest first.
    const ResultSet spent = db.select(
        QStringLiteral("select P_ID, W_Name, mvalue(sum(abs(case when coalesce(Unit_SL,0) = 0 then coalesce(Sl,0) else Unit_SL end)"
                       " - coalesce(T_SL,0))) from StockChange where id = :v0 and coalesce(wx_zt,0) = 0 and coalesce(ch,'') = '' and ")
            + StockBatches::batchKindSql() + QStringLiteral(" group by P_ID, W_Name order by P_ID, W_Name"),
        {id});
    // The spent quantities above are measured before the batches are changed, because they depend
    // on T_SL: a line that brought in 10 with T_SL 4 has 6 spent. Lines with a serial are left out
    // there, as refusalOf has already stopped a document whose serial has moved on.
    StockBatches::UpateStockChange(db, id);
    for (int r = 0; r < spent.rowCount(); ++r)
        if (spent.at(r, 2).toMoney() > Money())
            StockBatches::UpdataStock(db, spent.at(r, 0).toString(), spent.at(r, 1).toString(), spent.at(r, 2).toMoney(), Money());
    // Finds the sale lines through this document's return lines, so it has to run before those are
    // deleted.
    if (k == Kind::Sale) PostedCorrections::reopenReturnedSales(db, id);
    moveStockBack(db, id);
    archiveLines(db, id);
    // Stock, batches and archive are all worked out from these rows; nothing after this point may
    // need them.
    db.execute(QStringLiteral("delete from StockChange where id = :v0"), {id});
    if (hasHeader(k))
        db.execute(QStringLiteral("delete from ") + QLatin1String(headerTable(k)) + QStringLiteral(" where id = :v0"), {id});
}

}  // namespace

// Kinds that can share a document map to the same Kind: a row of kind 5 in an exchange selects
// Sale, and its kind 4 lines are reversed with it. A movement kind not listed gives None, which
// reverse leaves untouched.
Kind kindOf(int zt)
{
    switch (zt) {
    case 2: case 3: return Kind::Purchase;
    case 4: case 5: return Kind::Sale;
    case 6: return Kind::Repair;
    case 7: case 8: return Kind::Transfer;
    case 9: case 10: return Kind::DamageOverage;
    case 11: case 12: case 13: case 14: return Kind::SplitBundle;
    default: return Kind::None;
    }
}

QString refusal(DbConnection& db, const QString& id, int zt) { return refusalOf(db, id, kindOf(zt)); }

Posting::Preparation prepare(DbConnection& db, const QString& id, int zt, const Settings& settings)
{
    Posting::Preparation p;
    const Kind k = kindOf(zt);
    if (const QString no = refusalOf(db, id, k); !no.isEmpty()) {
        p.refuse(no);
        return p;
    }
    // A repair consists of outbound lines, so its reversal only adds to stock and cannot run
    // short.
    if (k == Kind::None || k == Kind::Repair) return p;
    const QString list = shortage(db, id, k);
    if (list.isEmpty()) return p;
    const Texts t = textsOf(k);
    // With Fkc off a shortage refuses, whatever CK_TS says. With Fkc on it becomes a question if
    // CK_TS is on, and otherwise passes without a message.
    if (!settings.Fkc) p.refuse(QString::fromUtf8(t.refusal) + QLatin1Char('\r') + list);
    else if (settings.CK_TS) p.questions << QString::fromUtf8(t.question) + QLatin1Char('\r') + list;
    return p;
}

Posting::PostResult reverse(DbConnection& db, const QString& id, int zt, const Settings& settings, const Posting::Answers& answers,
                            const QString& operatorName)
{
    Posting::PostResult r;
    r.number = id;
    const Kind k = kindOf(zt);
    if (k == Kind::None) return r;
    // This first check runs outside Posting::run, so its exceptions have to be turned into a
    // result here.
    try {
        if (!r.accept(prepare(db, id, zt, settings), answers)) return r;
    } catch (const std::exception& e) {
        Posting::failed(r, e);
        return r;
    }
    // A deadlock can make the body run again, so right, lock and checks are all repeated on each
    // attempt and nothing is carried over from the last one.
    r.posted = Posting::run(db, r, [&] {
        const QString denied = Rights::operatorRefusal(db, operatorName, Rights::Other, kReverseRight);
        if (!denied.isEmpty()) throw Refused(denied);
        // Locking comes before the recheck so that the figures compared with the answers stay put
        // until takeOut has finished. Documents without a header also pass Sales here.
        PostedCorrections::lockDocument(db, k == Kind::Purchase ? Posting::Headers::Purchases : Posting::Headers::Sales, id);
        Posting::recheck(prepare(db, id, zt, settings), answers);
        takeOut(db, id, k);
    });
    return r;
}

}  // namespace RedReversal
