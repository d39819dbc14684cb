/*
 * Collects from the database what a printed document shows. gather() picks the routine for the
 * document; it runs the queries, binds line rows, where the document has them, as datasets and
 * sets the header values as variables under Chinese names that a template can use as tokens. The
 * _HC routines print reversed copies and read the Del_ tables instead of the live ones, with
 * column aliases levelling many of the differences. Company data is added at the end, unless the
 * document switches companyBlock off. The result travels in the ReportJob that gather() returns.
 */
#include "ReportRoutines.h"

#include "core/Convert.h"
#include "session/Session.h"

#include <functional>
#include <stdexcept>

namespace ReportRoutines {

namespace {

// token() recognises a column only when the dataset name starts with RMDBDataSet, so both names
// must keep that start. The first set holds the goods lines, the second the labour lines of
// repairs and quotations.
const QString kSet1 = QStringLiteral("RMDBDataSet1");
const QString kSet2 = QStringLiteral("RMDBDataSet2");

Money money(const Value& v) { return TDMConv::VariantToFloat(v); }

// The first row of a header statement; null values when it gave none.
class Header {
public:
    explicit Header(ResultSet rs) : rs_(std::move(rs)) {}
    Value operator()(const QString& column) const
    {
        // An empty result and an unknown column both give a null value. Callers therefore read
        // fields without checking, and an unknown document number yields empty texts.
        if (rs_.isEmpty()) return Value();
        const int c = rs_.indexOf(column);
        return c < 0 ? Value() : rs_.at(0, c);
    }
    QString text(const QString& column) const { return ReportTokens::valueText((*this)(column)); }
    bool empty() const { return rs_.isEmpty(); }

private:
    ResultSet rs_;
};

// Amount in words of a column's text; empty when there is none.
QString inWords(const Value& v)
{
    if (v.isNull()) return QString();
    try {
        // The words are made from the value's shortest text form. If the conversion throws, the
        // field stays empty and the rest of the print goes on.
        return TDMConv::DXRmb(ReportTokens::valueText(v));
    } catch (const std::exception&) {
        return QString();
    }
}

// Live lines in the order they were written; the reversed copies keep no
// identity column and come in the order the table gives them.
QString lineOrder(bool deleted) { return deleted ? QString() : QStringLiteral(" order by a.Auto_ID"); }

// How a stored quantity is shown: -3 stays -3 as Stored and becomes 3 as Negated or Absolute,
// while a stored 3 becomes -3 as Negated.
enum class Sign { Stored, Negated, Absolute };

// What differs between the documents that share goodsLines(). The defaults describe a live
// document with stored signs, a note and no discount. filter goes into the SQL text as it stands,
// so it must be a fixed condition and never carry entered text.
struct LineSpec {
    bool deleted = false;    // Del_StockChange
    QString filter;          // besides the number, on alias a
    Sign sign = Sign::Stored;
    bool discount = false;   // dzl column, zje with it
    bool note = true;        // bz column
    bool stockColumns = false;  // id, ztsm, Date_Time, W_Name, Personnel_Name, u_name
};

// Reads the goods lines of one document and rebuilds them with only the columns the document
// shows, the quantity with its sign settled and the amount computed. Because of the inner join, a
// line whose part is not in PartBasic does not appear.
ResultSet goodsLines(DbConnection& db, const QString& id, const LineSpec& s)
{
    const QString table = s.deleted ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    QString sql = QStringLiteral(
                      "select a.P_ID, b.P_Name, a.Dj as dj, a.Sl as sl, a.dzl, b.P_Unit, b.P_Tm as P_tm, a.T_P_Unit,"
                      " a.T_P_Tm, b.P_Type, b.P_Brand, a.ch, a.ys, a.pz, a.bz, a.id, a.Ztsm as ztsm, a.Date_Time,"
                      " a.W_Name, a.Personnel_Name, a.U_Name as u_name from %1 a join PartBasic b on b.P_ID=a.P_ID"
                      " where a.id=:v0")
                      .arg(table);
    if (!s.filter.isEmpty()) sql += QStringLiteral(" and ") + s.filter;
    sql += lineOrder(s.deleted);
    const ResultSet src = db.select(sql, {id});

    // dzl, the note and the stock columns are selected every time; this list alone decides which
    // of them reach the template, and in which order.
    QStringList cols = {"P_ID", "P_Name", "dj", "sl"};
    if (s.discount) cols << "dzl";
    cols << "zje" << "P_Unit" << "P_tm" << "T_P_Unit" << "T_P_Tm" << "P_Type" << "P_Brand" << "ch" << "ys" << "pz";
    if (s.note) cols << "bz";
    if (s.stockColumns) cols << "id" << "ztsm" << "Date_Time" << "W_Name" << "Personnel_Name" << "u_name";

    std::vector<Column> out;
    for (const QString& c : cols) {
        Column col;
        col.name = c;
        const int i = src.indexOf(c);
        // zje does not exist in the source and gets its type here; the other columns take over the
        // source's.
        col.declType = (c == QLatin1String("zje")) ? QStringLiteral("MONEY") : (i >= 0 ? src.column(i).declType : QString());
        out.push_back(col);
    }
    ResultSet rs(out);
    for (int r = 0; r < src.rowCount(); ++r) {
        // The sign is settled before the amount, so both agree: a stored -2 at price 50 becomes,
        // when negated, quantity 2 and amount 100.
        Money sl = money(src.at(r, "sl"));
        if (s.sign == Sign::Negated) sl = -sl;
        if (s.sign == Sign::Absolute) sl = abs(sl);
        Money zje = money(src.at(r, "dj")) * sl;
        // dzl is a factor, not a deduction: 0.9 turns 100 into 90.
        if (s.discount) zje = zje * money(src.at(r, "dzl"));
        std::vector<Value> row;
        for (const QString& c : cols) {
            if (c == QLatin1String("sl")) row.emplace_back(sl);
            else if (c == QLatin1String("zje")) row.emplace_back(zje);
            else row.push_back(src.at(r, c));
        }
        rs.addRow(std::move(row));
    }
    return rs;
}

// Rows of a statement with computed columns appended or replaced.
ResultSet reshape(const ResultSet& src, const QStringList& cols,
                  const std::function<Value(const ResultSet&, int, const QString&)>& computed)
{
    // A requested column that the source lacks is kept with no declared type; a computed zje is
    // such a column.
    std::vector<Column> out;
    for (const QString& c : cols) {
        Column col;
        col.name = c;
        const int i = src.indexOf(c);
        if (i >= 0) col.declType = src.column(i).declType;
        out.push_back(col);
    }
    ResultSet rs(out);
    for (int r = 0; r < src.rowCount(); ++r) {
        std::vector<Value> row;
        for (const QString& c : cols) {
            // computed is asked first; a null answer means it has nothing for this column and the
            // source value is used. It can thus replace a source value but not blank it. An empty
            // function leaves the source values as they are.
            Value v = computed ? computed(src, r, c) : Value();
            if (v.isNull() && src.indexOf(c) >= 0) v = src.at(r, c);
            row.push_back(v);
        }
        rs.addRow(std::move(row));
    }
    return rs;
}

QString prepayText(const Value& yfk)
{
    const Money m = money(yfk);
    // Nothing is printed for zero, so the caption disappears with the amount; 50 gives
    // 预付款扣除：50.00.
    return m.isZero() ? QString() : QStringLiteral("预付款扣除：") + m.format(2);
}

// ---------------------------------------------------------------------------
// Partner documents.

Header purchaseHeader(DbConnection& db, const QString& id, bool deleted)
{
    // The inner join makes the header empty when the supplier is not in ProvideBasic.
    if (!deleted)
        return Header(db.select(QStringLiteral(
                                    "select a.id, a.Date_Time, a.Provide_id, a.Provide_Name, a.W_Name, a.InvoiceNO,"
                                    " a.YF_je, a.SF_je, a.YH_je, a.YFK_JE as yfk_je, b.Provide_Address,"
                                    " a.Personnel_Name, a.Settlement, a.bz, b.Provide_Linkman, b.Provide_Tel,"
                                    " a.U_Name as u_name, b.Provide_Money"
                                    " from PJ_RK a join ProvideBasic b on b.Provide_id=a.Provide_id where a.id=:v0"),
                                {id}));
    // Del_pj names the partner dw_id and dw_Name for suppliers and customers alike; the aliases
    // let partner() read the live names. Address and balance are not selected, and partner() does
    // not read them for a reversed copy.
    return Header(db.select(QStringLiteral(
                                "select a.id, a.Date_Time, a.dw_id as Provide_id, a.dw_Name as Provide_Name, a.W_Name,"
                                " a.InvoiceNO, a.YS_je, a.SS_je, a.YH_je, a.yfk_je, a.Personnel_Name, a.Settlement, a.bz,"
                                " b.Provide_Linkman, b.Provide_Tel, a.U_Name as u_name"
                                " from Del_pj a join ProvideBasic b on b.Provide_id=a.dw_id where a.id=:v0"),
                            {id}));
}

Header saleHeader(DbConnection& db, const QString& id, bool deleted, bool outer)
{
    // outer keeps a live sale whose customer is not in CustomerBasic: the left join returns it
    // with null contact fields and balance. partner() asks for this for XS only.
    if (!deleted)
        return Header(db.select(QStringLiteral(
                                    "select a.id, a.Date_Time, a.C_id, a.C_Name, a.W_Name, a.InvoiceNO, a.YS_je, a.SS_je,"
                                    " a.YH_je, a.YFK_JE as yfk_je, a.Personnel_Name, a.Settlement, a.bz, b.C_Linkman,"
                                    " b.C_Tel, b.C_Address, a.U_Name, b.C_Money"
                                    " from PJ_CK a %1 join CustomerBasic b on b.C_id=a.C_id where a.id=:v0")
                                    .arg(outer ? QStringLiteral("left") : QString()),
                                {id}));
    return Header(db.select(QStringLiteral(
                                "select a.id, a.Date_Time, a.dw_id as C_id, a.dw_Name as C_Name, a.W_Name, a.InvoiceNO,"
                                " a.YS_je, a.SS_je, a.YH_je, a.yfk_je, a.Personnel_Name, a.Settlement, a.bz, b.C_Linkman,"
                                " b.C_Tel, a.U_Name"
                                " from Del_pj a join CustomerBasic b on b.C_id=a.dw_id where a.id=:v0"),
                            {id}));
}

void partner(ReportJob& job, DbConnection& db, const QString& id, Routine r)
{
    // Eight routines share this body, and these flags decide tables, captions and signs. A routine
    // left out of deleted and purchase would be treated as a live sale.
    const bool deleted = r == Routine::RK_HC || r == Routine::TH_HC || r == Routine::XS_HC || r == Routine::XSTH_HC;
    const bool purchase = r == Routine::RK || r == Routine::TH || r == Routine::RK_HC || r == Routine::TH_HC;
    // True when goods come into the own warehouse, which is a receipt or goods returned by a
    // customer; it chooses the warehouse caption.
    const bool inbound = r == Routine::RK || r == Routine::RK_HC || r == Routine::XSTH || r == Routine::XSTH_HC;
    // Purchase returns and sales returns show their stored negative amounts positive.
    const bool negate = r == Routine::TH || r == Routine::TH_HC || r == Routine::XSTH || r == Routine::XSTH_HC;
    const bool sale = !purchase;

    LineSpec ls;
    ls.deleted = deleted;
    // Uses the same flag as the header amounts below, so that lines and totals are turned
    // together.
    ls.sign = negate ? Sign::Negated : Sign::Stored;
    ls.discount = sale;
    ls.note = !deleted;
    job.data.bind(kSet1, goodsLines(db, id, ls));

    const Header h = purchase ? purchaseHeader(db, id, deleted)
                              : saleHeader(db, id, deleted, r == Routine::XS);
    // Amount due and paid: YF_je/SF_je of a live receipt, YS_je/SS_je of
    // sales and of every reversed copy.
    const QString due = (purchase && !deleted) ? QStringLiteral("YF_je") : QStringLiteral("YS_je");
    const QString paid = (purchase && !deleted) ? QStringLiteral("SF_je") : QStringLiteral("SS_je");
    // What is still open: 1000 due, 600 paid, 50 discount and 100 prepayment leave 250. It is
    // computed with stored signs and turned only when printed, so a return of -1000 with -600 paid
    // gives -400 and shows 400.00.
    const Money qk = money(h(due)) - money(h(paid)) - money(h("YH_je")) - money(h("yfk_je"));

    ReportData& d = job.data;
    if (purchase) {
        d.setVariable(QStringLiteral("供货商"), h.text("Provide_Name"));
        d.setVariable(QStringLiteral("联系人"), h.text("Provide_Linkman"));
        d.setVariable(QStringLiteral("联系电话"), h.text("Provide_Tel"));
        if (!deleted) d.setVariable(QStringLiteral("联系地址"), h.text("Provide_Address"));
    } else {
        d.setVariable(QStringLiteral("客户"), h.text("C_Name"));
        d.setVariable(QStringLiteral("联系人"), h.text("C_Linkman"));
        d.setVariable(QStringLiteral("联系电话"), h.text("C_Tel"));
        if (r == Routine::XS) d.setVariable(QStringLiteral("联系地址"), h.text("C_Address"));
    }
    d.setVariable(QStringLiteral("日期"), h.text("Date_Time"));
    d.setVariable(QStringLiteral("单号"), h.text("id"));
    d.setVariable(inbound ? QStringLiteral("收货仓库") : QStringLiteral("出货仓库"), h.text("W_Name"));
    d.setVariable(QStringLiteral("经办人"), h.text("Personnel_Name"));
    if (!deleted) d.setVariable(QStringLiteral("发票号"), h.text("InvoiceNO"));
    // Receipts and sales: due/paid as their names say; a return turns them.
    const bool payable = r == Routine::RK || r == Routine::RK_HC || r == Routine::XSTH || r == Routine::XSTH_HC;
    // Money goes out for a receipt and for goods a customer returns, and comes in for a sale and
    // for goods returned to a supplier; the captions follow that direction, not the kind of
    // partner.
    d.setVariable(payable ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), moneyText(h(due), negate));
    d.setVariable(payable ? QStringLiteral("实付金额") : QStringLiteral("实收金额"), moneyText(h(paid), negate));
    d.setVariable(QStringLiteral("优惠金额"), moneyText(h("YH_je"), negate));
    d.setVariable(QStringLiteral("欠款金额"), (negate ? -qk : qk).format(2));
    const QString balanceVar = purchase ? QStringLiteral("供货商欠款") : QStringLiteral("客户欠款");
    // A reversed copy does not show the partner's present balance.
    d.setVariable(balanceVar, deleted ? QString() : balanceText(h(purchase ? "Provide_Money" : "C_Money"), purchase));
    // Left unset for returns, so a template's default text can appear there; on other documents a
    // zero prepayment sets an empty text.
    if (!negate) d.setVariable(QStringLiteral("预付款扣除"), prepayText(h("yfk_je")));
    d.setVariable(QStringLiteral("备注"), h.text("bz"));
    d.setVariable(QStringLiteral("结算方式"), h.text("Settlement"));
    d.setVariable(QStringLiteral("操作员"), h.text(purchase ? "u_name" : "U_Name"));
}

// ---------------------------------------------------------------------------
// Stock documents.

void transfer(ReportJob& job, DbConnection& db, const QString& id, bool deleted)
{
    const QString table = deleted ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    // Both texts are compared with the stored Ztsm, so they must stay exactly as written here. A
    // transfer has lines of both kinds under one number.
    const QString in = QStringLiteral("调拔入库");
    const QString out = QStringLiteral("调拔出库");
    {
        const QString sql = QStringLiteral(
                                "select a.P_ID, b.P_Name, a.Dj as dj, a.Sl as sl, b.P_Unit, b.P_Tm as P_tm, a.T_P_Unit,"
                                " a.T_P_Tm, b.P_Type, b.P_Brand, a.ch, a.ys, a.pz, a.bz"
                                " from %1 a join PartBasic b on b.P_ID=a.P_ID where a.id=:v0 and a.Ztsm=:v1")
                                .arg(table) +
                            lineOrder(deleted);
        // Only the incoming lines are listed; the outgoing ones would show the goods a second
        // time.
        const ResultSet src = db.select(sql, {id, in});
        QStringList cols = {"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "P_tm", "T_P_Unit", "T_P_Tm",
                            "P_Type", "P_Brand", "ch", "ys", "pz"};
        if (!deleted) cols << "bz";
        job.data.bind(kSet1, reshape(src, cols, [](const ResultSet& s, int r, const QString& c) -> Value {
                          if (c == QLatin1String("zje")) return money(s.at(r, "dj")) * money(s.at(r, "sl"));
                          return Value();
                      }));
    }
    // No header table is read for a transfer: distinct folds the repeated values of the lines, and
    // Header takes the first row left.
    const Header h(db.select(QStringLiteral("select distinct id, Date_Time, W_Name, Personnel_Name, U_Name from %1"
                                            " where id=:v0 and Ztsm=:v1")
                                 .arg(table),
                             {id, in}));
    // The sending warehouse is taken from the outgoing lines, hence a second query.
    const Header from(db.select(QStringLiteral("select distinct W_Name from %1 where id=:v0 and Ztsm=:v1").arg(table),
                                {id, out}));
    ReportData& d = job.data;
    d.setVariable(QStringLiteral("日期"), h.text("Date_Time"));
    d.setVariable(QStringLiteral("单号"), h.text("id"));
    d.setVariable(QStringLiteral("收货仓库"), h.text("W_Name"));
    d.setVariable(QStringLiteral("经办人"), h.text("Personnel_Name"));
    // An empty value still counts as set, so a default text in the template does not appear.
    d.setVariable(QStringLiteral("备注"), QString());
    d.setVariable(QStringLiteral("操作员"), h.text("U_Name"));
    d.setVariable(QStringLiteral("发货仓库"), from.text("W_Name"));
}

void damageOrOverage(ReportJob& job, DbConnection& db, const QString& id, bool damage, bool deleted)
{
    LineSpec ls;
    ls.deleted = deleted;
    // Damage and overage lines share a table and differ in Zt, 9 for damage and 10 for overage.
    ls.filter = damage ? QStringLiteral("a.Zt=9") : QStringLiteral("a.Zt=10");
    ls.sign = Sign::Absolute;
    ls.note = !deleted;
    // Needed by first() below, which reads the date, number, warehouse and names from the first
    // line, as there is no header query.
    ls.stockColumns = true;
    const ResultSet lines = goodsLines(db, id, ls);
    ReportData& d = job.data;
    auto first = [&](const char* c) {
        const int i = lines.indexOf(QString::fromLatin1(c));
        // With no lines the header variables become empty texts.
        return lines.isEmpty() || i < 0 ? QString() : ReportTokens::valueText(lines.at(0, i));
    };
    d.setVariable(QStringLiteral("日期"), first("Date_Time"));
    d.setVariable(QStringLiteral("单号"), first("id"));
    d.setVariable(damage ? QStringLiteral("报损仓库") : QStringLiteral("报溢仓库"), first("W_Name"));
    d.setVariable(QStringLiteral("经办人"), first("Personnel_Name"));
    d.setVariable(QStringLiteral("备注"), QString());
    d.setVariable(QStringLiteral("操作员"), first("u_name"));
    d.bind(kSet1, lines);
}

// ---------------------------------------------------------------------------
// Repairs and quotations.

void repairOrder(ReportJob& job, DbConnection& db, const QString& id, bool deleted)
{
    const QString lines = deleted ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    // wx_zt tells the two kinds of line apart: 0 is a part and 1 is labour. P_ID is looked up in
    // PartBasic for the one and in RepairBasic for the other.
    const ResultSet parts = db.select(QStringLiteral("select a.P_ID, b.P_Name, a.Dj as dj, a.Sl as sl, b.P_Unit,"
                                                     " b.P_Tm as P_tm, a.bz from %1 a join PartBasic b on b.P_ID=a.P_ID"
                                                     " where a.id=:v0 and a.wx_zt=0")
                                              .arg(lines) +
                                          lineOrder(deleted),
                                      {id});
    job.data.bind(kSet1, reshape(parts, {"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "P_tm", "bz"},
                                 [](const ResultSet& s, int r, const QString& c) -> Value {
                                     if (c == QLatin1String("zje")) return money(s.at(r, "dj")) * money(s.at(r, "sl"));
                                     return Value();
                                 }));
    // The technician's column is renamed Personnel_Name for the dataset; the clerk of the order
    // goes out separately as the variable 经办人. ze is taken as stored and not computed from price
    // and quantity.
    const ResultSet labour = db.select(QStringLiteral("select %2 a.P_ID, b.R_Name, a.Dj as dj, a.Sl as sl, a.ze, a.bz,"
                                                      " a.Personnel_Name_wx as Personnel_Name from %1 a"
                                                      " join RepairBasic b on b.R_ID=a.P_ID where a.id=:v0 and a.wx_zt=1")
                                               .arg(lines, deleted ? QString() : QStringLiteral("a.Auto_ID,")) +
                                           lineOrder(deleted),
                                       {id});
    QStringList labourCols = {"P_ID", "R_Name", "dj", "sl", "ze", "bz", "Personnel_Name"};
    // The reversed lines have no Auto_ID, so it is neither selected nor listed for them.
    if (!deleted) labourCols.prepend(QStringLiteral("Auto_ID"));
    job.data.bind(kSet2, reshape(labour, labourCols, {}));

    // Both tables carry contact name and telephone themselves, so no customer table is joined and
    // the header does not depend on the customer's own record.
    const Header h(deleted ? db.select(QStringLiteral("select distinct id, Date_Time, dw_id as C_ID, dw_Name as C_Name,"
                                                      " CarNO, CType, bz, Personnel_Name, Settlement, Other_je, YS_je,"
                                                      " yfk_je, Linkman, Tel, SS_je, YH_je, JC_Date_Time from Del_pj"
                                                      " where id=:v0"),
                                       {id})
                           : db.select(QStringLiteral("select distinct id, Date_Time, C_ID, C_Name, CarNO, CType, bz,"
                                                      " Personnel_Name, Settlement, Other_je, YS_je, YFK_JE as yfk_je,"
                                                      " Linkman, Tel, SS_je, YH_je, JC_Date_Time from PJ_CK where id=:v0"),
                                       {id}));
    const Value zje = h("YS_je");
    // 500 due with 300 paid, 20 discount and 80 prepayment leaves 100 open.
    const Money qk = money(zje) - money(h("SS_je")) - money(h("YH_je")) - money(h("yfk_je"));
    // 操作员 is not set in this routine; TF_wx_cx::view() adds it after loading.
    ReportData& d = job.data;
    d.setVariable(QStringLiteral("客户"), h.text("C_Name"));
    d.setVariable(QStringLiteral("联系人"), h.text("Linkman"));
    d.setVariable(QStringLiteral("联系电话"), h.text("Tel"));
    d.setVariable(QStringLiteral("日期"), h.text("Date_Time"));
    d.setVariable(QStringLiteral("单号"), h.text("id"));
    d.setVariable(QStringLiteral("车牌号码"), h.text("CarNO"));
    d.setVariable(QStringLiteral("品牌车型"), h.text("CType"));
    d.setVariable(QStringLiteral("交车日期"), h.text("JC_Date_Time"));
    d.setVariable(QStringLiteral("经办人"), h.text("Personnel_Name"));
    d.setVariable(QStringLiteral("其它费用"), moneyText(h("Other_je")));
    d.setVariable(QStringLiteral("费用大写"), inWords(zje));
    d.setVariable(QStringLiteral("费用小写"), moneyText(zje));
    d.setVariable(QStringLiteral("实收大写"), inWords(h("SS_je")));
    d.setVariable(QStringLiteral("实收小写"), moneyText(h("SS_je")));
    d.setVariable(QStringLiteral("优惠金额"), moneyText(h("YH_je")));
    d.setVariable(QStringLiteral("欠款金额"), qk.format(2));
    d.setVariable(QStringLiteral("结算方式"), h.text("Settlement"));
    d.setVariable(QStringLiteral("备注"), h.text("bz"));
}

void quotation(ReportJob& job, DbConnection& db, const QString& id)
{
    // Quotations holds parts, labour and header values in one table, the header repeated on the
    // lines. WX_ZT separates the lines, and the names are read from the table itself, so no lookup
    // table is joined.
    const ResultSet parts = db.select(QStringLiteral("select Auto_ID, P_ID, P_Name, P_Unit, dj, sl, bz, Replace_ZT"
                                                     " from Quotations where id=:v0 and WX_ZT=0 order by Auto_ID"),
                                      {id});
    job.data.bind(kSet1, reshape(parts, {"Auto_ID", "P_ID", "P_Name", "P_Unit", "dj", "sl", "zje", "bz", "Replace_ZT"},
                                 [](const ResultSet& s, int r, const QString& c) -> Value {
                                     if (c == QLatin1String("zje")) return money(s.at(r, "dj")) * money(s.at(r, "sl"));
                                     return Value();
                                 }));
    // The aliases give labour the column names that repairOrder() uses, R_Name and ze.
    const ResultSet labour = db.select(QStringLiteral("select Auto_ID, P_ID, P_Name as R_Name, dj, sl, zje as ze, bz"
                                                      " from Quotations where id=:v0 and WX_ZT=1 order by Auto_ID"),
                                       {id});
    job.data.bind(kSet2, reshape(labour, {"Auto_ID", "P_ID", "R_Name", "dj", "sl", "ze", "bz"}, {}));
    const Header h(db.select(QStringLiteral("select distinct id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz,"
                                            " Personnel_Name, PJ_je, WX_je, Other_je, C_Linkman, C_Tel from Quotations"
                                            " where id=:v0"),
                             {id}));
    // The quotation shows its amounts in their own text, not "0.00".
    const Value zje = h.empty() ? Value() : Value(money(h("PJ_je")) + money(h("WX_je")) + money(h("Other_je")));
    ReportData& d = job.data;
    d.setVariable(QStringLiteral("客户"), h.text("C_Name"));
    d.setVariable(QStringLiteral("联系人"), h.text("C_Linkman"));
    d.setVariable(QStringLiteral("联系电话"), h.text("C_Tel"));
    d.setVariable(QStringLiteral("日期"), h.text("Date_Time"));
    d.setVariable(QStringLiteral("单号"), h.text("id"));
    d.setVariable(QStringLiteral("车牌号码"), h.text("CarNO"));
    d.setVariable(QStringLiteral("品牌车型"), h.text("C_Type"));
    d.setVariable(QStringLiteral("故障问题"), h.text("Fault"));
    d.setVariable(QStringLiteral("经办人"), h.text("Personnel_Name"));
    d.setVariable(QStringLiteral("其它费用"), h.text("Other_je"));
    d.setVariable(QStringLiteral("费用大写"), inWords(zje));
    // Parts 100, labour 50 and other costs 0 print as 150, not 150.00.
    d.setVariable(QStringLiteral("费用小写"), ReportTokens::valueText(zje));
    d.setVariable(QStringLiteral("备注"), h.text("bz"));
}

// ---------------------------------------------------------------------------
// Money documents.

void moneyDocument(ReportJob& job, DbConnection& db, const QString& id, bool receipt)
{
    // A receipt is read from PJ_CK, which also holds sales, and a payment from PJ_RK with the
    // purchases; select * serves both because fields are picked by name.
    const Header h(db.select(receipt ? QStringLiteral("select * from PJ_CK where id=:v0")
                                     : QStringLiteral("select * from PJ_RK where id=:v0"),
                             {id}));
    ReportData& d = job.data;
    const QString company = session().CompanyInfo.C_Name;
    const Value amount = h(receipt ? "SS" : "SF");
    d.setVariable(QStringLiteral("单号"), h.text("id"));
    d.setVariable(QStringLiteral("日期"), h.text("Date_Time"));
    // The own company is payee on a receipt and payer on a payment; the partner gets the opposite
    // caption below.
    d.setVariable(receipt ? QStringLiteral("收款单位") : QStringLiteral("付款单位"), company);
    d.setVariable(QStringLiteral("附加内容"), h.text("bz"));
    d.setVariable(QStringLiteral("金额大写"), inWords(amount));
    d.setVariable(QStringLiteral("金额小写"), QStringLiteral("￥") + moneyText(amount));
    d.setVariable(receipt ? QStringLiteral("付款单位") : QStringLiteral("收款单位"),
                  h.text(receipt ? "C_Name" : "Provide_Name"));
    d.setVariable(QStringLiteral("经办人"), h.text("Personnel_Name"));
    d.setVariable(QStringLiteral("结算方式"), h.text("Settlement"));
    d.setVariable(QStringLiteral("操作员"), h.text("U_Name"));
    // Cuts the text to its first ten characters, the length of yyyy-MM-dd, so a time behind such a
    // date is dropped.
    if (receipt) d.setVariable(QStringLiteral("收款日期"), h.text("Date_Time").left(10));
}

}  // namespace

QString moneyText(const Value& v, bool negate)
{
    const Money m = money(v);
    // With negate a stored -12.5 prints as 12.50.
    return (negate ? -m : m).format(2);
}

QString balanceText(const Value& balance, bool supplier)
{
    const Money m = money(balance);
    // Zero counts as a debt and prints 0.00. A negative balance is a prepayment, shown positive
    // under the other caption: a customer's -30 gives 客户预付：30.00.
    if (m >= Money())
        return (supplier ? QStringLiteral("我方欠款：") : QStringLiteral("客户欠款：")) + m.format(2);
    return (supplier ? QStringLiteral("我方预付：") : QStringLiteral("客户预付：")) + (-m).format(2);
}

void LoadReport(ReportData& data)
{
    const SessionState& s = session();
    ReportPicture p;
    // The encoded file and the decoded pixels are both handed on; the picture counts as null only
    // when the bytes are empty and a dimension is not positive.
    p.encoded = s.CompanyLogoStream;
    p.width = s.CompanyLogo.width;
    p.height = s.CompanyLogo.height;
    p.rgb = s.CompanyLogo.rgb;
    data.setPicture(QStringLiteral("Picture1"), p);
    data.setVariable(QStringLiteral("单位名称"), s.CompanyInfo.C_Name);
    data.setVariable(QStringLiteral("单位地址"), s.CompanyInfo.C_Address);
    data.setVariable(QStringLiteral("邮政编码"), s.CompanyInfo.C_PostalCode);
    data.setVariable(QStringLiteral("单位联系电话"), s.CompanyInfo.C_Tel);
    data.setVariable(QStringLiteral("传真号码"), s.CompanyInfo.C_Fax);
    data.setVariable(QStringLiteral("网址"), s.CompanyInfo.C_Net);
}

ReportJob gather(Routine r, DbConnection& db, const QString& id)
{
    ReportJob job;
    // Where a reversed copy exists, it shares the kind of the live document; only what is passed
    // to the routine differs.
    switch (r) {
    case Routine::RK: case Routine::RK_HC: job.kind = QStringLiteral("rkd"); partner(job, db, id, r); break;
    case Routine::TH: case Routine::TH_HC: job.kind = QStringLiteral("thd"); partner(job, db, id, r); break;
    case Routine::XS: case Routine::XS_HC: job.kind = QStringLiteral("xsd"); partner(job, db, id, r); break;
    case Routine::XSTH: case Routine::XSTH_HC: job.kind = QStringLiteral("xsthd"); partner(job, db, id, r); break;
    case Routine::DBD: case Routine::DBD_HC:
        job.kind = QStringLiteral("dbd");
        transfer(job, db, id, r == Routine::DBD_HC);
        break;
    case Routine::BSD: case Routine::BSD_HC:
        job.kind = QStringLiteral("bsd");
        damageOrOverage(job, db, id, true, r == Routine::BSD_HC);
        break;
    case Routine::BYD: case Routine::BYD_HC:
        job.kind = QStringLiteral("byd");
        damageOrOverage(job, db, id, false, r == Routine::BYD_HC);
        break;
    case Routine::WXD: case Routine::WXD_HC:
        job.kind = QStringLiteral("wxd");
        repairOrder(job, db, id, r == Routine::WXD_HC);
        break;
    case Routine::GJD: job.kind = QStringLiteral("gjd"); quotation(job, db, id); break;
    // These two documents name the company themselves under 收款单位 or 付款单位, and the company block is
    // switched off for them.
    case Routine::SKD: job.kind = QStringLiteral("skd"); job.companyBlock = false; moneyDocument(job, db, id, true); break;
    case Routine::FKD: job.kind = QStringLiteral("fkd"); job.companyBlock = false; moneyDocument(job, db, id, false); break;
    }
    // Must follow the switch, where companyBlock may be cleared.
    if (job.companyBlock) LoadReport(job.data);
    return job;
}

}  // namespace ReportRoutines
