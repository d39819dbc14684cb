/*
 * Fills the screen registry with a constant table of commands and then has the program's areas
 * register their screens. A row ties a command id to a screen name, a way of opening, a right and,
 * where it has one, the hub control under which a recent operation is recorded. Menus, hub buttons
 * and shortcuts elsewhere name a command by its id and leave the rest to the registry. Commands
 * and screens are joined by name alone, so the texts here must match those used at registration
 * and at the call.
 */
#include "MainCommands.h"

#include "kit/ui/ScreenRegistry.h"
#include "analyses/ui/AnalysisScreens.h"
#include "goods/ui/GoodsScreens.h"
#include "customers/ui/CustomerScreens.h"
#include "customers/ui/LendingScreens.h"
#include "customers/ui/PromotionScreens.h"
#include "members/ui/MemberScreens.h"
#include "members/ui/PointsScreens.h"
#include "inventory/ui/StockSheets.h"
#include "money/ui/MoneyScreens.h"
#include "purchasing/ui/PurchaseAnalysisScreens.h"
#include "purchasing/ui/PurchaseQueryScreen.h"
#include "sales/ui/SalesScreens.h"
#include "purchasing/ui/PurchasingScreens.h"
#include "repairs/ui/RepairScreens.h"
#include "goods/ui/PriceSheetDialog.h"
#include "members/ui/RemindScreens.h"
#include "sales/ui/ExchangeSheet.h"
#include "sales/ui/SalesRankingScreen.h"
#include "settings/ui/ParameterScreen.h"
#include "session/Rights.h"

namespace {

using namespace Rights;

// One row of the table, held as plain C strings so that the whole table is constant data;
// registerMainCommands turns the texts into QString. A row without a recent operation has "" in
// the last three fields, not null.
struct Def {
    // The key by which the main window's menu and buttons run the command. Renaming one here
    // without its users leaves a menu item or button that names no command.
    const char* id;
    const char* caption;
    // Several commands may share a screen: F_Member is opened by Member.Button1 and by
    // Setup.AdvShapeButton2, and F_spxsfx by menu.spxsfx and menu.spxsfx2.
    const char* screen;
    // The way of opening belongs to the command and not to the screen. F_SK, for example, opens as
    // a tab from Sale.AdvShapeButton4 but as a modal window from WX.AdvPanel4.
    OpenAs openAs;
    // The right behind the command: a group constant from Rights and a position in that group. The
    // group need not match the hub; the commands of the repair hub use Kc, and menu.jylc uses
    // Other. Rows with 0, 0 name no group.
    int group, pos;
    const char* hub;  // recent operation: hub key, control, caption
    // Object name of the control within the hub. Together with the hub key it leads a recorded
    // operation back to its command, so it must equal the name the control really has.
    const char* sender;
    // Caption recorded for the recent operation. It is separate from the command's caption and may
    // differ from it: Member.Button1 is captioned 会员基本信息 but recorded as 会员设置.
    const char* recent;
};

// One-letter names keep the table's rows on one line. They stand for the four ways of opening and
// are used in the fourth column.
constexpr OpenAs T = OpenAs::Tab;
constexpr OpenAs C = OpenAs::TabCentred;
constexpr OpenAs F = OpenAs::TabFilling;
constexpr OpenAs M = OpenAs::Modal;

// clang-format off
const Def kCommands[] = {
    // Purchase hub
    {"Purchase.AdvShapeButton1", "采购进货", "F_P_Purchase", C, Purchase, 1, "Purchase", "AdvShapeButton1", "采购进货"},
    {"Purchase.AdvShapeButton2", "采购退货", "F_P_TH", C, Purchase, 3, "Purchase", "AdvShapeButton2", "采购退货"},
    {"Purchase.AdvShapeButton3", "进退货查询", "F_P_RKTH", T, Purchase, 5, "Purchase", "AdvShapeButton3", "进退货查询"},
    {"Purchase.AdvShapeButton4", "付款分析", "F_FK", T, Purchase, 6, "Purchase", "AdvShapeButton4", "付款分析"},
    {"Purchase.AdvShapeButton9", "采购订单", "F_p_DD", C, 0, 0, "Purchase", "AdvShapeButton9", "采购订单"},
    {"Purchase.Label9", "供货商价保", "F_Ghsjb", C, Purchase, 23, "", "", ""},
    {"Purchase.Label10", "供货商串号库存情况", "F_ghschkc", T, Purchase, 24, "", "", ""},
    {"Purchase.Label11", "供货商串号销售情况", "F_ghschxsqk", T, Purchase, 25, "", "", ""},
    // Purchase menu, own commands
    {"menu.P_cghz", "采购汇总报表", "F_P_cghz", T, Purchase, 18, "", "", ""},
    {"menu.p_ghsspxs", "供货商商品销售查询", "F_p_ghsspxs", T, Purchase, 19, "", "", ""},
    {"menu.p_ghssjgz", "供货商事件跟踪", "F_p_ghssjgz", T, Purchase, 20, "", "", ""},
    {"menu.p_jjfx", "商品进价分析", "F_p_jjfx", T, Purchase, 21, "", "", ""},
    {"menu.p_jhyfx", "商品进货月分析", "F_p_jhyfx", T, Purchase, 22, "", "", ""},
    {"menu.fjzjl", "反结账记录", "F_fjzjl", T, 0, 0, "", "", ""},
    // Sales hub
    {"Sale.AdvShapeButton1", "商品销售", "F_S_XS", C, Sale, 1, "Sale", "AdvShapeButton1", "商品销售"},
    {"Sale.AdvShapeButton2", "销售退货", "F_S_XSTH", C, Sale, 3, "Sale", "AdvShapeButton2", "销售退货"},
    {"Sale.AdvShapeButton3", "销售查询", "F_S_XS_TH", T, Sale, 5, "Sale", "AdvShapeButton3", "销售查询"},
    {"Sale.AdvShapeButton4", "收款分析", "F_SK", T, Sale, 6, "Sale", "AdvShapeButton4", "收款分析"},
    {"Sale.AdvShapeButton5", "销售换货", "F_S_HH", C, Sale, 13, "Sale", "AdvShapeButton5", "销售换货"},
    {"Sale.AdvShapeButton11", "销售订单", "F_S_DD", C, 0, 0, "Sale", "AdvShapeButton11", "销售订单"},
    {"Sale.AdvShapeButton7", "促销方案", "F_cxfa", T, Sale, 20, "", "", ""},
    // Sales menu, own commands
    {"menu.fcwx", "维修管理", "F_fcwx", M, Sale, 32, "", "", ""},
    {"menu.khjh", "借货管理", "F_khjh", C, Sale, 33, "", "", ""},
    {"menu.s_xshz", "销售汇总报表", "F_s_xshz", T, Sale, 22, "", "", ""},
    {"menu.spxsfx", "商品销售跟踪分析", "F_spxsfx", F, Sale, 23, "", "", ""},
    {"menu.s_khxsfx", "客户销售跟踪分析", "F_s_khxsfx", T, Sale, 24, "", "", ""},
    {"menu.s_khxfnl", "客户消费能力排行", "F_s_khxfnl", T, Sale, 25, "", "", ""},
    {"menu.s_zxsptj", "滞销商品查询", "F_s_zxsptj", T, Sale, 26, "", "", ""},
    {"menu.s_ygxsfx", "员工销售能力和提成", "F_s_ygxsfx", T, Sale, 27, "", "", ""},
    {"menu.s_khsjgz", "客户事件跟踪", "F_s_khsjgz", T, Sale, 28, "", "", ""},
    {"menu.s_xsrb", "销售日报", "F_s_xsrb", T, Sale, 29, "", "", ""},
    {"menu.s_xsyb", "销售月报", "F_s_xsyb", T, Sale, 30, "", "", ""},
    {"menu.s_xsyfx", "商品销售月分析", "F_s_xsyfx", T, Sale, 31, "", "", ""},
    {"menu.ygtctj", "员工提成统计", "F_ygtctj", T, Sale, 8, "", "", ""},
    {"menu.jylc", "经营历程", "Fzhcx", T, Other, 1, "Form1", "jylc", "经营历程"},
    {"menu.chcx", "串号变动查询", "F_chcx", T, Sale, 34, "", "", ""},
    {"menu.POS_xscx", "前台POS销售查询", "F_POS_xscx", T, 0, 0, "", "", ""},
    {"menu.S_XSPH", "销售排行", "F_S_XSPH", T, Other, 8, "Form1", "AdvShapeButton5", "销售排行"},
    // Stock hub
    {"KC.AdvShapeButton1", "库存调拨", "F_KC_Change", C, Kc, 1, "KC", "AdvShapeButton1", "库存调拔"},
    {"KC.AdvShapeButton2", "商品报损", "F_Bsd", C, Kc, 2, "KC", "AdvShapeButton2", "商品报损"},
    {"KC.AdvShapeButton3", "商品报溢", "F_Byd", C, Kc, 3, "KC", "AdvShapeButton3", "商品报溢"},
    {"KC.AdvShapeButton4", "库存盘点", "F_KcPd", T, Kc, 4, "KC", "AdvShapeButton4", "库存盘点"},
    {"KC.AdvShapeButton5", "拆分商品", "F_KC_Cf", C, Kc, 9, "KC", "AdvShapeButton5", "拆分商品"},
    {"KC.AdvShapeButton6", "捆绑商品", "F_KC_Kb", C, Kc, 10, "KC", "AdvShapeButton6", "捆绑商品"},
    {"KC.AdvShapeButton8", "库存调拨查询", "F_KC_ChangeCX", T, Kc, 6, "KC", "AdvShapeButton8", "调拔查询"},
    {"KC.AdvShapeButton9", "报损报溢查询", "F_BsByCX", T, Kc, 7, "KC", "AdvShapeButton9", "报损报溢查询"},
    {"KC.AdvShapeButton10", "库存报警", "F_KC_BJ", T, Kc, 8, "KC", "AdvShapeButton10", "库存报警"},
    {"KC.Label4", "串号变更", "F_chbg", T, Kc, 16, "", "", ""},
    // Stock menu, own commands
    {"menu.kc_chkcqk", "串号库存情况", "F_kc_chkcqk", F, Kc, 12, "", "", ""},
    {"menu.kc_kcfbqk", "库存分布情况", "F_kc_kcfbqk", T, Kc, 13, "", "", ""},
    {"menu.kc_jxcbdqk", "进销存变动情况", "F_kc_jxcbdqk", T, Kc, 14, "", "", ""},
    {"menu.spxsfx2", "商品销售分析", "F_spxsfx", F, Sale, 23, "", "", ""},
    // Members hub (the menu "会员管理" runs the same commands)
    {"Member.Button1", "会员基本信息", "F_Member", T, 0, 0, "Setup", "AdvShapeButton2", "会员设置"},
    {"Member.Button2", "会员类型设置", "F_member_hylx", T, Member, 1, "", "", ""},
    {"Member.Button5", "会员积分方案", "F_member_jffa", T, Member, 2, "", "", ""},
    {"Member.Button6", "会员IC卡设置", "F_ic", M, 0, 0, "", "", ""},
    {"Member.Button3", "会员储值管理", "F_member_hycz", T, Member, 7, "", "", ""},
    {"Member.Button4", "会员积分管理", "F_member_hyjf", T, Member, 8, "", "", ""},
    {"Member.Label9", "会员销售跟踪分析", "F_hygztj", T, Member, 10, "", "", ""},
    {"Member.Label8", "会员消费统计", "F_MemberXF", T, Member, 11, "", "", ""},
    // Money hub
    {"Money1.AdvShapeButton1", "费用支出", "F_Money_Out", M, MoneyFlow, 1, "Money1", "AdvShapeButton1", "费用支出"},
    {"Money1.AdvShapeButton2", "其它收入", "F_Money_In", M, MoneyFlow, 2, "Money1", "AdvShapeButton2", "其它收入"},
    {"Money1.AdvShapeButton3", "现金银行", "F_Money_Yh", M, MoneyFlow, 3, "Money1", "AdvShapeButton3", "现金银行"},
    {"Money1.AdvShapeButton4", "经营情况表", "F_Money_Jyqk", M, MoneyFlow, 4, "Money1", "AdvShapeButton4", "经营情况表"},
    // Setup frame
    {"Setup.AdvShapeButton1", "商品设置", "F_Part", F, Setup, 1, "Setup", "AdvShapeButton1", "商品设置"},
    {"Setup.AdvShapeButton2", "会员设置", "F_Member", T, Setup, 7, "Setup", "AdvShapeButton2", "会员设置"},
    {"Setup.AdvShapeButton3", "供货商设置", "F_Set_Provide", T, Setup, 7, "Setup", "AdvShapeButton3", "供货商设置"},
    {"Setup.AdvShapeButton4", "客户设置", "F_Set_Customer", T, Setup, 8, "Setup", "AdvShapeButton4", "客户设置"},
    {"Setup.AdvShapeButton5", "仓库设置", "F_Set_WareHouse", M, Setup, 9, "Setup", "AdvShapeButton5", "仓库设置"},
    {"Setup.AdvShapeButton6", "员工设置", "F_Set_Personnel", T, Setup, 10, "Setup", "AdvShapeButton6", "员工设置"},
    {"Setup.AdvShapeButton7", "操作员设置", "F_Set_Use", M, Setup, 11, "Setup", "AdvShapeButton7", "操作员设置"},
    {"Setup.AdvShapeButton8", "其它设置", "F_Set_Other", M, 0, 0, "Setup", "AdvShapeButton8", "其它设置"},
    {"Setup.AdvShapeButton11", "条码打印", "F_cxfa", T, Sale, 20, "", "", ""},
    // Setup menu and the settings hub, own commands
    {"menu.Chain", "分店设置", "F_Chain", M, 0, 0, "", "", ""},
    {"menu.Set_Settlement", "付款方式设置", "F_Set_Settlement", M, Setup, 21, "", "", ""},
    {"menu.PartBegin", "期初建账", "F_PartBegin", M, Setup, 20, "", "", ""},
    {"menu.Set_Parameter", "参数设置", "F_Set_Parameter", M, Setup, 18, "", "", ""},
    {"menu.Sptj", "商品调价", "F_Sptj", M, Other, 12, "", "", ""},
    {"menu.Ys_Set", "颜色设置", "F_Ys_Set", M, 0, 0, "", "", ""},
    {"menu.Bf", "数据备份", "F_Bf", M, Setup, 12, "", "", ""},
    {"menu.Restore", "数据恢复", "F_Restore", M, Setup, 13, "", "", ""},
    {"menu.Report", "报表设计", "F_Report", M, Setup, 14, "", "", ""},
    {"menu.ChangePassword", "修改密码", "F_ChangePassword", M, 0, 0, "", "", ""},
    {"menu.Company", "本单位信息", "F_Company", M, Setup, 15, "", "", ""},
    {"menu.Log", "查看日志", "F_Log", M, Setup, 16, "", "", ""},
    {"menu.Set_Initialization", "系统初始化", "F_Set_Initialization", M, Setup, 19, "", "", ""},
    {"menu.UpdateDB", "升级数据库", "F_SET_UpdateDB", M, 0, 0, "", "", ""},
    {"menu.Set_Account", "账套管理", "F_Set_Account", M, Other, 13, "", "", ""},
    {"menu.LinkData", "连接数据库", "F_LinkData", M, 0, 0, "", "", ""},
    {"menu.SMS", "短信群发", "F_SMS", M, 0, 0, "", "", ""},
    // Repair hub: every screen modal, rights in U_Kc
    {"WX.AdvPanel1", "估价单", "F_wx_Quotations", M, Kc, 1, "WX", "AdvPanel1", "估价单"},
    {"WX.AdvPanel2", "维修单", "F_wx_wxd", M, Kc, 2, "WX", "AdvPanel2", "维修单"},
    {"WX.AdvPanel3", "维修查询", "F_wx_cx", M, Kc, 5, "WX", "AdvPanel3", "维修单查询"},
    {"WX.AdvPanel4", "收款账务", "F_SK", M, Kc, 7, "", "", ""},
    {"WX.AdvSmoothLabel110", "估价单查询", "F_wx_QuotationsCX", M, Kc, 6, "WX", "AdvSmoothLabel110", "估价单查询"},
    // Top bar of the main window
    {"Form1.AdvShapeButton3", "库存状况", "F_KC_Stock", F, Kc, 11, "Form1", "AdvShapeButton3", "库存状况"},
    {"Form1.AdvShapeButton4", "营业报表", "F_yybb", T, Other, 6, "Form1", "AdvShapeButton4", "营业报表"},
    {"Form1.AdvShapeButton6", "提醒查询", "F_Remind", M, 0, 0, "Form1", "AdvShapeButton6", "提醒查询"},
    {"Form1.AdvShapeButton7", "当班营业数据", "F_jb", M, 0, 0, "", "", ""},
};
// clang-format on

}  // namespace

// Called from the main window's constructor before its buttons and menus are built. Nothing here
// remembers an earlier call: a second one adds the same ids, bindings and screens again, so it
// relies on the registry taking a repeat of the same entry.
void registerMainCommands()
{
    ScreenRegistry& r = screens();
    // The row Purchase.AdvShapeButton1, for example, becomes a command that opens F_P_Purchase as
    // a centred tab behind right 1 of the group Purchase, and the control AdvShapeButton1 of the
    // hub Purchase is bound to it. Purchase.Label9 has an empty hub key, so it becomes a command
    // without a binding. The pair Setup and AdvShapeButton2 stands in two rows, Member.Button1 and
    // later Setup.AdvShapeButton2, so it is bound twice; keep their order when moving rows.
    for (const Def& d : kCommands) {
        Command c;
        c.id = QString::fromUtf8(d.id);
        // The captions are Chinese literals in UTF-8, so they must be decoded with fromUtf8; a
        // Latin-1 conversion would garble them.
        c.caption = QString::fromUtf8(d.caption);
        c.screen = QString::fromUtf8(d.screen);
        c.openAs = d.openAs;
        // The right is only stored with the command here; nothing is checked during registration,
        // which runs before an operator has logged in.
        c.group = d.group;
        c.pos = d.pos;
        c.hubKey = QString::fromUtf8(d.hub);
        c.sender = QString::fromUtf8(d.sender);
        c.recentCaption = QString::fromUtf8(d.recent);
        // A command may be added before its screen is known. F_Set_Account and F_LinkData, for
        // instance, are registered by the main window after the login, because their screens need
        // its data module.
        r.addCommand(c);
        // A recorded recent operation finds its command again by its key.
        if (!c.hubKey.isEmpty()) r.bindControl(c.hubKey, c.sender, c.id);
    }
    // These calls supply the screens that the commands above refer to by name. A new screen needs
    // both: a row in the table to be reachable as a command, and a registration under exactly the
    // name in the row's screen column.
    registerGoodsScreens();
    registerPriceScreens();
    registerSalesScreens();
    registerReturnScreens();
    registerSalesQueryScreens();
    registerPurchasingScreens();
    registerExchangeScreens();
    registerRankingScreens();
    registerMoneyScreens();
    registerCustomerScreens();
    registerLendingScreens();
    registerPromotionScreens();
    registerMemberScreens();
    registerPointsScreens();
    registerSettingsScreens();
    registerInventoryScreens();
    registerPurchaseAnalysisScreens();
    registerAnalysisScreens();
    registerPurchaseQueryScreen();
    registerRepairScreens();
    registerSmsCentreScreens();
}
