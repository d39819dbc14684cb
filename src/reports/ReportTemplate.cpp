/*
 * Holds the template model's lookups, its JSON reading and writing, and the table of document
 * kinds with the variables and columns each one offers. fromJson checks everything while filling a
 * local template, so a caller gets either a complete template or none. Bands are kept unique by
 * type and sorted by the enum's value, an order that both fromJson and ensureBand maintain.
 * ReportKinds is independent of the JSON part: its functions look a kind up in one constant table
 * and split its blank-separated word lists on demand.
 */
#include "ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace {

// Written by toJson and demanded by fromJson, so changing it makes every template already saved
// unreadable.
constexpr const char* kFormat = "QuTovu report";

struct BandName {
    ReportBand::Type type;
    const char* name;
    const char* caption;
};
// Serves three lookups: type to file name, file name to type, and type to caption. The middle
// column is stored in template files, so renaming an entry makes fromJson refuse existing files
// with "unknown band"; the captions are not written by toJson and can change freely.
const BandName kBandNames[] = {
    {ReportBand::Type::PageHeader, "pageHeader", "页头"},
    {ReportBand::Type::Title, "title", "报表标题"},
    {ReportBand::Type::ColumnHeader, "columnHeader", "栏目标题"},
    {ReportBand::Type::MasterData, "masterData", "主项数据 RMDBDataSet1"},
    {ReportBand::Type::DataFooter, "dataFooter", "主项脚"},
    {ReportBand::Type::DetailData, "detailData", "明细数据 RMDBDataSet2"},
    {ReportBand::Type::Summary, "summary", "报表合计"},
    {ReportBand::Type::PageFooter, "pageFooter", "页脚"},
};

const char* kindName(ReportObject::Kind k)
{
    switch (k) {
    case ReportObject::Kind::Text: return "text";
    case ReportObject::Kind::Picture: return "picture";
    case ReportObject::Kind::Line: return "line";
    case ReportObject::Kind::Rect: return "rect";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return "text";
}

// Gives nullopt for an unknown word instead of falling back to text, and fromJson then refuses the
// whole template. The words must match those of kindName.
std::optional<ReportObject::Kind> kindFromName(const QString& s)
{
    if (s == QLatin1String("text")) return ReportObject::Kind::Text;
    if (s == QLatin1String("picture")) return ReportObject::Kind::Picture;
    if (s == QLatin1String("line")) return ReportObject::Kind::Line;
    if (s == QLatin1String("rect")) return ReportObject::Kind::Rect;
    return std::nullopt;
}

const char* alignName(ReportObject::Align a)
{
    switch (a) {
    case ReportObject::Align::Left: return "left";
    case ReportObject::Align::Centre: return "center";
    case ReportObject::Align::Right: return "right";
    }
    return "left";
}

// Reads an optional number. A missing key returns true and leaves out at the default it already
// had; a value of another type or outside lo..hi returns false, also without touching out. With
// the page width's range 20..2000, a width of 10 fails, while no width at all keeps the default.
bool number(const QJsonObject& o, const char* key, double& out, double lo, double hi)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!(d >= lo && d <= hi)) return false;
    out = d;
    return true;
}

}  // namespace

QString ReportBand::dataset() const
{
    if (type == Type::MasterData) return QStringLiteral("RMDBDataSet1");
    if (type == Type::DetailData) return QStringLiteral("RMDBDataSet2");
    return QString();
}

ReportBand* ReportTemplate::band(ReportBand::Type t)
{
    for (ReportBand& b : bands)
        if (b.type == t) return &b;
    return nullptr;
}

const ReportBand* ReportTemplate::band(ReportBand::Type t) const
{
    for (const ReportBand& b : bands)
        if (b.type == t) return &b;
    return nullptr;
}

// Inserts a missing band before the first one with a larger type value, or at the end when there
// is none, which keeps the bands sorted without a new sort. The reference points into bands, so a
// later insertion can invalidate it.
ReportBand& ReportTemplate::ensureBand(ReportBand::Type t)
{
    if (ReportBand* b = band(t)) return *b;
    ReportBand nb;
    nb.type = t;
    auto at = std::find_if(bands.begin(), bands.end(), [t](const ReportBand& b) { return int(b.type) > int(t); });
    return *bands.insert(at, nb);
}

// Gives the first match in band order. fromJson does not check that object names are unique, so a
// later object with the same name is not reached.
ReportObject* ReportTemplate::findObject(const QString& name)
{
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name) return &o;
    return nullptr;
}

QString ReportTemplate::newObjectName(ReportObject::Kind kind) const
{
    const QString stem = kind == ReportObject::Kind::Text      ? QStringLiteral("Memo")
                         : kind == ReportObject::Kind::Picture ? QStringLiteral("Picture")
                         : kind == ReportObject::Kind::Line    ? QStringLiteral("Line")
                                                               : QStringLiteral("Shape");
    // Tries numbers from 1 upwards against the objects of all bands, so gaps are filled: with
    // Memo1 and Memo3 present the next text object becomes Memo2. The name is not reserved; two
    // calls without adding the object in between give the same name.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool used = false;
        for (const ReportBand& b : bands)
            for (const ReportObject& o : b.objects)
                if (o.name == name) used = true;
        if (!used) return name;
    }
}

QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormat));
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("kind"), kind);
    QJsonObject pg;
    pg.insert(QStringLiteral("width"), page.width);
    pg.insert(QStringLiteral("height"), page.height);
    pg.insert(QStringLiteral("left"), page.left);
    pg.insert(QStringLiteral("top"), page.top);
    pg.insert(QStringLiteral("right"), page.right);
    pg.insert(QStringLiteral("bottom"), page.bottom);
    root.insert(QStringLiteral("page"), pg);
    QJsonArray vars;
    for (const ReportVariableDecl& v : variables) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), v.name);
        o.insert(QStringLiteral("default"), v.defaultText);
        vars.append(o);
    }
    root.insert(QStringLiteral("variables"), vars);
    QJsonArray bandArr;
    for (const ReportBand& b : bands) {
        QJsonObject bo;
        bo.insert(QStringLiteral("type"), bandTypeName(b.type));
        bo.insert(QStringLiteral("height"), b.height);
        QJsonArray objs;
        for (const ReportObject& ob : b.objects) {
            QJsonObject o;
            o.insert(QStringLiteral("kind"), QLatin1String(kindName(ob.kind)));
            o.insert(QStringLiteral("name"), ob.name);
            o.insert(QStringLiteral("x"), ob.x);
            o.insert(QStringLiteral("y"), ob.y);
            o.insert(QStringLiteral("w"), ob.w);
            o.insert(QStringLiteral("h"), ob.h);
            // Lines and rectangles have no text in the file, so anything set there is lost on
            // saving. The font size, bold, align and frame entries below are likewise written for
            // text objects only, and on reading the other kinds keep the default size and get left
            // alignment with bold and frame off.
            if (ob.kind == ReportObject::Kind::Text || ob.kind == ReportObject::Kind::Picture)
                o.insert(QStringLiteral("text"), ob.text);
            if (ob.kind == ReportObject::Kind::Text) {
                o.insert(QStringLiteral("size"), ob.fontSize);
                o.insert(QStringLiteral("bold"), ob.bold);
                o.insert(QStringLiteral("align"), QLatin1String(alignName(ob.align)));
                o.insert(QStringLiteral("frame"), ob.frame);
            }
            o.insert(QStringLiteral("lineWidth"), ob.lineWidth);
            objs.append(o);
        }
        bo.insert(QStringLiteral("objects"), objs);
        bandArr.append(bo);
    }
    root.insert(QStringLiteral("bands"), bandArr);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checks run from the outside in, and the first failure ends the parse with its reason in error,
// if the caller passed one. On success error is left as it was.
std::optional<ReportTemplate> ReportTemplate::fromJson(const QByteArray& json, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<ReportTemplate> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) return fail(pe.errorString());
    if (!doc.isObject()) return fail(QStringLiteral("not an object"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return fail(QStringLiteral("not a report template"));
    // A missing or non-numeric version reads as 0 and is refused, as is one above kVersion, whose
    // contents this code could not interpret.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1 || version > kVersion) return fail(QStringLiteral("version %1 not known").arg(version));

    ReportTemplate t;
    t.kind = root.value(QStringLiteral("kind")).toString();
    // A missing page becomes an empty object, so each number call below succeeds and the default
    // page stays.
    const QJsonObject pg = root.value(QStringLiteral("page")).toObject();
    if (!number(pg, "width", t.page.width, 20, 2000) || !number(pg, "height", t.page.height, 20, 5000) ||
        !number(pg, "left", t.page.left, 0, 500) || !number(pg, "top", t.page.top, 0, 500) ||
        !number(pg, "right", t.page.right, 0, 500) || !number(pg, "bottom", t.page.bottom, 0, 500))
        return fail(QStringLiteral("bad page"));
    // The ranges above test each value alone and cannot catch margins that together use up the
    // page. A width of 210 with left and right at 105 each gives 210 >= 210 and is refused, so
    // some printable area remains.
    if (t.page.left + t.page.right >= t.page.width || t.page.top + t.page.bottom >= t.page.height)
        return fail(QStringLiteral("margins leave no room"));
    // The list may be absent, which gives no variables, but an entry without a name refuses the
    // template.
    for (const QJsonValue& v : root.value(QStringLiteral("variables")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) return fail(QStringLiteral("variable without a name"));
        t.variables.push_back({name, o.value(QStringLiteral("default")).toString()});
    }
    const QJsonValue bandsValue = root.value(QStringLiteral("bands"));
    if (!bandsValue.isArray()) return fail(QStringLiteral("no bands"));
    for (const QJsonValue& bv : bandsValue.toArray()) {
        const QJsonObject bo = bv.toObject();
        const auto type = bandTypeFromName(bo.value(QStringLiteral("type")).toString());
        if (!type) return fail(QStringLiteral("unknown band"));
        // band() returns the first match, so a second band of the same type could never be reached
        // through it.
        if (t.band(*type)) return fail(QStringLiteral("band twice"));
        ReportBand b;
        b.type = *type;
        // The limit is the printable height, which is why the page has to be read and checked
        // before the bands. A page 297 high with top and bottom margins of 10 allows a band of up
        // to 277.
        if (!number(bo, "height", b.height, 0, t.page.height - t.page.top - t.page.bottom))
            return fail(QStringLiteral("bad band height"));
        for (const QJsonValue& ov : bo.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject o = ov.toObject();
            const auto kind = kindFromName(o.value(QStringLiteral("kind")).toString());
            if (!kind) return fail(QStringLiteral("unknown object"));
            ReportObject ob;
            ob.kind = *kind;
            ob.name = o.value(QStringLiteral("name")).toString();
            // Positions may be negative, so an object can start left of or above its band's
            // origin, but sizes may not.
            if (!number(o, "x", ob.x, -1000, 5000) || !number(o, "y", ob.y, -1000, 5000) ||
                !number(o, "w", ob.w, 0, 5000) || !number(o, "h", ob.h, 0, 5000) ||
                !number(o, "size", ob.fontSize, 1, 200) || !number(o, "lineWidth", ob.lineWidth, 0, 20))
                return fail(QStringLiteral("bad object"));
            ob.text = o.value(QStringLiteral("text")).toString();
            ob.bold = o.value(QStringLiteral("bold")).toBool(false);
            ob.frame = o.value(QStringLiteral("frame")).toBool(false);
            const QString al = o.value(QStringLiteral("align")).toString();
            // An unknown or missing alignment quietly becomes left, unlike an unknown object kind,
            // which refuses the template.
            ob.align = al == QLatin1String("center")  ? ReportObject::Align::Centre
                       : al == QLatin1String("right") ? ReportObject::Align::Right
                                                      : ReportObject::Align::Left;
            b.objects.push_back(ob);
        }
        t.bands.push_back(std::move(b));
    }
    // The file may list its bands in any order; sorting by the enum's value sets up the order that
    // ensureBand relies on to find its insertion point.
    std::stable_sort(t.bands.begin(), t.bands.end(),
                     [](const ReportBand& a, const ReportBand& b) { return int(a.type) < int(b.type); });
    return t;
}

QString ReportTemplate::bandTypeName(ReportBand::Type t)
{
    for (const BandName& b : kBandNames)
        if (b.type == t) return QString::fromLatin1(b.name);
    return QString();
}

// The comparison is case-sensitive, so "pageheader" is not accepted for "pageHeader".
std::optional<ReportBand::Type> ReportTemplate::bandTypeFromName(const QString& s)
{
    for (const BandName& b : kBandNames)
        if (s == QLatin1String(b.name)) return b.type;
    return std::nullopt;
}

// Captions hold Chinese text and need UTF-8 decoding, whereas the file names in bandTypeName are
// plain ASCII.
QString ReportTemplate::bandCaption(ReportBand::Type t)
{
    for (const BandName& b : kBandNames)
        if (b.type == t) return QString::fromUtf8(b.caption);
    return QString();
}

// ---------------------------------------------------------------------------

namespace ReportKinds {

namespace {

// One row per document kind. The company flag makes variables() append the kCompany names;
// columns1 and columns2 list the fields of the first and second dataset, and an empty string means
// that dataset offers none.
struct KindDef {
    const char* kind;
    const char* caption;
    bool company;
    const char* variables;  // separated by blanks
    const char* columns1;
    const char* columns2;
};

constexpr const char* kCompany = "单位名称 单位地址 邮政编码 单位联系电话 传真号码 网址";
constexpr const char* kGoods = "P_ID P_Name dj sl zje P_Unit P_tm T_P_Unit T_P_Tm P_Type P_Brand ch ys pz bz";
// The kGoods list with dzl added after sl; a column wanted in both has to be added to both.
constexpr const char* kSaleGoods = "P_ID P_Name dj sl dzl zje P_Unit P_tm T_P_Unit T_P_Tm P_Type P_Brand ch ys pz bz";

// The row order is the order all() returns. Kinds are written in lower case because they become
// file and resource names, and a new row also needs its resource, or defaultTemplate throws for
// it. Where a list runs over several literals, each piece ends in a blank; without it the last
// word of one and the first of the next would join into one name.
const KindDef kKinds[] = {
    {"rkd", "入库单", true,
     "供货商 联系人 联系电话 联系地址 日期 单号 收货仓库 经办人 发票号 应付金额 实付金额 优惠金额 欠款金额 供货商欠款 "
     "预付款扣除 备注 结算方式 操作员",
     kGoods, ""},
    {"thd", "采购退货单", true,
     "供货商 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 发票号 应收金额 实收金额 优惠金额 欠款金额 供货商欠款 "
     "备注 结算方式 操作员",
     kGoods, ""},
    {"xsd", "销售单", true,
     "客户 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 发票号 应收金额 实收金额 优惠金额 欠款金额 客户欠款 "
     "预付款扣除 备注 结算方式 操作员",
     kSaleGoods, ""},
    {"xsthd", "销售退货单", true,
     "客户 联系人 联系电话 日期 单号 收货仓库 经办人 发票号 应付金额 实付金额 优惠金额 欠款金额 客户欠款 备注 结算方式 "
     "操作员",
     kSaleGoods, ""},
    {"xshhd", "销售换货单", true,
     "客户 联系人 联系电话 联系地址 日期 单号 退回仓库 换出仓库 经办人 退回总额 换出总额 应收金额 实收金额 优惠金额 "
     "欠款金额 预付款扣除 客户欠款 备注 结算方式 操作员",
     "P_ID P_Name ys ch T_P_Unit dj sl dzl zje bz", "P_ID P_Name ys ch T_P_Unit dj sl dzl zje bz"},
    {"xsdd", "销售订单", true,
     "客户 联系人 联系电话 联系地址 日期 单号 出货仓库 经办人 订货金额 预付订金 客户欠款 备注 结算方式 操作员",
     "P_ID P_Name P_Unit dj sl dzl zje ch ys pz bz", ""},
    {"cgdd", "采购订单", true,
     "供货商 联系人 联系电话 联系地址 日期 单号 收货仓库 经办人 订货金额 预付订金 供货商欠款 备注 结算方式 操作员",
     "P_ID P_Name P_Unit dj sl zje ch ys pz bz", ""},
    {"dbd", "调拔单", true, "日期 单号 收货仓库 发货仓库 经办人 备注 操作员", kGoods, ""},
    {"bsd", "报损单", true, "日期 单号 报损仓库 经办人 备注 操作员",
     "P_ID P_Name dj sl zje P_Unit P_tm T_P_Unit T_P_Tm P_Type P_Brand ch ys pz bz id ztsm Date_Time W_Name "
     "Personnel_Name u_name",
     ""},
    {"byd", "报溢单", true, "日期 单号 报溢仓库 经办人 备注 操作员",
     "P_ID P_Name dj sl zje P_Unit P_tm T_P_Unit T_P_Tm P_Type P_Brand ch ys pz bz id ztsm Date_Time W_Name "
     "Personnel_Name u_name",
     ""},
    {"wxd", "维修单", true,
     "客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 交车日期 经办人 其它费用 费用大写 费用小写 实收大写 实收小写 "
     "优惠金额 欠款金额 结算方式 备注 操作员",
     "P_ID P_Name dj sl zje P_Unit P_tm bz", "Auto_ID P_ID R_Name dj sl ze bz Personnel_Name"},
    {"gjd", "估价单", true,
     "客户 联系人 联系电话 日期 单号 车牌号码 品牌车型 故障问题 经办人 其它费用 费用大写 费用小写 备注",
     "Auto_ID P_ID P_Name P_Unit dj sl zje bz Replace_ZT", "Auto_ID P_ID R_Name dj sl ze bz"},
    {"skd", "收款单", false, "单号 日期 收款单位 附加内容 金额大写 金额小写 付款单位 经办人 结算方式 操作员 收款日期", "",
     ""},
    {"fkd", "付款单", false, "单号 日期 付款单位 附加内容 金额大写 金额小写 收款单位 经办人 结算方式 操作员", "", ""},
    {"khjh", "客户借货单", true, "客户 联系人 联系电话 联系地址 日期 单号 仓库名称 经办人 备注 操作员",
     "P_id p_name ys ch P_Unit sl bz PZ gn id", ""},
};

// Ignores case, so "XSD" finds "xsd". The pointer refers to the constant table and stays valid for
// the whole run; null means the kind is unknown, which the callers below turn into an empty result
// or false.
const KindDef* find(const QString& kind)
{
    for (const KindDef& k : kKinds)
        if (kind.compare(QLatin1String(k.kind), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

QStringList words(const char* s)
{
    // Skipping empty parts makes an empty string give an empty list rather than a list with one
    // empty name.
    return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

const QStringList& all()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const QStringList kinds = [] {
        QStringList l;
        for (const KindDef& k : kKinds) l << QString::fromLatin1(k.kind);
        return l;
    }();
    return kinds;
}

bool isKind(const QString& kind) { return find(kind) != nullptr; }

QString caption(const QString& kind)
{
    const KindDef* k = find(kind);
    return k ? QString::fromUtf8(k->caption) : QString();
}

// The kind's own names come first, followed by the company names when the flag is set. For "dbd"
// that is 7 + 6 = 13 names; "skd" has no company block and gives just its own 11.
QStringList variables(const QString& kind)
{
    const KindDef* k = find(kind);
    if (!k) return {};
    QStringList l = words(k->variables);
    if (k->company) l += words(kCompany);
    return l;
}

QStringList columns(const QString& kind, int dataset)
{
    const KindDef* k = find(kind);
    if (!k) return {};
    // Only 2 selects the second dataset; any other number gives the first. columns("wxd", 2) gives
    // the eight names from Auto_ID to Personnel_Name, while columns("rkd", 2) is empty.
    return words(dataset == 2 ? k->columns2 : k->columns1);
}

bool hasCompanyBlock(const QString& kind)
{
    const KindDef* k = find(kind);
    // The null test comes first, so an unknown kind gives false.
    return k && k->company;
}

}  // namespace ReportKinds
