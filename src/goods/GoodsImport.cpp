/*
 * Turns worksheet rows into goods records, each row by itself, so that a bad row costs only
 * itself. A caller opens the workbook, builds a column map, which autoMap can fill from the
 * titles, asks check whether the import may start, and then calls run. The map is indexed by Field
 * and holds 1-based columns, with 0 for a field that has none. run gathers a line per row and the
 * counts in the Outcome and writes one log row at the end.
 */
#include "GoodsImport.h"

#include "core/Money.h"
#include "core/Pinyin.h"

#include <QDateTime>
#include <algorithm>

namespace GoodsImport {

namespace {
// Decodes as UTF-8 because the captions and messages are Chinese; a Latin-1 conversion would
// garble them.
QString S(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// The position in this list is the Field value: 单位 stands at index 2, as Unit does. A caption
// moved here must move in the enum too, or columns land in the wrong fields.
const QStringList& fieldCaptions()
{
    static const QStringList c{S("商品编码"), S("商品名称"), S("单位"),      S("商品类型"),  S("基本配置"),
                               S("主要功能"), S("是否禁用"), S("计划进价1"), S("计划进价2"), S("计划进价3"),
                               S("批发价格1"), S("批发价格2"), S("批发价格3"), S("零售价格"), S("最低售价"),
                               S("会员售价"), S("生产厂商"), S("备注"),      S("库存数量"),  S("成本均价")};
    return c;
}

Workbook open(const QString& path) { return SheetImport::open(path, fieldCaptions()); }

ColMap autoMap(const QStringList& titles)
{
    ColMap map{};
    const std::vector<int> m = SheetImport::mapByTitle(titles, fieldCaptions());
    std::copy(m.begin(), m.end(), map.begin());
    return map;
}

SheetImport::Rows dataRows(const Workbook& book) { return SheetImport::dataRows(book); }

QString check(const ColMap& map, const QString& warehouse)
{
    if (map[Code] <= 0) return S("请选商品编码对应字段！");
    if (map[Quantity] > 0 && warehouse.trimmed().isEmpty()) return S("导入的商品有库存数量，请选择存放仓库！");
    return {};
}

Outcome run(DbConnection& db, const Workbook& book, const ColMap& map, const Options& o,
            const std::function<void(int, int)>& progress)
{
    Outcome out;
    out.lines << S("开始导入数据");
    const SheetImport::Rows data = SheetImport::dataRows(book);
    const int rows = int(data.rows.size());
    for (int i = 0; i < rows; ++i) {
        const int r = data.rows[size_t(i)];
        // Map columns count from 1 and cell() from 0, hence the minus 1; a field without a column
        // reads as an empty string.
        auto text = [&](Field f) { return map[f] > 0 ? book.sheet.cell(r, map[f] - 1) : QString(); };
        // A price or quantity cell: its text when it reads as a number.
        auto number = [&](Field f, bool& ok) {
            Money v;
            // Text that does not parse is no failure here: ok turns false and a default Money is
            // returned. price drops that flag, so such a price is stored as the default.
            ok = map[f] > 0 && Money::tryParse(text(f), v, false);
            return ok ? v : Money();
        };
        auto price = [&](Field f) {
            bool ok;
            return number(f, ok);
        };
        const QString name = text(Name);
        QString refusal = SheetImport::rowProblem(book, r, std::vector<int>(map.begin(), map.end()));
        // r is zero-based, so index 4 is reported as row 5. The refusal is decided before the unit
        // of work opens, so a refused row writes nothing.
        if (refusal.isEmpty() && text(Code).trimmed().isEmpty()) refusal = S("第%1行的商品编码为空").arg(r + 1);
        if (!refusal.isEmpty()) {
            out.lines << S("导入商品：") + name + S("失败，失败原因：") + refusal;
            ++out.failed;
            if (progress) progress(i + 1, rows);
            continue;
        }
        try {
            // Goods, stock and opening movement share one unit of work; an exception from one of
            // them reaches the catch below, which counts the row as failed and lets the loop go
            // on.
            asUnit(db, [&] {
                QString category = S("00000001");
                if (map[Category] > 0) {
                    // An unknown category name leaves the default code 00000001. The query has no
                    // order, so among equal names the database decides which one is taken.
                    const Value v = db.scalar(S("select Child_Num from Part_Class where NoteName = :v0 LIMIT 1"), {text(Category)});
                    if (!v.isNull() && !v.toString().isEmpty()) category = v.toString();
                }
                const QString code = text(Code).trimmed();
                // Values are bound by position, so columns, placeholders and the list must change
                // together. The category code goes into P_Specifications, while P_Type stays
                // empty.
                db.execute(S("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Address,P_BZ,p_pz,p_gn,P_Specifications,P_Type,"
                             "P_Tm,P_Brand,P_A_Unit,P_Useful_Life,P_Costing,P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,"
                             "P_TradePrice1,P_TradePrice2,P_TradePrice3,P_RetailPrice,P_MinimumPrice,P_Member_Price,P_StockUp,"
                             "P_StockDown,tc,Tc_Money,P_StopUse,Unit_Connec,Unit_Connec_BZ,Lately_PurchasePrice)"
                             " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,'','','','',0,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,"
                             ":v17,:v18,:v19,:v20,0,:v21,0,:v22,'',:v23)"),
                           {code, name, PinyinInitials(name, 0, 50), text(Unit), text(Maker), text(Note), text(Config),
                            text(Function), category, S("加权平均法"), price(Purchase1), price(Purchase2), price(Purchase3),
                            price(Trade1), price(Trade2), price(Trade3), price(Retail), price(Minimum), price(Member), Money(),
                            Money(), Money(), Money(1), Money()});
                bool hasQuantity = false;
                const Money qty = number(Quantity, hasQuantity);
                // A quantity of 0 is a number too and still writes a stock row and a movement; a
                // cell that does not parse writes neither.
                if (hasQuantity) {
                    bool ok;
                    const Money cost = number(Cost, ok);
                    const QDateTime now = QDateTime::currentDateTime();
                    db.execute(S("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,:v4,0)"),
                               {o.warehouse, code, qty, cost, qty});
                    db.execute(S("exec p_Insert_StockSP :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,"
                                 ":v15,:v16,:v17,:v18,:v19,:v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27,:v28"),
                               {now.toString(S("yyyyMMddhhmmss")), 1, S("期初建帐"), code, cost, qty, cost,
                                now.toString(S("yyyy-MM-dd hh:mm:ss")), o.useName, o.warehouse, QString(), QString(), QString(),
                                QString(), QString(), qty, QString(), text(Unit), QString(), QString(), qty, qty, o.chainId, cost,
                                Money(), Money(1), QString(), QString(), QString()});
                }
            });
            out.lines << S("导入商品：") + name + S("成功");
            ++out.imported;
        } catch (const std::exception& e) {
            out.lines << S("导入商品：") + name + S("失败，失败原因：") + QString::fromUtf8(e.what());
            ++out.failed;
        }
        if (progress) progress(i + 1, rows);
    }
    out.blank = data.blank;
    if (data.blank > 0) out.lines << SheetImport::blankRowsLine(data.blank);
    out.useLog = S("导入商品；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    SheetImport::writeUseLog(db, o.useName, out.useLog);
    return out;
}

}  // namespace GoodsImport
