/*
 * Builds the two printed forms of the takings and fills in their figures. A template function lays
 * out one title band whose cells hold placeholders in square brackets; the matching data function
 * sets a report variable under each of those names, so the two are tied together by text alone.
 * The shift form takes its lines from a fixed array, while the panel form takes both its cells and
 * its values from the one list in panelFigures. Both go through the same table routine, which
 * needs the rows of a group to stand next to each other.
 */
#include "TakingsPrints.h"

namespace TakingsPrints {

namespace {

// The captions here are UTF-8 literals, so they are decoded as such whatever the local code page
// is.
QString S(const char* s) { return QString::fromUtf8(s); }
QString amount(Money m) { return m.format(2); }

// Positions and sizes share the unit of the page margins. Later defaults mean that a call asking
// for bold must also spell out size, frame and alignment.
ReportObject text(const QString& name, double x, double y, double w, double h, const QString& t, double size = 10, bool frame = false,
                  ReportObject::Align align = ReportObject::Align::Left, bool bold = false)
{
    ReportObject o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = t;
    o.fontSize = size;
    o.frame = frame;
    o.align = align;
    o.bold = bold;
    return o;
}

// A group's side caption, one character a line.
QString vertical(const QString& caption)
{
    // Splits by UTF-16 unit, so a caption must keep to characters that fit one QChar; a surrogate
    // pair would be torn over two lines.
    QStringList chars;
    for (const QChar c : caption) chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

// One printed line: blanks is the number of spaces put before the label to indent it, and variable
// is the placeholder name, which shiftData must set with exactly the same spelling.
struct ShiftRow {
    const char* group;
    const char* label;
    int blanks;
    const char* variable;
};
// The order is the printed order, and equal groups must stay together, since table starts a new
// side caption at each change. There are 28 entries; the footer position in shiftTemplate counts
// on that number.
const ShiftRow kShiftRows[] = {
    {"库存情况", "当日入库总额", 0, "入库总额"},     {"库存情况", "其中：期初建帐", 2, "期初建帐"},
    {"库存情况", "进货入库", 8, "进货入库"},         {"库存情况", "采购退货(冲减)", 8, "采购退货"},
    {"库存情况", "调拔入库", 8, "调拔入库"},         {"库存情况", "报溢入库", 8, "报溢入库"},
    {"库存情况", "当日出库总额", 0, "出库总额"},     {"库存情况", "其中：销售出库", 2, "销售出库"},
    {"库存情况", "销售退货(冲减)", 8, "销售退货"},   {"库存情况", "调拔出库", 8, "调拔出库"},
    {"库存情况", "报损出库", 8, "报损出库"},         {"销售利润情况", "当日销售总额", 0, "营业总额"},
    {"销售利润情况", "其中：销售商品金额", 2, "商品销售金额"}, {"销售利润情况", "商品退货金额(冲减)", 8, "商品退货金额"},
    {"销售利润情况", "减：优惠金额", 8, "优惠金额"}, {"销售利润情况", "当日欠款总额", 0, "欠款金额"},
    {"销售利润情况", "当日销售成本", 0, "销售成本"}, {"销售利润情况", "其中：商品销售成本", 2, "商品销售成本"},
    {"销售利润情况", "商品退货成本(冲减)", 8, "商品退货成本"}, {"销售利润情况", "减：当日报损", 0, "当日报损"},
    {"销售利润情况", "加：当日报溢", 0, "当日报溢"}, {"销售利润情况", "当日毛利", 0, "当日毛利"},
    {"当日营业额", "当日营业额", 0, "当日营业额"},   {"当日营业额", "会员交费", 2, "会员交费"},
    {"当日营业额", "现金收费", 2, "现金收费"},       {"当日营业额", "信用卡收费", 2, "信用卡收费"},
    {"当日营业额", "代金券收费", 2, "代金券收费"},   {"当日营业额", "储值卡收费(不属于营业额)", 2, "储值卡收费"},
};

// Rows of (group, label, value text) under a title: the groups framed at
// the left with their caption one character a line.
void table(ReportBand& band, double top, const std::vector<std::tuple<QString, QString, QString>>& rows, const ReportTemplate& t)
{
    // The three widths add up to 182, the width of the shift title, so the table ends flush with
    // it.
    const double rowH = 7, groupW = 12, labelW = 110, valueW = 60;
    band.objects.push_back(text(t.newObjectName(ReportObject::Kind::Text), groupW, top, labelW, rowH, S("项目"), 10, true,
                                ReportObject::Align::Centre, true));
    band.objects.push_back(text(S("MemoH2"), groupW + labelW, top, valueW, rowH, S("金额"), 10, true, ReportObject::Align::Centre, true));
    double y = top + rowH;
    int n = 0;
    // Each pass handles one run of equal group names, i to j - 1. The shift rows give runs of 11,
    // 11 and 6, so their side captions are 77, 77 and 42 high.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j < rows.size() && std::get<0>(rows[j]) == std::get<0>(rows[i])) ++j;
        band.objects.push_back(text(QStringLiteral("Group%1").arg(++n), 0, y, groupW, rowH * double(j - i), vertical(std::get<0>(rows[i])), 10,
                                    true, ReportObject::Align::Centre));
        for (size_t k = i; k < j; ++k, y += rowH) {
            // k counts over the whole table and not within the group, which keeps the Label and
            // Value names distinct between groups.
            band.objects.push_back(text(QStringLiteral("Label%1").arg(k), groupW, y, labelW, rowH, std::get<1>(rows[k]), 10, true));
            band.objects.push_back(text(QStringLiteral("Value%1").arg(k), groupW + labelW, y, valueW, rowH, std::get<2>(rows[k]), 10, true,
                                        ReportObject::Align::Right));
        }
        i = j;
    }
}

}  // namespace

// Makes the layout only; the figures come in later through shiftData.
ReportTemplate shiftTemplate()
{
    ReportTemplate t;
    t.kind = S("jb");
    ReportBand& b = t.ensureBand(ReportBand::Type::Title);
    b.height = 270;
    b.objects.push_back(text(S("Title"), 0, 0, 182, 10, S("操作员交班统计"), 16, false, ReportObject::Align::Centre, true));
    b.objects.push_back(text(S("Header1"), 0, 12, 120, 6, S("当班时间：[rq1]至[rq2]")));
    b.objects.push_back(text(S("Header2"), 120, 12, 62, 6, S("当班操作员：[操作员]")));
    std::vector<std::tuple<QString, QString, QString>> rows;
    // An entry with 2 blanks and the variable 期初建帐 becomes an indented label with the value text
    // "￥[期初建帐]".
    for (const ShiftRow& r : kShiftRows)
        rows.emplace_back(S(r.group), QString(r.blanks, QLatin1Char(' ')) + S(r.label), S("￥[") + S(r.variable) + S("]"));
    table(b, 20, rows, t);
    // 29 is the 28 rows plus the heading row: 20 + 7 × 29 + 4 = 227, just under the table. A row
    // added to kShiftRows needs this number raised, or the footer prints over the table.
    b.objects.push_back(text(S("Footer"), 92, 20 + 7 * 29 + 4, 90, 6, S("打印日期：[DATE] [TIME]"), 9, false, ReportObject::Align::Right));
    return t;
}

// Sets one variable for every name in kShiftRows. Returns stay negative here, as their labels say
// 冲减, whereas the loss is turned positive because its label already says to subtract it.
void shiftData(ReportData& d, const Takings::Row& r, const QDateTime& from, const QDateTime& to, const QString& operatorText)
{
    d.setVariable(S("rq1"), from.toString(S("yyyy-MM-dd HH:mm:ss")));
    d.setVariable(S("rq2"), to.toString(S("yyyy-MM-dd HH:mm:ss")));
    d.setVariable(S("操作员"), operatorText);
    // Some amounts stand under two names, as the form shows them in two groups: byrk as 报溢入库 and
    // 当日报溢, xsth as 销售退货 and 商品退货金额.
    const std::pair<const char*, Money> vars[] = {
        {"入库总额", r.rk()},
        {"出库总额", r.ck()},
        {"营业总额", r.xs()},
        {"销售成本", r.cb},
        {"优惠金额", r.yh},
        {"欠款金额", r.qk},
        {"当日报损", abs(r.bs)},
        {"当日报溢", r.byrk},
        {"当日毛利", r.lr()},
        {"当日营业额", r.yyzz()},
        {"期初建帐", r.qcjz},
        {"进货入库", r.jhrk},
        {"采购退货", r.cgth},
        {"调拔入库", r.dbrk},
        {"报溢入库", r.byrk},
        {"销售出库", r.xsck},
        {"销售退货", r.xsth},
        {"商品退货金额", r.xsth},
        {"商品销售金额", r.xsck + r.wx},
        {"调拔出库", r.dbck},
        {"报损出库", r.bsck},
        {"商品销售成本", r.cbSale},
        {"商品退货成本", r.cbReturn},
        {"现金收费", r.xj},
        {"储值卡收费", r.czk},
        {"信用卡收费", r.xyk},
        {"代金券收费", r.djq},
        {"会员交费", r.hyjf},
    };
    for (const auto& [name, value] : vars) d.setVariable(S(name), amount(value));
}

// The order here is also the order of the printed rows, grouped by the first field. Returns are
// negated so that they agree with the minus signs in panelFormulas: a cgth of -50 is shown as 50.
std::vector<Figure> panelFigures(const Takings::Row& r, bool monthly)
{
    const QString dm = monthly ? S("当月") : S("当日");
    const QString stock = S("库存情况"), sale = S("销售及利润"), take = dm + S("营业额");
    return {
        {stock, S("期初建账："), r.qcjz},    {stock, S("进货入库："), r.jhrk},   {stock, S("采购退货："), -r.cgth},
        {stock, S("调拨入库："), r.dbrk},    {stock, S("报溢入库："), r.byrk},   {stock, S("入库总额："), r.rk()},
        {stock, S("销售出库："), r.xsck},    {stock, S("销售退货："), -r.xsth},  {stock, S("调拨出库："), r.dbck},
        {stock, S("报损出库："), r.bsck},    {stock, S("出库总额："), r.ck()},   {sale, S("销售金额："), r.xs()},
        {sale, S("销售成本："), r.cb},       {sale, S("欠款总额："), r.qk},      {sale, dm + S("报损："), abs(r.bs)},
        {sale, dm + S("报溢："), r.byrk},    {sale, dm + S("利润："), r.lr()},   {take, S("会员交费："), r.hyjf},
        {take, S("现金收费："), r.xj},       {take, S("银行卡收费："), r.xyk},   {take, S("代金券收费："), r.djq},
        {take, S("储值卡收费："), r.czk},    {take, S("积分收费："), r.jf},      {take, dm + S("营业额："), r.yyzz()},
    };
}

QStringList panelFormulas(bool monthly)
{
    const QString dm = monthly ? S("当月") : S("当日");
    return {S("入库总额=期初建账+进货入库-采购退货+调拨入库+报溢入库"), S("出库总额=销售出库-销售退货+调拨出库+报损出库"),
            dm + S("利润=销售金额-销售成本-") + dm + S("报损+") + dm + S("报溢"),
            dm + S("营业额=会员交费+现金收费+银行卡收费+代金券收费")};
}

ReportTemplate panelTemplate(bool monthly)
{
    ReportTemplate t;
    t.kind = S("yybb");
    t.page.left = t.page.top = t.page.right = t.page.bottom = 5.7;
    ReportBand& b = t.ensureBand(ReportBand::Type::Title);
    b.height = 280;
    b.objects.push_back(text(S("Title"), 0, 0, 198, 10, S("营业数据明细"), 16, false, ReportObject::Align::Centre, true));
    b.objects.push_back(text(S("Header1"), 0, 12, 100, 6, S("查询日期：[查询日期]")));
    b.objects.push_back(text(S("Header2"), 100, 12, 98, 6, S("仓库名称：[仓库名称]")));
    std::vector<std::tuple<QString, QString, QString>> rows;
    // Only the captions are used for the layout, so an empty row will do.
    Takings::Row none;
    // The chopped character is the closing colon: "期初建账：" gives the placeholder "[期初建账]". Each
    // caption must therefore end in exactly one such character, and panelData must cut it in the
    // same way.
    for (const Figure& f : panelFigures(none, monthly)) rows.emplace_back(f.group, f.caption, S("[") + f.caption.chopped(1) + S("]"));
    table(b, 20, rows, t);
    // Heading plus 24 rows: 20 + 7 × 25 + 4 = 199. The four formula lines then start at 199, 205,
    // 211 and 217, inside the band height of 280.
    double y = 20 + 7 * double(rows.size() + 1) + 4;
    for (const QString& f : panelFormulas(monthly)) {
        b.objects.push_back(text(t.newObjectName(ReportObject::Kind::Text), 0, y, 198, 6, f, 9));
        y += 6;
    }
    return t;
}

void panelData(ReportData& d, const Takings::Row& r, const QString& warehouseText)
{
    d.setVariable(S("查询日期"), r.key);
    d.setVariable(S("仓库名称"), warehouseText);
    // A month key such as yyyy-MM has 7 characters; other lengths count as daily. The template
    // must have been built with the same choice, because 当月 or 当日 is part of several variable
    // names.
    const bool monthly = r.key.size() == 7;
    for (const Figure& f : panelFigures(r, monthly)) d.setVariable(f.caption.chopped(1), amount(f.amount));
}

}  // namespace TakingsPrints
