/*
 * Gives each right a fixed position in its group's string and answers whether an operator holds
 * it. The group tables list the rights in position order, fromChecks() turns ticks into such a
 * string, and allows() reads one character back. A check uses one of two sources: held() and
 * require() take the strings in the session's Popedom, while operatorRefusal() reads a named
 * operator's column from Users. Both end in allows(), so short or empty strings are treated alike
 * on either path.
 */
#include "Rights.h"

#include "Session.h"
#include "db/DbConnection.h"

namespace Rights {

namespace {

QStringList split(const char* list) { return QString::fromUtf8(list).split(QLatin1Char('|')); }

}  // namespace

// The place of a name in its list is the position stored in the database. Moving or inserting a
// name would hand existing operators different rights, so a new right belongs at the end. The
// order of the groups must match the Group values and the columns array in operatorRefusal().
const std::vector<GroupDef>& backOffice()
{
    static const std::vector<GroupDef> groups = {
        {QStringLiteral("系统设置"), QStringLiteral("U_Setup"),
         split("查看商品信息|添加商品|修改商品|删除商品|批量调价|导出、打印商品信息|供货商设置|客户设置|仓库设置|员工设置|"
               "操作员设置|数据库备份|数据库恢复|报表设置|设置本单位信息|查看日志|删除日志|参数设置|系统初始化|期初建帐|付款方式设置")},
        {QStringLiteral("商品进货"), QStringLiteral("U_Purchase"),
         split("添加进货单|进货时修改进货价|添加退货单|退货时修改退货价|进退货查询|查询付款分析|添加付款单|"
               "保存进货单(无该权限时只能临时保存进货单)|选择临时进货单|保存退货单(无该权限时只能临时保存退货单)|选择临时退货单|"
               "添加采购订单|修改、删除采购订单|进货时导入订单|查询采购订单|反结账|删除单据|采购汇总表|供货商商品销售查询|"
               "供货商事件跟踪|商品进价分析|商品进货月分析|供货商价保|供货商串号库存情况|供货商串号销售情况")},
        {QStringLiteral("商品销售"), QStringLiteral("U_Sale"),
         split("添加销售单|销售时修改销售价|添加销售退货单|退货时修改退货价|销售查询|查询收款分析|添加收款单|员工提成统计|"
               "保存销售单(无该权限时只能临时保存销售单)|选择临时销售单|保存销售退货单(无该权限时只能临时保存退货单)|选择临时退货单|"
               "销售换货|销售换货时修改单价|添加销售订单|修改、删除销售订单|销售时导入订单|查询销售订单|反结账|促销方案|删除单据|"
               "销售汇总报表|商品销售跟踪分析|客户销售跟踪分析|客户消费能力排行|滞销商品查询|员工销售能力和提成|客户事件跟踪|"
               "销售日报|销售月报|商品销售月分析|维修管理|借货管理|串号变动查询|借货查询中显示金额")},
        {QStringLiteral("库存管理"), QStringLiteral("U_Kc"),
         split("添加库存调拔|添加商品报损|添加商品报溢|录入库存盘点|盘点时修正库存|库存调拨查询|报损报溢查询|库存报警|拆分商品|"
               "捆绑商品|库存综合查询|串号库存情况|库存分布情况|进销存变动情况|库存综合查询显示成本|串号变更|库存查询中修改颜色配置")},
        {QStringLiteral("钱流管理"), QStringLiteral("U_Money"),
         split("费用支出操作|其它收入操作|现金银行操作|经营情况表查询|修改费用支出|删除费用支出|修改其它收入|删除其它收入|"
               "修改出入款|删除出入款")},
        {QStringLiteral("其它操作"), QStringLiteral("U_Other"),
         split("经营历程查询|红冲单据|库存状况查询|导出、打印库存信息|调整商品均价|营业报表查询|导出、打印营业报表|销售排行查询|"
               "设置表格显示列|会员交费统计|会员消费统计|商品调价|账套管理")},
        {QStringLiteral("会员管理"), QStringLiteral("U_Member"),
         split("会员类型设置|会员积分方案|增加会员|修改会员|删除会员|导入导出打印会员|会员储值管理|会员积分管理|会员换卡|"
               "会员销售跟踪分析|会员消费统计")},
    };
    return groups;
}

// U_POS and the mobile groups have no Popedom slot, so held(), require() and operatorRefusal() do
// not reach them; their strings have to go to allows() directly.
const GroupDef& frontEnd()
{
    static const GroupDef g = {QStringLiteral("操作权限"), QStringLiteral("U_POS"),
                               split("修改单价|修改折扣率|改变销售方式|选择仓库|小票设置|结帐时输入优惠金额|补打小票|查看当班销售|操作员交班")};
    return g;
}

const std::vector<GroupDef>& mobile()
{
    static const std::vector<GroupDef> groups = {
        {QStringLiteral("销售管理"), QStringLiteral("Mobile_Xsgl"),
         split("销售订单|销售订单查询|批发销售|销售退货|零售销售|销售查询|会员充值|客户账务|销售汇总报表|销售日报|销售月报")},
        {QStringLiteral("进货管理"), QStringLiteral("Mobile_Jhgl"),
         split("采购订单|订单查询|采购进货|采购退货|进退货查询|供货商账务|采购汇总表")},
        {QStringLiteral("库存管理"), QStringLiteral("Mobile_Kcgl"),
         split("库存报损|库存报溢|库存调拨|库存盘点|报损报溢查询|库存调拨查询|库存报警|库存查询|库存查询时显示成本价")},
        {QStringLiteral("基本信息"), QStringLiteral("Mobile_Jbxx"),
         split("商品信息|添加商品|修改商品|删除商品|客户信息|添加客户|修改客户|删除客户|供货商信息|员工信息|会员类型设置|会员信息|"
               "添加会员|修改会员|删除会员|打印设置")},
    };
    return groups;
}

bool allows(const QString& rights, int pos)
{
    if (pos < 1 || pos > rights.size()) return false;
    // Any character but '0' grants. With "101", positions 1 and 3 are allowed, 2 is denied by its
    // '0' and 4 by the end of the string.
    return rights[pos - 1] != QLatin1Char('0');
}

QString fromChecks(const std::vector<bool>& checks)
{
    QString s;
    s.reserve(qsizetype(checks.size()));
    for (bool c : checks) s += c ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QStringList allRights()
{
    QStringList out;
    // 65 is more than the longest group needs (U_Sale has 35 rights). A right placed beyond
    // position 65 would be denied even with these strings.
    for (int i = 0; i < 7; ++i) out << QString(65, QLatin1Char('1'));
    return out;
}

bool held(int group, int pos)
{
    // The group range is tested first because it also guards the array index: for group 0 or 8
    // Popedom is not read.
    return group >= 1 && group <= 7 && allows(session().Popedom[size_t(group)], pos);
}

void require(int group, int pos)
{
    if (!held(group, pos)) throw DbError(deniedText());
}

QString deniedText() { return QStringLiteral("您没有权限操作该功能！"); }

QString operatorRefusal(DbConnection& db, const QString& operatorName, int group, int pos)
{
    if (operatorName == QLatin1String("admin")) return {};
    if (group < 1 || group > 7) return deniedText();
    // A column name cannot be a bound parameter, so it is picked from this fixed list by the
    // checked group number: group 3 gives index 2, U_Sale.
    static const char* columns[] = {"U_Setup", "U_Purchase", "U_Sale", "U_Kc", "U_Money", "U_Other", "U_Member"};
    const Value rights = db.scalar(QStringLiteral("select ") + QLatin1String(columns[group - 1])
                                       + QStringLiteral(" from Users where U_Name = :v0"),
                                   {operatorName});
    return allows(rights.toString(), pos) ? QString() : deniedText();
}

}  // namespace Rights
