// The account-set schema: the tables in their current form, the tables as
// they stood at data version 0, and the 49 numbered upgrade steps between
// the two.
//
// Column texts below write "V50" for "varchar(50) collate nocase" (names,
// codes and short texts compared as such); the stored schema holds the
// expanded form. Money, prices, quantities, rates and costs are MONEY
// (integers scaled by 10,000), so a money default of 1 is written 10000 and
// one of 100 is written 1000000.

#include "Schema.h"

#include "ProcedureObjects.h"

#include "core/AppPaths.h"
#include "core/Money.h"
#include "core/Pinyin.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace Schema {

namespace {

QString expand(const char* text)
{
    static const QRegularExpression width(QStringLiteral("\\bV(\\d+)\\b"));
    QString s = QString::fromUtf8(text);
    s.replace(width, QStringLiteral("varchar(\\1) collate nocase"));
    return s;
}

struct TableDef {
    const char* name;
    const char* columns;  // the inside of "create table name(...)"
};

// ---------------------------------------------------------------------------
// Tables that upgrade steps create. A step creates them in exactly this form;
// a new set creates them the same way (Part_Money has one later column and is
// listed with the current tables instead).

constexpr TableDef kCfKb{"CfKb",
    "id integer primary key autoincrement, P_ID_1 V100, P_ID_2 V100, sl MONEY, ZT INTEGER"};
constexpr TableDef kU_Ware{"U_Ware", "id integer primary key autoincrement, U_Name V100, w_name V100"};
constexpr TableDef kM_Integral{"M_Integral",
    "id integer primary key autoincrement, M_id V100, Date_Time V50, Integral MONEY, U_Name V50,"
    " Integral_bz V250"};
constexpr TableDef kSMS_SYS{"SMS_SYS",
    "SMS_Name V100, SMS_Pass V50, hysr bit, hysr_nr text, hyjf bit, hyjf_nr text, hyxf bit, hyxf_nr text,"
    " Net INTEGER, dhjf bit, dhjf_nr text, Auto_dl bit, khxf bit, khxf_nr text"};
// SMS_SYS since the password is kept protected (its longer form fits).
constexpr TableDef kSMS_SYS_Sealed{"SMS_SYS",
    "SMS_Name V100, SMS_Pass V300, hysr bit, hysr_nr text, hyjf bit, hyjf_nr text, hyxf bit, hyxf_nr text,"
    " Net INTEGER, dhjf bit, dhjf_nr text, Auto_dl bit, khxf bit, khxf_nr text"};
constexpr TableDef kSMS_Record{"SMS_Record",
    "id integer primary key autoincrement, Date_Time V50, Tel text, nr text, M_Name V100, zt V250,"
    " U_Name V100, sl INTEGER, bz text"};
constexpr TableDef kkhxsje{"khxsje",
    "C_id V50 not null, P_id V50 not null, je MONEY, dzl MONEY, constraint event3_key primary key (C_id, P_id)"};
constexpr TableDef kkhxsthje{"khxsthje",
    "C_id V50 not null, P_id V50 not null, je MONEY, dzl MONEY, constraint event1_key primary key (C_id, P_id)"};
constexpr TableDef kT_OpenTempSP{"T_OpenTempSP",
    "id V50, P_ID V50, T_P_Unit V50, T_P_Tm V50, SL MONEY, DJ MONEY, dzl MONEY, ZE MONEY, W_Name V50,"
    " WX_ZT INTEGER, Personnel_Name V50, Provide_id V50, Provide_Name V200, Date_Time V50, InvoiceNO V50,"
    " zt INTEGER, SaveZT INTEGER, bz V250, U_Name V50, Useful_Life V50,"
    " Auto_ID integer primary key autoincrement, Chain_ID V100, JhRQ V50, YFJE MONEY, Settlement V100,"
    " T_SL MONEY, dj_bz V250, Select_zt bit default 0, CH V50, YS V50, PZ V50"};
constexpr TableDef kPart_Money_21{"Part_Money",
    "id integer primary key autoincrement, P_ID V50, dzl MONEY default 10000, sptj bit default 0,"
    " tjje MONEY default 0, hytjje MONEY default 0, rq_zt INTEGER default 0, rq1 V50, rq2 V50, rq3 V50,"
    " dxzk bit default 0, Chain_ID V50"};
constexpr TableDef kPart_Money_mx{"Part_Money_mx",
    "id integer primary key autoincrement, bz V800, rq V50, u_name V50, p_id V50, Chain_ID V50"};
constexpr TableDef kFcWx{"FcWx",
    "id integer primary key autoincrement, DW_Name V200, Linkman V100, Tel V100, P_ID V100, Date_Time V50,"
    " WX_Date INTEGER, WX_BZ text, WX_ZT V50, U_Name V50, CH V50"};
constexpr TableDef kMember_dzl{"Member_dzl",
    "id integer primary key autoincrement, hylx V50, P_ID V50, dzl MONEY default 10000"};
constexpr TableDef kcxfa{"cxfa",
    "id V50 primary key, rq V50, P_ID V50, ksrq V50, jzrq V50, zt bit default 0, xssl MONEY default 0,"
    " zsfs V50, u_name V50, bz V300"};
constexpr TableDef kcxfamx{"cxfamx",
    "id integer primary key autoincrement, cxfa_id V50, P_ID V50, zssl MONEY default 0, bz V300"};
constexpr TableDef kMember_JF{"Member_JF",
    "jf_zt INTEGER, jf_je MONEY, jf_jf MONEY, jf_Double bit, jf_Double_zt INTEGER, rq1 V50, rq2 V50, rq3 V50,"
    " jf_Double_sr bit, jf_Double_sl INTEGER, jfxf MONEY, jf_tjsp bit"};
// The rows of stocktaking sheets, each with its own key (step 54 gave the
// older sets theirs).
constexpr TableDef kStockPD{"StockPD",
    "id integer primary key autoincrement, pd_id V50, Date_Time text, W_Name V50, P_ID V50, P_Name V200,"
    " P_Type V50, P_Unit V50, Part_SL MONEY, Part_CB MONEY, PD_SL MONEY, PDZT INTEGER, Personnel_Name V50,"
    " U_Name V50, T_P_Unit V50, T_P_Tm V50, Unit_Connec MONEY, P_Costing V50, PD_BZ text, PD_FW text,"
    " Chain_ID V100, P_A_Unit V50, Unit_Connec_BZ V50, P_Brand V100"};
constexpr TableDef kchbg{"chbg",
    "id integer primary key autoincrement, rq V50, P_ID V50, ch1 V50, ch2 V50, ys V50, pz V50, u_name V50,"
    " bz V200, dj_bz V200"};
constexpr TableDef khyczyh{"hyczyh",
    "id integer primary key autoincrement, mc V50, czje MONEY default 0, yhje MONEY default 0, bz V200"};
constexpr TableDef kghsjb{"ghsjb",
    "id integer primary key autoincrement, djid V50, rq V50, dw_id V50, dw_name V200, ygmc V50,"
    " yfje MONEY default 0, sfje MONEY default 0, zfzt INTEGER, fkfs V50, bz V200, u_name V50, p_id V50,"
    " ys V50, ch V50, dj MONEY default 0, dj1 MONEY default 0, spbz V200"};

// ---------------------------------------------------------------------------
// The current tables, columns in the order their writers list them.

const TableDef kCurrentTables[] = {
    // Documents and payments.
    {"PJ_CK",
     "id V50 primary key, Date_Time text, C_id V50, C_Name V200, W_Name V50, InvoiceNO V50, YS_je MONEY,"
     " SS_je MONEY, YH_je MONEY, Personnel_Name V50, bz text, dj_zt INTEGER, Settlement V100, SS MONEY, sm text,"
     " HK_Date_Time text, YH MONEY, FK_xj MONEY, FK_czk MONEY, FK_xyk MONEY, FK_djq MONEY, U_Name V50,"
     " XS_CB MONEY, Chain_ID V100, FK_ZT bit, TH_Zt INTEGER default 0, YFK_JE MONEY, dqje MONEY default 0,"
     " FK_JF MONEY default 0, XF_JF MONEY default 0, jf MONEY, CarNO V50, CType V100, JC_Date_Time text,"
     " Linkman V100, Tel V100, Other_je MONEY, pj_je MONEY, wx_je MONEY, T_SS_je MONEY, T_YH_je MONEY"},
    {"PJ_RK",
     "id V50 primary key, Date_Time text, Provide_id V50, Provide_Name V200, W_Name V50, InvoiceNO V50,"
     " YF_je MONEY, SF_je MONEY, YH_je MONEY, Personnel_Name V50, bz text, dj_zt INTEGER, Settlement V100,"
     " SF MONEY, Sm text, YH MONEY, U_Name V50, Chain_ID V100, FK_ZT bit, TH_Zt INTEGER default 0,"
     " YFK_JE MONEY, dqje MONEY default 0, T_SF_je MONEY, T_YH_je MONEY"},
    {"KhFk",
     "Fk_ID V50, Date_Time text, Fk_je MONEY, Settlement V100, FkTo_ID V50, zt INTEGER, C_id V50,"
     " C_Name V200, Yh_je MONEY, Personnel_Name V50"},
    {"GhsFk",
     "Fk_ID V50, Date_Time text, Fk_je MONEY, Settlement V100, FkTo_ID V50, zt INTEGER, Provide_id V50,"
     " Provide_Name V200, Yh_je MONEY, Personnel_Name V50"},
    {"Del_pj",
     "id V50, Date_Time text, dw_id V50, dw_Name V200, W_Name V50, InvoiceNO V50, yfk_je MONEY, pj_je MONEY,"
     " wx_je MONEY, Other_je MONEY, YS_je MONEY, SS_je MONEY, YH_je MONEY, Personnel_Name V50, bz text,"
     " dj_zt INTEGER, Settlement V100, SS MONEY, sm text, HK_Date_Time text, YH MONEY, CarNO V50, CType V100,"
     " JC_Date_Time text, Linkman V100, Tel V100, U_Name V50"},
    {"Del_StockChange",
     "id V50, Zt INTEGER, Ztsm V50, P_ID V50, Dj MONEY, Sl MONEY, Cb MONEY, Date_Time text, U_Name V50,"
     " W_Name V50, DW_Name V200, DW_ID V50, bz text, Settlement V100, Personnel_Name V50, KC_sl MONEY,"
     " InvoiceNO V50, wx_zt INTEGER, Personnel_Name_wx V50, tc MONEY, ze MONEY, dzl MONEY, CH V50, YS V50,"
     " PZ V50, T_P_Unit V50, T_P_Tm V50"},
    // Stock and movements.
    {"Stock",
     "id integer primary key autoincrement, W_Name V50, P_ID V50, Part_SL MONEY, Part_CB MONEY,"
     " Begin_SL MONEY, Part_Costing INTEGER"},
    {"StockChange",
     "Auto_ID integer primary key autoincrement, id V50, Zt INTEGER, Ztsm V50, P_ID V50, Dj MONEY, Sl MONEY,"
     " Cb MONEY, Date_Time text, U_Name V50, W_Name V50, DW_Name V200, DW_ID V50, bz text, Settlement V100,"
     " Personnel_Name V50, KC_sl MONEY, InvoiceNO V50, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, T_SL MONEY,"
     " Unit_SL MONEY, Chain_ID V100, tcje MONEY, dzl MONEY, ch V50, ys V50, pz V50, wx_zt INTEGER,"
     " Personnel_Name_wx V50, tc MONEY, ze MONEY, Compare_ZW V50"},
    {"CB_Change", "Date_Time text, P_ID V50, W_Name V50, Y_CB MONEY, H_CB MONEY, SL MONEY, U_Name V50"},
    {kStockPD.name, kStockPD.columns},
    {kkhxsje.name, kkhxsje.columns},
    {kkhxsthje.name, kkhxsthje.columns},
    {kCfKb.name, kCfKb.columns},
    {kchbg.name, kchbg.columns},
    {kghsjb.name, kghsjb.columns},
    {"Quotations",
     "Auto_ID integer primary key autoincrement, id V50, Date_Time text, C_ID V50, C_Name V200, C_Type V50,"
     " C_Linkman V100, C_Tel V100, CarNO V50, Fault text, Personnel_Name V50, P_ID V50, P_Name V200,"
     " P_Unit V50, sl MONEY, dj MONEY, zje MONEY, P_bz text, Replace_ZT bit, WX_ZT INTEGER, PJ_je MONEY,"
     " WX_je MONEY, Other_je MONEY, bz text"},
    {kFcWx.name, kFcWx.columns},
    // Sheet lines.
    {"T_Table",
     "Auto_ID integer primary key autoincrement, id V50, P_ID V50, SL MONEY, DJ MONEY, dzl MONEY, U_Name V50,"
     " bz text, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, CH V50, YS V50, PZ V50, sptj bit default 0,"
     " spbz V200, ze MONEY, wx_zt INTEGER default 0, Part_SL MONEY, Personnel_Name V50, Replace_ZT bit"},
    {"T_Table1",
     "Auto_ID integer primary key autoincrement, id V50, P_ID V50, sl MONEY, dj MONEY, dzl MONEY, U_Name V50,"
     " bz text, ZE MONEY, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, ch V50, ys V50, pz V50"},
    {kT_OpenTempSP.name, kT_OpenTempSP.columns},
    {"TempSheet",
     "id V50, Zt INTEGER, Savezt INTEGER, P_ID V50, sl MONEY, dj MONEY, dzl MONEY, W_Name V50, Provide_id V50,"
     " Provide_Name V200, Date_Time text, InvoiceNO V50, bz text, Personnel_Name V50, T_P_Unit V50,"
     " T_P_Tm V50, Useful_Life V50, CH V50, YS V50, PZ V50, Chain_ID V100, JhRQ V50, YFJE MONEY,"
     " Settlement V100, dj_bz V250, sptj bit default 0, Temp_SL MONEY default 0, Temp_DateTime V50,"
     " CarNO V50, u_name V50, wx_zt INTEGER, ze MONEY, XSDD_ID V50"},
    // Goods and promotions.
    {"PartBasic",
     "P_ID V50 primary key, P_Name V200, P_NameShort V100, P_Type V50, P_Specifications V50, P_Tm V50,"
     " P_Tm1 V50, P_Brand V100, P_Unit V50, P_A_Unit V50, Unit_Connec MONEY, Unit_Connec_BZ V50,"
     " P_Costing V50, P_StockUp MONEY, P_StockDown MONEY, P_Useful_Life INTEGER, P_Address V200, P_BZ text,"
     " P_StopUse bit, P_PurchasePrice1 MONEY, P_PurchasePrice2 MONEY, P_PurchasePrice3 MONEY,"
     " P_TradePrice1 MONEY, P_TradePrice2 MONEY, P_TradePrice3 MONEY, P_RetailPrice MONEY,"
     " P_MinimumPrice MONEY, P_Member_Price MONEY, Lately_PurchasePrice MONEY, tc INTEGER, Tc_Money MONEY,"
     " p_pz text, p_gn text, P_Import V100, Kc_SP INTEGER default 0, P_jf INTEGER default 0,"
     " P_jf_zt bit default 0, bxq INTEGER default 0"},
    {"Part_Class",
     "ID integer primary key autoincrement, Father_Num V50, Child_Num V50, NoteName V50, Folder bit,"
     " FileType INTEGER, jf INTEGER default 0"},
    {"P_Unit", "P_Unit V50"},
    {"P_Type", "P_Type V50"},
    {"P_Brand", "P_Brand V100"},
    {"Part_Money",
     "id integer primary key autoincrement, P_ID V50, dzl MONEY default 10000, sptj bit default 0,"
     " tjje MONEY default 0, hytjje MONEY default 0, rq_zt INTEGER default 0, rq1 V50, rq2 V50, rq3 V50,"
     " dxzk bit default 0, Chain_ID V50, zsz_zt INTEGER default 0"},
    {kPart_Money_mx.name, kPart_Money_mx.columns},
    {kMember_dzl.name, kMember_dzl.columns},
    {kcxfa.name, kcxfa.columns},
    {kcxfamx.name, kcxfamx.columns},
    // Partners, staff, places.
    {"CustomerBasic",
     "C_id V50 primary key, C_Name V200, C_NameShort V100, C_Type V50, C_Linkman V100, C_Tel V100,"
     " C_Address V200, C_ZT V50, C_Stop bit, C_Money MONEY, C_Birthday V50, C_BZ text, CarNO V50,"
     " Customer_Qcje MONEY, xszk MONEY, C_Personnel_Name V100, mr bit default 0, mrsj INTEGER default 0"},
    {"Customer_Type",
     "id integer primary key autoincrement, Type_Name V50, Father_Num V50, Child_Num V50, NoteName V50,"
     " Folder bit, FileType INTEGER"},
    {"C_CarBasic", "C_ID V50, C_CarNO V50, CarType V100, CensorDate V50, InsuranceDate V50, bz text"},
    {"ProvideBasic",
     "Provide_id V50 primary key, Provide_Name V200, Provide_NameShort V100, Provide_Linkman V100,"
     " Provide_Tel V100, Provide_Address V200, Provide_BZ text, Provide_Money MONEY, Provide_Stop bit,"
     " Provide_Qcje MONEY, mr bit default 0"},
    {"PersonnelBasic",
     "Personnel_id V50 primary key, Personnel_Name V50, Personnel_NameShort V50, Personnel_Section V50,"
     " Personnel_Group V50, Personnel_Repair bit, Personnel_Stop bit, Personnel_BZ text, Personnel_Tc INTEGER,"
     " Personnel_Tc_Je MONEY, Chain_Name V50"},
    {"Personnel_Tc",
     "Personnel_id V50, Personnel_Name V50, Tc_SX MONEY, Tc_XX MONEY, Tc_zt INTEGER, Tc_JE MONEY, Tc_bz text"},
    {"WareBasic", "id V50, W_Name V50, Chain_Name V100, Chain_ID V100"},
    {kU_Ware.name, kU_Ware.columns},
    {"Chain",
     "Chain_id V50 primary key, Chain_Name V250, Chain_Tel V100, Chain_Address V200, Chain_bz text,"
     " Chain_Stop bit"},
    {"Company",
     "C_Name V200, C_Address V200, C_PostalCode V50, C_Tel V100, C_Fax V100, C_Net V200, C_Image blob"},
    {"RepairBasic",
     "R_ID V50 primary key, R_Name V200, R_NameShort V100, Man_Haur MONEY, R_Expense MONEY,"
     " R_FetchMoney MONEY, R_BZ text"},
    // Members and messaging.
    {"Member",
     "M_ID V50 primary key, M_Name V100, M_NameShort V100, M_Type V50, M_Sex V50, M_Birthday V50,"
     " BirState INTEGER, M_Tel V100, M_Address V200, M_Credentials V100, M_Pass V50, M_Money MONEY,"
     " M_Integral MONEY, M_Consume MONEY, M_State INTEGER, Add_RQ V50, End_Data V50, U_Name V50, M_Bz text,"
     " Chain_ID V100, SrSMS_ZT V50, End_Rq V50, zdsj bit default 0"},
    {"Member_Type",
     "M_T_Name V50 primary key, Dzl MONEY, M_T_Jf MONEY, sx MONEY default 0, xx MONEY default 0, sjbz V200"},
    {"M_Money",
     "M_ID V50, M_DataTime text, M_M_Money MONEY, M_Yh_Money MONEY, M_M_bz text, Settlement V100, U_Name V50,"
     " Chain_ID V100, dqje MONEY default 0"},
    {kM_Integral.name, kM_Integral.columns},
    {kMember_JF.name, kMember_JF.columns},
    {khyczyh.name, khyczyh.columns},
    {kSMS_SYS_Sealed.name, kSMS_SYS_Sealed.columns},
    {kSMS_Record.name, kSMS_Record.columns},
    // Money.
    {"Settlement", "Settlement V100 primary key, S_Money MONEY, dqje MONEY default 0"},
    {"Fy_Sr", "id integer primary key autoincrement, mc V100, zt V50, bz text"},
    {"Fy_Sr_jl",
     "id integer primary key autoincrement, rq text, mc V100, je MONEY, Settlement V100, Personnel_Name V50,"
     " U_Name V50, bz text, zt INTEGER, dqje MONEY default 0"},
    {"Xj_Yh_jl",
     "rq text, mc V100, je MONEY, sm text, bz text, Personnel_Name V50, U_Name V50, T_ID V20,"
     " dqje MONEY default 0"},
    // Operators, log and settings.
    {"Users",
     "id V50 primary key, U_Name V50, U_Pass V50, U_Ht bit, U_Qt bit, U_Mobile bit, Chain_ID V50,"
     " Chain_Name V250, U_Setup V100, U_Purchase V100, U_Sale V100, U_Kc V100, U_Money V100, U_Other V100,"
     " U_Member V50, U_POS V100, Mobile_Jbxx V50, Mobile_Xsgl V50, Mobile_Jhgl V50, Mobile_Kcgl V50,"
     " mryg V50, yhje MONEY default 1000000"},
    {"UseLog", "Date_Time text, U_Name V50, Content text"},
    {"Often", "Form V100, Sender V100, zt INTEGER, Caption V100"},
    {"Sys_Setup",
     "CarID text, PurchasePrice_TS MONEY, P_MinimumPrice_TS bit, Fkc bit, CK_TS bit, SelectMH bit,"
     " POSws INTEGER, SPidws INTEGER, SPid bit, MemberID bit, p_ys text, p_pz text, p_gn text, SMS_TX bit,"
     " jfbz_add text, jfbz_dec text, POSws_zt bit, Tel text, IC bit, IC_LX INTEGER, IC_DK INTEGER,"
     " IC_MM V50, xjyh V50, POSbz text"},
    {"Data_ver", "D_VER INTEGER"},
};

// ---------------------------------------------------------------------------
// The tables as they stood before step 1.

const TableDef kBaseTables[] = {
    {"PJ_CK",
     "id V50 primary key, Date_Time text, C_id V50, C_Name V200, W_Name V50, InvoiceNO V50, YS_je MONEY,"
     " SS_je MONEY, YH_je MONEY, Personnel_Name V50, bz text, dj_zt INTEGER, Settlement V100, SS MONEY, sm text,"
     " HK_Date_Time text, YH MONEY, FK_xj MONEY, FK_czk MONEY, FK_xyk MONEY, FK_djq MONEY, U_Name V50,"
     " XS_CB MONEY, Chain_ID V100, jf MONEY, CarNO V50, CType V100, JC_Date_Time text, Linkman V100, Tel V100,"
     " Other_je MONEY, pj_je MONEY, wx_je MONEY, T_SS_je MONEY, T_YH_je MONEY"},
    {"PJ_RK",
     "id V50 primary key, Date_Time text, Provide_id V50, Provide_Name V200, W_Name V50, InvoiceNO V50,"
     " YF_je MONEY, SF_je MONEY, YH_je MONEY, Personnel_Name V50, bz text, dj_zt INTEGER, Settlement V100,"
     " SF MONEY, Sm text, YH MONEY, U_Name V50, Chain_ID V100, T_SF_je MONEY, T_YH_je MONEY"},
    {"KhFk",
     "Fk_ID V50, Date_Time text, Fk_je MONEY, Settlement V100, FkTo_ID V50, zt INTEGER, C_id V50,"
     " C_Name V200, Yh_je MONEY, Personnel_Name V50"},
    {"GhsFk",
     "Fk_ID V50, Date_Time text, Fk_je MONEY, Settlement V100, FkTo_ID V50, zt INTEGER, Provide_id V50,"
     " Provide_Name V200, Yh_je MONEY, Personnel_Name V50"},
    {"Del_pj",
     "id V50, Date_Time text, dw_id V50, dw_Name V200, W_Name V50, InvoiceNO V50, yfk_je MONEY, pj_je MONEY,"
     " wx_je MONEY, Other_je MONEY, YS_je MONEY, SS_je MONEY, YH_je MONEY, Personnel_Name V50, bz text,"
     " dj_zt INTEGER, Settlement V100, SS MONEY, sm text, HK_Date_Time text, YH MONEY, CarNO V50, CType V100,"
     " JC_Date_Time text, Linkman V100, Tel V100"},
    {"Del_StockChange",
     "id V50, Zt INTEGER, Ztsm V50, P_ID V50, Dj MONEY, Sl MONEY, Cb MONEY, Date_Time text, U_Name V50,"
     " W_Name V50, DW_Name V200, DW_ID V50, bz text, Settlement V100, Personnel_Name V50, KC_sl MONEY,"
     " InvoiceNO V50, wx_zt INTEGER, Personnel_Name_wx V50, tc MONEY, ze MONEY, dzl MONEY, CH V50, YS V50,"
     " PZ V50"},
    {"Stock",
     "id integer primary key autoincrement, W_Name V50, P_ID V50, Part_SL MONEY, Part_CB MONEY,"
     " Begin_SL MONEY, Part_Costing INTEGER"},
    {"StockChange",
     "Auto_ID integer primary key autoincrement, id V50, Zt INTEGER, Ztsm V50, P_ID V50, Dj MONEY, Sl MONEY,"
     " Cb MONEY, Date_Time text, U_Name V50, W_Name V50, DW_Name V200, DW_ID V50, bz text, Settlement V100,"
     " Personnel_Name V50, KC_sl MONEY, InvoiceNO V50, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, T_SL MONEY,"
     " Unit_SL MONEY, Chain_ID V100, tcje MONEY, dzl MONEY, ch V50, ys V50, pz V50, wx_zt INTEGER,"
     " Personnel_Name_wx V50, tc MONEY, ze MONEY, Compare_ZW V50"},
    {"CB_Change", "Date_Time text, P_ID V50, W_Name V50, Y_CB MONEY, H_CB MONEY, SL MONEY, U_Name V50"},
    {"StockPD",
     "pd_id V50, Date_Time text, W_Name V50, P_ID V50, P_Name V200, P_Type V50, P_Unit V50, Part_SL MONEY,"
     " Part_CB MONEY, PD_SL MONEY, PDZT INTEGER, Personnel_Name V50, U_Name V50, T_P_Unit V50, T_P_Tm V50,"
     " Unit_Connec MONEY, P_Costing V50, PD_BZ text, PD_FW text"},
    {"Quotations",
     "Auto_ID integer primary key autoincrement, id V50, Date_Time text, C_ID V50, C_Name V200, C_Type V50,"
     " C_Linkman V100, C_Tel V100, CarNO V50, Fault text, Personnel_Name V50, P_ID V50, P_Name V200,"
     " P_Unit V50, sl MONEY, dj MONEY, zje MONEY, P_bz text, Replace_ZT bit, WX_ZT INTEGER, PJ_je MONEY,"
     " WX_je MONEY, Other_je MONEY, bz text"},
    {"T_Table",
     "Auto_ID integer primary key autoincrement, id V50, P_ID V50, SL MONEY, DJ MONEY, dzl MONEY, U_Name V50,"
     " bz text, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, CH V50, YS V50, PZ V50, ze MONEY,"
     " wx_zt INTEGER default 0, Part_SL MONEY, Personnel_Name V50, Replace_ZT bit"},
    {"T_Table1",
     "Auto_ID integer primary key autoincrement, id V50, P_ID V50, sl MONEY, dj MONEY, dzl MONEY, U_Name V50,"
     " bz text, ZE MONEY, T_P_Unit V50, T_P_Tm V50, Useful_Life V50, ch V50, ys V50, pz V50"},
    {"TempSheet",
     "id V50, Zt INTEGER, Savezt INTEGER, P_ID V50, sl MONEY, dj MONEY, dzl MONEY, W_Name V50, Provide_id V50,"
     " Provide_Name V200, Date_Time text, InvoiceNO V50, bz text, Personnel_Name V50, T_P_Unit V50,"
     " T_P_Tm V50, Useful_Life V50, CH V50, YS V50, PZ V50, CarNO V50, u_name V50, wx_zt INTEGER, ze MONEY"},
    {"PartBasic",
     "P_ID V50 primary key, P_Name V200, P_NameShort V100, P_Type V50, P_Specifications V50, P_Tm V50,"
     " P_Tm1 V50, P_Brand V100, P_Unit V50, P_A_Unit V50, Unit_Connec MONEY, Unit_Connec_BZ V50,"
     " P_Costing V50, P_StockUp MONEY, P_StockDown MONEY, P_Useful_Life INTEGER, P_Address V200, P_BZ text,"
     " P_StopUse bit, P_PurchasePrice1 MONEY, P_PurchasePrice2 MONEY, P_PurchasePrice3 MONEY,"
     " P_TradePrice1 MONEY, P_TradePrice2 MONEY, P_TradePrice3 MONEY, P_RetailPrice MONEY,"
     " P_MinimumPrice MONEY, P_Member_Price MONEY, Lately_PurchasePrice MONEY, tc INTEGER, Tc_Money MONEY,"
     " p_pz text, p_gn text, P_Import V100"},
    {"Part_Class",
     "ID integer primary key autoincrement, Father_Num V50, Child_Num V50, NoteName V50, Folder bit,"
     " FileType INTEGER"},
    {"P_Unit", "P_Unit V50"},
    {"P_Type", "P_Type V50"},
    {"P_Brand", "P_Brand V100"},
    {"CustomerBasic",
     "C_id V50 primary key, C_Name V200, C_NameShort V100, C_Type V50, C_Linkman V100, C_Tel V100,"
     " C_Address V200, C_ZT V50, C_Stop bit, C_Money MONEY, C_Birthday V50, C_BZ text, CarNO V50"},
    {"Customer_Type", "id integer primary key autoincrement, Type_Name V50"},
    {"C_CarBasic", "C_ID V50, C_CarNO V50, CarType V100, CensorDate V50, InsuranceDate V50, bz text"},
    {"ProvideBasic",
     "Provide_id V50 primary key, Provide_Name V200, Provide_NameShort V100, Provide_Linkman V100,"
     " Provide_Tel V100, Provide_Address V200, Provide_BZ text, Provide_Money MONEY, Provide_Stop bit"},
    {"PersonnelBasic",
     "Personnel_id V50 primary key, Personnel_Name V50, Personnel_NameShort V50, Personnel_Section V50,"
     " Personnel_Group V50, Personnel_Repair bit, Personnel_Stop bit, Personnel_BZ text, Personnel_Tc INTEGER,"
     " Personnel_Tc_Je MONEY"},
    {"Personnel_Tc",
     "Personnel_id V50, Personnel_Name V50, Tc_SX MONEY, Tc_XX MONEY, Tc_zt INTEGER, Tc_JE MONEY, Tc_bz text"},
    {"WareBasic", "id V50, W_Name V50"},
    {"Chain",
     "Chain_id V50 primary key, Chain_Name V250, Chain_Tel V100, Chain_Address V200, Chain_bz text,"
     " Chain_Stop bit"},
    {"Company",
     "C_Name V200, C_Address V200, C_PostalCode V50, C_Tel V100, C_Fax V100, C_Net V200, C_Image blob"},
    {"RepairBasic",
     "R_ID V50 primary key, R_Name V200, R_NameShort V100, Man_Haur MONEY, R_Expense MONEY,"
     " R_FetchMoney MONEY, R_BZ text"},
    {"Member",
     "M_ID V50 primary key, M_Name V100, M_NameShort V100, M_Type V50, M_Sex V50, M_Birthday V50,"
     " BirState INTEGER, M_Tel V100, M_Address V200, M_Credentials V100, M_Pass V50, M_Money MONEY,"
     " M_Integral MONEY, M_Consume MONEY, M_State INTEGER, Add_RQ V50, End_Data V50, U_Name V50, M_Bz text"},
    {"Member_Type", "M_T_Name V50 primary key, Dzl MONEY, M_T_Jf MONEY"},
    {"M_Money",
     "M_ID V50, M_DataTime text, M_M_Money MONEY, M_Yh_Money MONEY, M_M_bz text, Settlement V100, U_Name V50"},
    {"Settlement", "Settlement V100 primary key, S_Money MONEY"},
    {"Fy_Sr", "id integer primary key autoincrement, mc V100, zt V50, bz text"},
    {"Fy_Sr_jl",
     "id integer primary key autoincrement, rq text, mc V100, je MONEY, Settlement V100, Personnel_Name V50,"
     " U_Name V50, bz text, zt INTEGER"},
    {"Xj_Yh_jl", "rq text, mc V100, je MONEY, sm text, bz text, Personnel_Name V50, U_Name V50"},
    {"Users",
     "id V50 primary key, U_Name V50, U_Pass V50, U_Ht bit, U_Qt bit, Chain_ID V50, Chain_Name V250,"
     " U_Setup V100, U_Purchase V100, U_Sale V100, U_Kc V100, U_Money V100, U_Other V100, U_POS V100"},
    {"UseLog", "Date_Time text, U_Name V50, Content text"},
    {"Often", "Form V100, Sender V100, zt INTEGER, Caption V100"},
    {"Sys_Setup",
     "CarID text, PurchasePrice_TS MONEY, P_MinimumPrice_TS bit, Fkc bit, CK_TS bit, SelectMH bit,"
     " POSws INTEGER, SPidws INTEGER, SPid bit, MemberID bit, p_ys text, p_pz text, p_gn text"},
    {"Data_ver", "D_VER INTEGER"},
};

// Indexes for postings and lookups: by goods, warehouse, serial, document
// number, date, partner and account.
const char* const kIndexes[] = {
    "create index if not exists ix_PJ_CK_Date_Time on PJ_CK(Date_Time)",
    "create index if not exists ix_PJ_CK_C_id on PJ_CK(C_id)",
    // The customer tracking adds up each customer's documents but the POS
    // front end's from the index alone (the condition word for word; the
    // note itself, a free text, stays out of the index).
    "create index if not exists ix_PJ_CK_customer_money on PJ_CK(C_id, YS_je, SS_je, YH_je, YFK_JE)"
    " where coalesce(bz, '') <> 'POS销售'",
    "create index if not exists ix_PJ_CK_Settlement on PJ_CK(Settlement)",
    "create index if not exists ix_PJ_RK_Date_Time on PJ_RK(Date_Time)",
    "create index if not exists ix_PJ_RK_Provide_id on PJ_RK(Provide_id)",
    "create index if not exists ix_PJ_RK_Settlement on PJ_RK(Settlement)",
    "create index if not exists ix_KhFk_FkTo_ID on KhFk(FkTo_ID)",
    "create index if not exists ix_KhFk_Fk_ID on KhFk(Fk_ID)",
    "create index if not exists ix_KhFk_C_id on KhFk(C_id)",
    "create index if not exists ix_GhsFk_FkTo_ID on GhsFk(FkTo_ID)",
    "create index if not exists ix_GhsFk_Fk_ID on GhsFk(Fk_ID)",
    "create index if not exists ix_GhsFk_Provide_id on GhsFk(Provide_id)",
    "create index if not exists ix_Del_pj_id on Del_pj(id)",
    "create index if not exists ix_Del_StockChange_id on Del_StockChange(id)",
    "create index if not exists ix_Stock_W_Name_P_ID on Stock(W_Name, P_ID)",
    "create index if not exists ix_Stock_list on Stock(P_ID, W_Name, Part_SL, Part_CB)",
    "create index if not exists ix_StockChange_ch on StockChange(ch)",
    "create index if not exists ix_StockChange_id on StockChange(id)",
    // Period reads of every kind (the movement summary, p_S_Stock3): the
    // business history's index starts with the date too, but its entries
    // are several times as wide, and a month read through it is slower.
    "create index if not exists ix_StockChange_Date_Time on StockChange(Date_Time)",
    // The transfer query and the damage and overage query: a few kinds over a period.
    "create index if not exists ix_StockChange_Zt_Date_Time on StockChange(Zt, Date_Time)",
    // The sales analyses: the sale and return lines of a period with every
    // column they group, filter and add up (SalesAnalyses::kSaleLines is
    // the condition, word for word), and each customer's last sale.
    "create index if not exists ix_StockChange_sale_lines on StockChange(Zt, Date_Time, P_ID, T_P_Unit, Sl, Dj, dzl, Cb, tcje,"
    " Personnel_Name, DW_ID, DW_Name, W_Name, U_Name, id) where Zt = 4 or Zt = 5",
    "create index if not exists ix_StockChange_last_sale on StockChange(Zt, DW_ID, Date_Time, id) where Zt = 4",
    // The business history groups the period's lines by these keys in this
    // order (DocumentJournal's grouping word for word): read in the index's
    // order, no sort of the period's lines is needed.
    "create index if not exists ix_StockChange_journal on StockChange(Date_Time, id, Zt, Ztsm, U_Name, W_Name, DW_Name, Personnel_Name,"
    " Settlement, (case when Zt >= 7 and Zt <= 14 then bz else '' end), Dj, Sl)",
    // The goods sales analysis: each goods' purchases by supplier and its
    // sales, both in time order, so that they are read goods by goods.
    "create index if not exists ix_StockChange_goods_purchases on StockChange(Zt, P_ID, DW_Name, Date_Time) where Zt = 2",
    "create index if not exists ix_StockChange_goods_sales on StockChange(Zt, P_ID, Date_Time) where Zt = 4",
    "create index if not exists ix_CB_Change_P_ID on CB_Change(P_ID)",
    "create index if not exists ix_StockPD_pd_id on StockPD(pd_id)",
    "create index if not exists ix_chbg_P_ID on chbg(P_ID)",
    "create index if not exists ix_ghsjb_djid on ghsjb(djid)",
    "create index if not exists ix_Quotations_id on Quotations(id)",
    "create index if not exists ix_FcWx_CH on FcWx(CH)",
    "create index if not exists ix_T_Table_id on T_Table(id)",
    "create index if not exists ix_T_Table1_id on T_Table1(id)",
    "create index if not exists ix_T_OpenTempSP_U_Name on T_OpenTempSP(U_Name)",
    "create index if not exists ix_TempSheet_id on TempSheet(id)",
    "create index if not exists ix_TempSheet_Zt on TempSheet(Zt, Savezt)",
    "create index if not exists ix_PartBasic_P_Tm on PartBasic(P_Tm)",
    "create index if not exists ix_PartBasic_P_Specifications on PartBasic(P_Specifications)",
    "create index if not exists ix_Part_Class_Father_Num on Part_Class(Father_Num)",
    "create index if not exists ix_Part_Money_P_ID on Part_Money(P_ID)",
    "create index if not exists ix_Member_dzl_hylx on Member_dzl(hylx, P_ID)",
    "create index if not exists ix_cxfamx_cxfa_id on cxfamx(cxfa_id)",
    "create index if not exists ix_CustomerBasic_C_Type on CustomerBasic(C_Type)",
    "create index if not exists ix_Customer_Type_Child_Num on Customer_Type(Child_Num)",
    "create index if not exists ix_Customer_Type_Father_Num on Customer_Type(Father_Num)",
    "create index if not exists ix_C_CarBasic_C_ID on C_CarBasic(C_ID)",
    "create index if not exists ix_Personnel_Tc_Personnel_id on Personnel_Tc(Personnel_id)",
    "create index if not exists ix_U_Ware_U_Name on U_Ware(U_Name)",
    "create index if not exists ix_Member_M_Type on Member(M_Type)",
    "create index if not exists ix_Member_birthday on Member(BirState, M_Birthday)",
    // The front end's lines (its "LS" documents, which no posting here
    // writes) with everything the members' consumption lists read.
    "create index if not exists ix_StockChange_pos on StockChange(Date_Time, DW_ID, DW_Name, P_ID, Dj, Sl, dzl, Cb, T_P_Unit, id)"
    " where id like 'LS%'",
    "create index if not exists ix_M_Money_M_ID on M_Money(M_ID)",
    "create index if not exists ix_SMS_Record_Date_Time on SMS_Record(Date_Time)",
    "create index if not exists ix_M_Money_Settlement on M_Money(Settlement)",
    "create index if not exists ix_M_Integral_M_id on M_Integral(M_id)",
    "create index if not exists ix_Fy_Sr_jl_Settlement on Fy_Sr_jl(Settlement)",
    "create index if not exists ix_Fy_Sr_jl_rq on Fy_Sr_jl(rq)",
    "create index if not exists ix_Xj_Yh_jl_mc on Xj_Yh_jl(mc)",
    "create index if not exists ix_Xj_Yh_jl_rq on Xj_Yh_jl(rq)",
    // Deposits, withdrawals and transfers are edited, deleted and numbered by T_ID.
    "create index if not exists ix_Xj_Yh_jl_T_ID on Xj_Yh_jl(T_ID)",
    "create index if not exists ix_UseLog_Date_Time on UseLog(Date_Time)",
    // The initialisation of a period deletes by date.
    "create index if not exists ix_CB_Change_Date_Time on CB_Change(Date_Time)",
    "create index if not exists ix_Del_pj_Date_Time on Del_pj(Date_Time)",
    "create index if not exists ix_Del_StockChange_Date_Time on Del_StockChange(Date_Time)",
    "create index if not exists ix_GhsFk_Date_Time on GhsFk(Date_Time)",
    "create index if not exists ix_KhFk_Date_Time on KhFk(Date_Time)",
    "create index if not exists ix_PJ_CK_Date_Time on PJ_CK(Date_Time)",
    "create index if not exists ix_PJ_RK_Date_Time on PJ_RK(Date_Time)",
    "create index if not exists ix_Quotations_Date_Time on Quotations(Date_Time)",
    "create index if not exists ix_StockPD_Date_Time on StockPD(Date_Time)",
    "create index if not exists ix_TempSheet_Date_Time on TempSheet(Date_Time)",
};

QString createText(const TableDef& t)
{
    return QStringLiteral("create table %1(%2)").arg(QString::fromUtf8(t.name), expand(t.columns));
}

// ---------------------------------------------------------------------------
// Upgrade steps.

class Step {
public:
    Step(DbConnection& db, bool firstTime) : db_(db), first_(firstTime) {}

    bool hasTable(const QString& table)
    {
        return !db_.scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name=:v0 collate nocase"),
                           {table})
                    .isNull();
    }

    bool hasColumn(const QString& table, const QString& column)
    {
        return !db_.scalar(QStringLiteral("select 1 from pragma_table_info(:v0) where name=:v1 collate nocase"),
                           {table, column})
                    .isNull();
    }

    // ALTER TABLE ... ADD of one column ("Name type ..."); true when the
    // column was added, false when it exists already.
    bool add(const char* table, const char* columnDef)
    {
        const QString t = QString::fromUtf8(table);
        const QString def = expand(columnDef);
        const QString column = def.section(QLatin1Char(' '), 0, 0);
        if (!hasTable(t)) throw DbError(QStringLiteral("升级数据库失败：缺少表 %1").arg(t));
        if (hasColumn(t, column)) return false;
        db_.execute(QStringLiteral("alter table %1 add column %2").arg(t, def));
        return true;
    }

    // CREATE TABLE; true when created, false when the table exists already.
    bool create(const TableDef& def)
    {
        if (hasTable(QString::fromUtf8(def.name))) return false;
        db_.execute(createText(def));
        return true;
    }

    void run(const QString& sql, const Params& params = {}) { db_.execute(sql, params); }

    // A statement that resets or rewrites data: only when the step brings
    // the set to its version for the first time, never on a re-run.
    void once(const QString& sql, const Params& params = {})
    {
        if (first_) db_.execute(sql, params);
    }

    DbConnection& db() { return db_; }

private:
    DbConnection& db_;
    bool first_;
};

QString S(const char* text) { return QString::fromUtf8(text); }

// Step 49: the movement-line columns that the renames of an employee and of
// an account search by, so that a rename reads the lines that carry the
// name and not the whole history.
void renameIndexes(DbConnection& db)
{
    db.execute(S("create index if not exists ix_StockChange_Personnel_Name on StockChange(Personnel_Name)"));
    db.execute(S("create index if not exists ix_StockChange_Personnel_Name_wx on StockChange(Personnel_Name_wx)"
                 " where Personnel_Name_wx is not null"));
    db.execute(S("create index if not exists ix_StockChange_Settlement on StockChange(Settlement)"));
}

// Step 56: SMS_SYS.SMS_Pass as wide as kSMS_SYS_Sealed has it. The server
// changes the column's type in place; SQLite, which cannot, takes the rows
// over into the table made anew.
void widenSmsPass(Step& s)
{
    DbConnection& db = s.db();
    const QString type = db.scalar(S("select type from pragma_table_info('SMS_SYS') where name='SMS_Pass' collate nocase"))
                             .toString();
    if (!type.contains(S("(50)"))) return;
    if (db.isServer()) {
        s.run(S("alter table SMS_SYS alter column SMS_Pass type varchar(300) collate nocase"));
        return;
    }
    const QString cols = S("SMS_Name,SMS_Pass,hysr,hysr_nr,hyjf,hyjf_nr,hyxf,hyxf_nr,Net,dhjf,dhjf_nr,Auto_dl,khxf,khxf_nr");
    s.run(S("drop table if exists SMS_SYS_sealed"));
    s.run(createText({"SMS_SYS_sealed", kSMS_SYS_Sealed.columns}));
    s.run(S("insert into SMS_SYS_sealed(%1) select %1 from SMS_SYS").arg(cols));
    s.run(S("drop table SMS_SYS"));
    s.run(S("alter table SMS_SYS_sealed rename to SMS_SYS"));
}

// Operators whose id is longer than two characters get the two-digit
// counter of their position. A counter value another operator already
// holds would give two operators the same id; such a row takes one more
// than the highest two-digit id instead.
void renumberOperators(DbConnection& db)
{
    const ResultSet rs = db.select(QStringLiteral("select rowid, id from Users order by rowid"));
    QSet<QString> used;
    for (int r = 0; r < rs.rowCount(); ++r) used.insert(rs.at(r, 1).toString().toLower());
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString old = rs.at(r, 1).toString();
        if (old.size() <= 2) continue;
        QString next = QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'));
        if (used.contains(next.toLower())) {
            int highest = 0;
            for (const QString& u : used) {
                bool ok = false;
                const int n = u.size() == 2 ? u.toInt(&ok) : 0;
                if (ok && n > highest) highest = n;
            }
            next = QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
        }
        db.execute(QStringLiteral("update Users set id=:v0 where rowid=:v1"), {next, rs.at(r, 0)});
        used.remove(old.toLower());
        used.insert(next.toLower());
    }
}

void runStep(Step& s, int v)
{
    switch (v) {
    case 1:
        s.add("PJ_CK", "FK_ZT bit");
        s.add("PJ_RK", "FK_ZT bit");
        break;
    case 2:
        s.add("PersonnelBasic", "Chain_Name V50");
        break;
    case 5:
        s.add("Del_pj", "U_Name V50");
        s.add("PJ_RK", "TH_Zt INTEGER default 0");
        s.add("PJ_CK", "TH_Zt INTEGER default 0");
        break;
    case 6:
        s.add("Del_StockChange", "T_P_Unit V50");
        s.add("Del_StockChange", "T_P_Tm V50");
        break;
    case 7:
        s.create(kCfKb);
        break;
    case 8:
        // p_ExeSQL is a registered procedure; only the rename is data.
        s.once(S("update Part_Class set NoteName=:v0 where NoteName=:v1"), {S("所有类型"), S("所有车型")});
        break;
    case 9:
        s.add("WareBasic", "Chain_Name V100");
        s.add("WareBasic", "Chain_ID V100");
        s.add("TempSheet", "Chain_ID V100");
        s.add("StockPD", "Chain_ID V100");
        s.add("M_Money", "Chain_ID V100");
        s.add("Member", "Chain_ID V100");
        break;
    case 10:
        // P_Tm is varchar(50) and nullable in every set of ours.
        s.once(S("update PartBasic set P_Tm='' where P_Tm='0'"));
        break;
    case 11:
        if (s.add("PJ_RK", "YFK_JE MONEY")) s.run(S("update PJ_RK set YFK_JE=0"));
        if (s.add("PJ_CK", "YFK_JE MONEY")) s.run(S("update PJ_CK set YFK_JE=0"));
        if (s.add("ProvideBasic", "Provide_Qcje MONEY")) s.run(S("update ProvideBasic set Provide_Qcje=0"));
        if (s.add("CustomerBasic", "Customer_Qcje MONEY")) s.run(S("update CustomerBasic set Customer_Qcje=0"));
        if (s.add("Del_pj", "YFK_JE MONEY")) s.run(S("update Del_pj set YFK_JE=0"));
        if (s.create(kU_Ware))
            s.run(S("insert into U_Ware(U_Name,w_name) select u.U_Name,w.W_Name from Users u, WareBasic w"));
        // The customer types become a tree under "所有客户"; this happens
        // once, when the tree columns arrive.
        if (s.add("Customer_Type", "Father_Num V50")) {
            s.add("Customer_Type", "Child_Num V50");
            s.add("Customer_Type", "NoteName V50");
            s.add("Customer_Type", "Folder bit");
            s.add("Customer_Type", "FileType INTEGER");
            s.run(S("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType)"
                    " values('0','00000001',:v0,0,0)"),
                  {S("所有客户")});
            s.run(S("update Customer_Type set Father_Num='00000001', Child_Num=cast(id as text), Folder=0,"
                    " FileType=0, NoteName=Type_Name where Father_Num is null"));
            s.run(S("update CustomerBasic set C_Type=(select t.Child_Num from Customer_Type t"
                    " where t.Type_Name=CustomerBasic.C_Type order by t.id limit 1)"
                    " where C_Type in (select Type_Name from Customer_Type where Type_Name is not null)"));
        }
        break;
    case 12:
        s.once(S("delete from Often"));
        s.add("TempSheet", "JhRQ V50");
        s.add("TempSheet", "YFJE MONEY");
        s.add("TempSheet", "Settlement V100");
        break;
    case 13:
        s.add("StockPD", "P_A_Unit V50");
        s.add("StockPD", "Unit_Connec_BZ V50");
        s.add("StockPD", "P_Brand V100");
        break;
    case 14:
        s.create(kM_Integral);
        break;
    case 15:
        if (s.add("CustomerBasic", "xszk MONEY"))
            s.run(S("update CustomerBasic set xszk=:v0"), {Money::fromUnits(1)});
        break;
    case 16:
        s.add("Xj_Yh_jl", "T_ID V20");
        break;
    case 17:
        if (s.create(kSMS_SYS))
            s.run(S("insert into SMS_SYS(hysr,hyjf,hyxf,Net,dhjf,Auto_dl,khxf) values(0,0,0,0,0,0,0)"));
        s.create(kSMS_Record);
        if (s.add("Sys_Setup", "SMS_TX bit")) s.run(S("update Sys_Setup set SMS_TX=1"));
        if (s.add("Member", "SrSMS_ZT V50")) s.run(S("update Member set SrSMS_ZT=''"));
        break;
    case 18:
        s.add("CustomerBasic", "C_Personnel_Name V100");
        if (s.add("PartBasic", "Kc_SP INTEGER default 0")) s.run(S("update PartBasic set Kc_SP=0"));
        break;
    case 19:
        s.create(kkhxsje);
        s.create(kkhxsthje);
        break;
    case 20:
        s.create(kT_OpenTempSP);
        s.add("TempSheet", "dj_bz V250");
        break;
    case 21:
        s.create(kPart_Money_21);
        s.create(kPart_Money_mx);
        s.add("T_Table", "sptj bit default 0");
        s.add("TempSheet", "sptj bit default 0");
        break;
    case 22:
        s.add("Sys_Setup", "jfbz_add text");
        s.add("Sys_Setup", "jfbz_dec text");
        break;
    case 24:
        if (s.add("Sys_Setup", "POSws_zt bit")) s.run(S("update Sys_Setup set POSws_zt=0"));
        break;
    case 26:
        s.create(kFcWx);
        break;
    case 27:
        if (s.add("Member", "End_Rq V50"))
            s.run(S("update Member set End_Rq=(select max(c.Date_Time) from StockChange c"
                    " where c.Zt in (4,5) and substr(c.id,1,2)='LS' and c.DW_ID=Member.M_ID)"));
        s.add("Sys_Setup", "Tel text");
        break;
    case 28:
        if (s.add("ProvideBasic", "mr bit default 0")) s.run(S("update ProvideBasic set mr=0"));
        if (s.add("CustomerBasic", "mr bit default 0")) s.run(S("update CustomerBasic set mr=0"));
        break;
    case 29:
        for (const char* t : {"Settlement", "Xj_Yh_jl", "PJ_RK", "PJ_CK", "Fy_Sr_jl", "M_Money"})
            if (s.add(t, "dqje MONEY default 0")) s.run(QStringLiteral("update %1 set dqje=0").arg(S(t)));
        s.add("Sys_Setup", "IC bit");
        s.add("Sys_Setup", "IC_LX INTEGER");
        s.add("Sys_Setup", "IC_DK INTEGER");
        s.add("Sys_Setup", "IC_MM V50");
        s.once(S("update Sys_Setup set IC=0, IC_LX=0, IC_DK=0, IC_MM=''"));
        break;
    case 30:
        renumberOperators(s.db());
        break;
    case 31:
        s.create(kMember_dzl);
        s.add("Member", "zdsj bit default 0");
        s.add("Member_Type", "sx MONEY default 0");
        s.add("Member_Type", "xx MONEY default 0");
        s.add("Member_Type", "sjbz V200");
        s.once(S("update Member set zdsj=0"));
        s.once(S("update Member_Type set sx=0, xx=0, sjbz=:v0"), {S("无")});
        s.create(kcxfa);
        s.create(kcxfamx);
        s.add("Part_Money", "zsz_zt INTEGER default 0");
        s.once(S("update Part_Money set zsz_zt=0"));
        if (s.create(kMember_JF))
            s.run(S("insert into Member_JF(jf_zt,jf_je,jf_jf,jf_Double,jf_Double_zt,rq1,rq2,rq3,jf_Double_sr,"
                    "jf_Double_sl,jfxf,jf_tjsp) values(1,0,0,0,0,'','','',0,0,0,0)"));
        if (s.add("Part_Class", "jf INTEGER default 0")) s.run(S("update Part_Class set jf=0"));
        if (s.add("PartBasic", "P_jf INTEGER default 0")) s.run(S("update PartBasic set P_jf=0"));
        if (s.add("PartBasic", "P_jf_zt bit default 0")) s.run(S("update PartBasic set P_jf_zt=0"));
        if (s.add("PJ_CK", "FK_JF MONEY default 0")) s.run(S("update PJ_CK set FK_JF=0"));
        if (s.add("PJ_CK", "XF_JF MONEY default 0")) s.run(S("update PJ_CK set XF_JF=0"));
        break;
    case 34:
        if (s.add("CustomerBasic", "mrsj INTEGER default 0")) s.run(S("update CustomerBasic set mrsj=0"));
        break;
    case 36:
        s.add("Users", "U_Member V50");
        break;
    case 38:
        if (s.add("Sys_Setup", "xjyh V50")) s.run(S("update Sys_Setup set xjyh=:v0"), {S("现金")});
        break;
    case 42:
        s.add("Users", "mryg V50");
        if (s.add("Users", "yhje MONEY default 1000000"))
            s.run(S("update Users set yhje=:v0"), {Money::fromUnits(100)});
        break;
    case 44:
        s.create(kchbg);
        break;
    case 45:
        // Every operator may use the mobile companions when the flag
        // arrives; the rights columns are added each on its own.
        if (s.add("Users", "U_Mobile bit")) s.run(S("update Users set U_Mobile=1"));
        s.add("Users", "Mobile_Jbxx V50");
        s.add("Users", "Mobile_Xsgl V50");
        s.add("Users", "Mobile_Jhgl V50");
        s.add("Users", "Mobile_Kcgl V50");
        break;
    case 46:
        s.create(khyczyh);
        break;
    case 47:
        s.create(kghsjb);
        if (s.add("PartBasic", "bxq INTEGER default 0")) s.run(S("update PartBasic set bxq=0"));
        s.add("Sys_Setup", "POSbz text");
        s.add("T_Table", "spbz V200");
        break;
    case 48:
        if (s.add("TempSheet", "Temp_SL MONEY default 0")) s.run(S("update TempSheet set Temp_SL=sl"));
        if (s.add("TempSheet", "Temp_DateTime V50")) s.run(S("update TempSheet set Temp_DateTime=Date_Time"));
        break;
    case 49:
        // Indexes on StockChange that no posting or lookup reads, each one
        // more b-tree every movement writes and every commit syncs. Those
        // that stay, with what they serve (ensureIndexes makes them):
        //   ix_StockChange_id (id)                  the document's lines: cost
        //       of a sale, reprint, deleting or editing a document
        //   ix_StockChange_batch (P_ID, W_Name, Auto_ID), in stock only
        //                                           first-in-first-out batches,
        //       the batch total; a movement adds an entry only while in stock
        //   ix_StockChange_instock (W_Name, ch), serials in stock only
        //                                           the serial taken out by a
        //       sale or transfer, the POS serial lookups (p_POSOpenCH,
        //       p_S_SpTm)
        //   ix_StockChange_ch (ch)                  a serial's history: the
        //       sold line a return takes back, p_Select_Table_CH, opening
        //       stock's serial check
        //   ix_StockChange_goods_time (P_ID, Date_Time)  one goods' movements
        //       (p_S_KcMx), the goods delete and opening stock checks
        //   ix_StockChange_Date_Time (Date_Time)    period reads: p_S_Stock3,
        //       the stock movement summary
        //   ix_StockChange_user (U_Name, Zt, Date_Time)  the next sheet
        //       number of an operator's day
        //   ix_StockChange_dw (DW_Name, Zt)         a partner's goods lines
        //   ix_StockChange_pos (Date_Time, ...), front-end "LS" lines only
        //                                           the members' consumption
        //       lists (made later; no posting here writes such a line)
        // Gone: (P_ID, W_Name, Zt), whose lookups the goods and batch
        // indexes serve, and DW_ID, which no query filters on. Settlement
        // stays for the account rename (step 50).
        for (const char* ix : {"ix_StockChange_P_ID", "ix_StockChange_DW_ID"})
            s.run(QStringLiteral("drop index if exists %1").arg(QString::fromLatin1(ix)));
        // The two partial indexes are made again (by ensureIndexes) with the
        // in-stock condition as it is written now (kinds compared one by
        // one), which the lookups through them must repeat word for word.
        for (const char* ix : {"ix_StockChange_batch", "ix_StockChange_instock"})
            s.run(QStringLiteral("drop index if exists %1").arg(QString::fromLatin1(ix)));
        break;
    case 50:
        // The columns the employee and account renames search by.
        renameIndexes(s.db());
        break;
    case 51:
        // A held sale keeps the sales order it took over, so that posting
        // it later counts the order down.
        s.add("TempSheet", "XSDD_ID V50");
        break;
    case 52:
        // The stock list sums the stock rows by goods through a covering
        // index (ix_Stock_list, made by ensureIndexes), which also serves
        // every lookup by goods that (P_ID) served.
        s.run(S("drop index if exists ix_Stock_P_ID"));
        break;
    case 53:
        // Indexes another one already covers, each only a cost to every
        // write: Stock(W_Name) is the start of ix_Stock_W_Name_P_ID
        // (W_Name, P_ID); PJ_CK(id) and PJ_RK(id) repeat their primary keys;
        // KhFk(Fk_ID) and GhsFk(Fk_ID) repeat ix_KhFk_Fk_ID and ix_GhsFk_Fk_ID.
        for (const char* ix : {"ix_Stock_ware", "ix_PJ_CK_id", "ix_PJ_RK_id", "ix_KhFk_id", "ix_GhsFk_id"})
            s.run(QStringLiteral("drop index if exists %1").arg(QString::fromLatin1(ix)));
        break;
    case 54:
        // Every stocktaking row gets its key: the sheet edits, deletes and
        // posts its rows one by one.
        if (!s.hasColumn(S("StockPD"), S("id"))) {
            const QString cols = S("pd_id, Date_Time, W_Name, P_ID, P_Name, P_Type, P_Unit, Part_SL, Part_CB, PD_SL, PDZT,"
                                   " Personnel_Name, U_Name, T_P_Unit, T_P_Tm, Unit_Connec, P_Costing, PD_BZ, PD_FW, Chain_ID,"
                                   " P_A_Unit, Unit_Connec_BZ, P_Brand");
            s.run(S("drop index if exists ix_StockPD_pd_id"));
            s.run(S("drop index if exists ix_StockPD_Date_Time"));
            s.run(S("alter table StockPD rename to StockPD_old"));
            s.create(kStockPD);
            s.run(S("insert into StockPD(") + cols + S(") select ") + cols + S(" from StockPD_old"));
            s.run(S("drop table StockPD_old"));
        }
        break;
    case 56:
        // SMS_Pass holds the protected form of the gateway password, longer
        // than the clear text it held. Values already there stay as they are
        // (read as clear text, protected at their next save).
        widenSmsPass(s);
        break;
    case 57:
        // Cash and bank rows are found by their number.
        s.run(S("create index if not exists ix_Xj_Yh_jl_T_ID on Xj_Yh_jl(T_ID)"));
        break;
    case 60:
        // The sales analyses read the sale and return lines through two
        // partial covering indexes (ix_StockChange_sale_lines and
        // ix_StockChange_last_sale), the customer tracking the customers'
        // documents through ix_PJ_CK_customer_money; ensureIndexes makes
        // them.
        break;
    case 64:
        // The business history reads the period's lines in the order it
        // groups them, through ix_StockChange_journal; ensureIndexes makes it.
        break;
    case 65:
        // The goods sales analysis reads each goods' purchases and sales
        // through ix_StockChange_goods_purchases and ix_StockChange_goods_sales;
        // ensureIndexes makes them.
        break;
    case 66:
        // Indexes another one already serves, each only a cost to every
        // write: CfKb(P_ID_1) is the start of ix_CfKb_item (P_ID_1, ZT);
        // ix_Part_Class_Child_Num repeats ix_Part_Class_child (Child_Num).
        for (const char* ix : {"ix_CfKb_P_ID_1", "ix_Part_Class_Child_Num"})
            s.run(QStringLiteral("drop index if exists %1").arg(QString::fromLatin1(ix)));
        break;
    default:
        // 3, 4, 23, 25, 32, 33, 35, 37, 39, 40, 41, 43 only (re)create
        // stored procedures, which are registered C++ functions here;
        // 55, 58, 59, 61, 62 and 63 do nothing.
        break;
    }
}

QString repeat1(int n) { return QString(n, QLatin1Char('1')); }

}  // namespace

// ---------------------------------------------------------------------------

void createRegistry(DbConnection& db)
{
    db.executeScript(QStringLiteral(
        "create table if not exists DBSet(id integer primary key autoincrement, DB_Name varchar(50) collate nocase,"
        " rq varchar(50), DB_Bz varchar(250), S_Name varchar(50) collate nocase, DB_ZT integer default 0);"));
}

QStringList accountSetTables()
{
    QStringList out;
    for (const TableDef& t : kCurrentTables) out << QString::fromUtf8(t.name);
    out << ProcedureObjects::ownTables();
    return out;
}

void createBaseSchema(DbConnection& db)
{
    asUnit(db, [&] {
        for (const TableDef& t : kBaseTables) db.execute(createText(t));
    });
}

namespace {
QString objectDefinitions()
{
    QString text = QString::number(kDataVersion);
    for (const char* ix : kIndexes) text += QString::fromUtf8(ix);
    return text + ProcedureObjects::definitions();
}
}  // namespace

void ensureIndexes(DbConnection& db)
{
    for (const char* ix : kIndexes) db.execute(QString::fromUtf8(ix));
    // The posting procedures' indexes, the account totals and the dqje triggers.
    ProcedureObjects::ensure(db);
    ProcedureObjects::writeStamp(db, objectDefinitions());
}

bool objectsCurrent(DbConnection& db) { return ProcedureObjects::isCurrent(db, objectDefinitions()); }

void createAccountSet(DbConnection& db)
{
    asUnit(db, [&] {
        for (const TableDef& t : kCurrentTables) db.execute(createText(t));
        ensureIndexes(db);
        renameIndexes(db);
        ProcedureObjects::writeStamp(db, objectDefinitions());

        // Operator admin ("01"): empty password, every right.
        db.execute(S("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Mobile,Chain_ID,Chain_Name,U_Setup,U_Purchase,"
                     "U_Sale,U_Kc,U_Money,U_Other,U_Member,U_POS,Mobile_Jbxx,Mobile_Xsgl,Mobile_Jhgl,Mobile_Kcgl,yhje)"
                     " values(:v0,:v1,'',1,1,1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16)"),
                   {S("01"), S("admin"), S("01"), S("总店"), repeat1(21), repeat1(25), repeat1(35), repeat1(17),
                    repeat1(10), repeat1(13), repeat1(11), repeat1(9), repeat1(16), repeat1(11), repeat1(7),
                    repeat1(9), Money::fromUnits(100)});
        // Root nodes of the goods and customer category trees.
        db.execute(S("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType,jf)"
                     " values(1,'0','00000001',:v0,0,0,0)"),
                   {S("所有类型")});
        db.execute(S("insert into Customer_Type(id,Father_Num,Child_Num,NoteName,Folder,FileType)"
                     " values(1,'0','00000001',:v0,0,0)"),
                   {S("所有客户")});
        db.execute(S("insert into Sys_Setup(CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS,SelectMH,POSws,SPidws,"
                     "SPid,MemberID,p_ys,p_pz,p_gn,SMS_TX,jfbz_add,jfbz_dec,POSws_zt,Tel,IC,IC_LX,IC_DK,IC_MM,xjyh,POSbz)"
                     " values('',:v0,0,0,0,0,0,5,0,0,'','','',1,'','',0,'',0,0,0,'',:v1,'')"),
                   {Money(), S("现金")});
        db.execute(S("insert into Company(C_Name,C_Address,C_PostalCode,C_Tel,C_Fax,C_Net)"
                     " values('','','','','','')"));
        // The rows the upgrade steps insert.
        db.execute(S("insert into SMS_SYS(hysr,hyjf,hyxf,Net,dhjf,Auto_dl,khxf) values(0,0,0,0,0,0,0)"));
        db.execute(S("insert into Member_JF(jf_zt,jf_je,jf_jf,jf_Double,jf_Double_zt,rq1,rq2,rq3,jf_Double_sr,"
                     "jf_Double_sl,jfxf,jf_tjsp) values(1,0,0,0,0,'','','',0,0,0,0)"));
        for (int v = 1; v <= kDataVersion; ++v) db.execute(S("insert into Data_ver(D_VER) values(:v0)"), {v});
    });
}

// What a first document needs in a new set: the cash account that
// Sys_Setup.xjyh names, one warehouse that admin may use, and the default
// customer (of the root type), and a first customer type under the root
// that the shop's own customers can take.
void addStarterRows(DbConnection& db)
{
    asUnit(db, [&] {
        db.execute(S("insert into Customer_Type(Type_Name,Father_Num,Child_Num,NoteName,Folder,FileType)"
                     " values(:v0,'00000001','00000002',:v0,0,0)"),
                   {S("普通客户")});
        db.execute(S("insert into Settlement(Settlement,S_Money,dqje) values(:v0,:v1,:v2)"), {S("现金"), Money(), Money()});
        db.execute(S("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values(:v0,:v1,'','')"),
                   {QDateTime::currentDateTime().toString(S("yyyyMMddhhmmss")), S("总仓")});
        db.execute(S("insert into U_Ware(U_Name,w_name) values(:v0,:v1)"), {S("admin"), S("总仓")});
        db.execute(S("insert into CustomerBasic(C_id,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Stop,"
                     "C_Money,C_Birthday,C_BZ,CarNO,Customer_Qcje,xszk,C_Personnel_Name,mr,mrsj)"
                     " values(:v0,:v1,:v2,:v3,'','','','',0,:v4,'','','',:v5,:v6,'',1,0)"),
                   {S("00001"), S("零售客户"), PinyinInitials(S("零售客户")), S("00000001"), Money(), Money(), Money::fromUnits(1)});
    });
}

int dataVersion(DbConnection& db) { return int(db.scalar(QStringLiteral("select coalesce(max(D_VER),0) from Data_ver")).toInt()); }

void upgradeStep(DbConnection& db, int version, bool firstTime)
{
    if (version < 1 || version > kDataVersion) return;
    Step s(db, firstTime);
    runStep(s, version);
}

void upgrade(DbConnection& db, bool manual, const std::function<void(int)>& progress)
{
    const int from = dataVersion(db);
    // A login runs the missing steps; the manual re-run runs every step,
    // those the set has already without their resetting statements.
    for (int v = manual ? 0 : from + 1; v <= kDataVersion; ++v) {
        if (progress) progress(v);
        const bool firstTime = v > dataVersion(db);
        asUnit(db, [&] {
            upgradeStep(db, v, firstTime);
            if (firstTime && v >= 1) db.execute(S("insert into Data_ver(D_VER) values(:v0)"), {v});
        });
    }
    // A login on a set whose objects are as this program makes them leaves
    // them be; the manual re-run makes them again.
    if (dataVersion(db) >= kDataVersion && (manual || !objectsCurrent(db))) asUnit(db, [&] { ensureIndexes(db); });
}

void writeTemplate(const QString& path)
{
    const QString tmp = path + QStringLiteral(".new");
    for (const QString& f : {tmp, tmp + QStringLiteral("-wal"), tmp + QStringLiteral("-shm")}) QFile::remove(f);
    {
        DbConnection db(tmp, DbConnection::Mode::OpenOrCreate);
        createAccountSet(db);
        addStarterRows(db);
        // One self-contained file: fold the log back and leave WAL mode.
        db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"));
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) throw DbError(QStringLiteral("无法写入模板文件 %1").arg(path));
}

QString templatePath() { return AppPaths::executableDir() + QStringLiteral("/Tovu_DB"); }

}  // namespace Schema
