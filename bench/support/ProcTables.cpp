#include "ProcTables.h"

#include "db/ProcedureObjects.h"

namespace ProcTables {

namespace {

const char* kTables = R"SQL(
create table if not exists PJ_CK(id varchar(100) collate nocase, Date_Time varchar(50), C_id varchar(100) collate nocase,
 C_Name varchar(200) collate nocase, W_Name varchar(100) collate nocase, InvoiceNO varchar(100), YS_je MONEY, SS_je MONEY,
 YH_je MONEY, Personnel_Name varchar(100) collate nocase, bz varchar(1000), dj_zt integer, Settlement varchar(100) collate nocase,
 SS MONEY, sm varchar(1000), HK_Date_Time varchar(50), YH MONEY, FK_xj MONEY, FK_czk MONEY, FK_xyk MONEY, FK_djq MONEY,
 U_Name varchar(100) collate nocase, XS_CB MONEY, Chain_ID varchar(100), FK_ZT bit, TH_Zt integer default 0, YFK_JE MONEY,
 dqje MONEY default 0, FK_JF MONEY default 0, XF_JF MONEY default 0, jf MONEY);
create table if not exists PJ_RK(id varchar(100) collate nocase, Date_Time varchar(50), Provide_id varchar(100) collate nocase,
 Provide_Name varchar(200) collate nocase, W_Name varchar(100) collate nocase, InvoiceNO varchar(100), YF_je MONEY, SF_je MONEY,
 YH_je MONEY, Personnel_Name varchar(100) collate nocase, bz varchar(1000), dj_zt integer, Settlement varchar(100) collate nocase,
 SF MONEY, Sm varchar(1000), YH MONEY, U_Name varchar(100) collate nocase, Chain_ID varchar(100), FK_ZT bit,
 TH_Zt integer default 0, YFK_JE MONEY, dqje MONEY default 0);
create table if not exists KhFk(Fk_ID varchar(100), Date_Time varchar(50), Fk_je MONEY, Settlement varchar(100) collate nocase,
 FkTo_ID varchar(100), zt integer, C_id varchar(100) collate nocase, C_Name varchar(200), Yh_je MONEY, Personnel_Name varchar(100));
create table if not exists GhsFk(Fk_ID varchar(100), Date_Time varchar(50), Fk_je MONEY, Settlement varchar(100) collate nocase,
 FkTo_ID varchar(100), zt integer, Provide_id varchar(100) collate nocase, Provide_Name varchar(200), Yh_je MONEY,
 Personnel_Name varchar(100));
create table if not exists Stock(id integer primary key autoincrement, W_Name varchar(100) collate nocase,
 P_ID varchar(100) collate nocase, Part_SL MONEY, Part_CB MONEY, Begin_SL MONEY, Part_Costing integer);
create table if not exists StockChange(Auto_ID integer primary key autoincrement, id varchar(100) collate nocase, Zt integer,
 Ztsm varchar(200), P_ID varchar(100) collate nocase, Dj MONEY, Sl MONEY, Cb MONEY, Date_Time varchar(50),
 U_Name varchar(100) collate nocase, W_Name varchar(100) collate nocase, DW_Name varchar(300) collate nocase,
 DW_ID varchar(100) collate nocase, bz varchar(1000), Settlement varchar(100) collate nocase, Personnel_Name varchar(100),
 KC_sl MONEY, InvoiceNO varchar(100), T_P_Unit varchar(100), T_P_Tm varchar(100), Useful_Life varchar(100), T_SL MONEY,
 Unit_SL MONEY, Chain_ID varchar(200), tcje MONEY, dzl MONEY, ch varchar(100) collate nocase, ys varchar(50), pz varchar(300),
 wx_zt integer default 0, Personnel_Name_wx varchar(100), tc MONEY, ze MONEY, Compare_ZW varchar(50));
create table if not exists khxsje(C_id varchar(50) collate nocase, P_id varchar(50) collate nocase, je MONEY, dzl MONEY,
 constraint event3_key primary key(C_id, P_id));
create table if not exists khxsthje(C_id varchar(50) collate nocase, P_id varchar(50) collate nocase, je MONEY, dzl MONEY,
 constraint event1_key primary key(C_id, P_id));
create table if not exists CfKb(id integer primary key autoincrement, P_ID_1 varchar(100) collate nocase,
 P_ID_2 varchar(100) collate nocase, sl MONEY, ZT integer);
create table if not exists T_Table(Auto_ID integer primary key autoincrement, id varchar(100) collate nocase,
 P_ID varchar(100) collate nocase, SL MONEY, DJ MONEY, dzl MONEY, U_Name varchar(100) collate nocase, bz varchar(1000),
 T_P_Unit varchar(100), T_P_Tm varchar(100), Useful_Life varchar(100), CH varchar(100) collate nocase, YS varchar(100),
 PZ varchar(400), sptj bit default 0, spbz varchar(200), ze MONEY, wx_zt integer, Part_SL MONEY, Personnel_Name varchar(100));
create table if not exists T_Table1(Auto_ID integer primary key autoincrement, id varchar(100) collate nocase,
 P_ID varchar(100) collate nocase, sl MONEY, dj MONEY, dzl MONEY, U_Name varchar(100) collate nocase, bz varchar(1000),
 ZE MONEY, T_P_Unit varchar(100), T_P_Tm varchar(100), Useful_Life varchar(100), ch varchar(100) collate nocase,
 ys varchar(100), pz varchar(400));
create table if not exists T_OpenTempSP(id varchar(50) collate nocase, P_ID varchar(50) collate nocase, T_P_Unit varchar(50),
 T_P_Tm varchar(50), SL MONEY, DJ MONEY, dzl MONEY, ZE MONEY, W_Name varchar(50), WX_ZT integer, Personnel_Name varchar(50),
 Provide_id varchar(50), Provide_Name varchar(200), Date_Time varchar(50), InvoiceNO varchar(50), zt integer, SaveZT integer,
 bz varchar(250), U_Name varchar(50) collate nocase, Useful_Life varchar(50), Auto_ID integer primary key autoincrement,
 Chain_ID varchar(100), JhRQ varchar(50), YFJE MONEY, Settlement varchar(100), T_SL MONEY, dj_bz varchar(250),
 Select_zt bit default 0, CH varchar(50), YS varchar(50), PZ varchar(50));
create table if not exists TempSheet(id varchar(100) collate nocase, Zt integer, Savezt integer, P_ID varchar(100) collate nocase,
 sl MONEY, dj MONEY, dzl MONEY, W_Name varchar(100), Provide_id varchar(100), Provide_Name varchar(200) collate nocase,
 Date_Time varchar(50), InvoiceNO varchar(100), bz varchar(1000), Personnel_Name varchar(100) collate nocase,
 T_P_Unit varchar(100), T_P_Tm varchar(100), Useful_Life varchar(100), CH varchar(100) collate nocase, YS varchar(100),
 PZ varchar(400), Chain_ID varchar(100), JhRQ varchar(50), YFJE MONEY, Settlement varchar(100), dj_bz varchar(250),
 sptj bit default 0, Temp_SL MONEY default 0, Temp_DateTime varchar(50), CarNO varchar(50), u_name varchar(50),
 wx_zt integer, ze MONEY);
create table if not exists PartBasic(P_ID varchar(100) collate nocase primary key, P_Name varchar(200) collate nocase,
 P_NameShort varchar(100) collate nocase, P_Type varchar(100) collate nocase, P_Specifications varchar(100),
 P_Tm varchar(50) collate nocase, P_Tm1 varchar(50) collate nocase, P_Brand varchar(100) collate nocase, P_Unit varchar(20),
 P_A_Unit varchar(20), Unit_Connec MONEY, Unit_Connec_BZ varchar(50), P_Costing varchar(20), P_StockUp MONEY,
 P_StockDown MONEY, P_Useful_Life integer, P_Address varchar(100), P_BZ varchar(500), P_StopUse bit default 0,
 P_PurchasePrice1 MONEY, P_PurchasePrice2 MONEY, P_PurchasePrice3 MONEY, P_TradePrice1 MONEY, P_TradePrice2 MONEY,
 P_TradePrice3 MONEY, P_RetailPrice MONEY, P_MinimumPrice MONEY, P_Member_Price MONEY, Lately_PurchasePrice MONEY,
 tc integer default 0, Tc_Money MONEY, p_pz varchar(500), p_gn varchar(500), Kc_SP integer default 0, P_jf integer default 0,
 P_jf_zt bit default 0, bxq integer default 0);
create table if not exists Part_Class(Father_Num varchar(20), Child_Num varchar(20) collate nocase, NoteName varchar(100),
 Folder bit, FileType integer, jf integer default 0);
create table if not exists CustomerBasic(C_id varchar(100) collate nocase primary key, C_Name varchar(200) collate nocase,
 C_NameShort varchar(100) collate nocase, C_Type varchar(20), C_Linkman varchar(50), C_Tel varchar(50), C_Address varchar(200),
 C_ZT integer, C_Stop bit default 0, C_Money MONEY default 0, C_Birthday varchar(50), C_BZ varchar(500), CarNO varchar(50),
 Customer_Qcje MONEY default 0, xszk MONEY default 10000, C_Personnel_Name varchar(100), mr bit default 0,
 mrsj integer default 0);
create table if not exists Customer_Type(id integer, Type_Name varchar(50), Father_Num varchar(20),
 Child_Num varchar(20) collate nocase, NoteName varchar(50), Folder bit, FileType integer);
create table if not exists ProvideBasic(Provide_id varchar(100) collate nocase primary key,
 Provide_Name varchar(200) collate nocase, Provide_NameShort varchar(100) collate nocase, Provide_Linkman varchar(50),
 Provide_Tel varchar(50), Provide_Address varchar(200), Provide_BZ varchar(500), Provide_Money MONEY default 0,
 Provide_Stop bit default 0, Provide_Qcje MONEY default 0, mr bit default 0);
create table if not exists WareBasic(id varchar(20), W_Name varchar(100) collate nocase, Chain_Name varchar(100),
 Chain_ID varchar(100));
create table if not exists Member(M_ID varchar(50) collate nocase primary key, M_Name varchar(100), M_NameShort varchar(50),
 M_Type varchar(50) collate nocase, M_Sex varchar(10), M_Birthday varchar(50), BirState integer, M_Tel varchar(50),
 M_Address varchar(200), M_Credentials varchar(50), M_Pass varchar(50), M_Money MONEY default 0, M_Integral MONEY default 0,
 M_Consume MONEY default 0, M_State integer default 0, Add_RQ varchar(50), End_Data varchar(50), U_Name varchar(50),
 M_Bz varchar(200), Chain_ID varchar(100), SrSMS_ZT varchar(50), End_Rq varchar(50), zdsj bit default 0);
create table if not exists Member_Type(M_T_Name varchar(50) collate nocase, Dzl MONEY, M_T_Jf MONEY, sx MONEY default 0,
 xx MONEY default 0, sjbz varchar(200));
create table if not exists M_Money(M_ID varchar(50), M_DataTime varchar(50), M_M_Money MONEY, M_Yh_Money MONEY,
 M_M_bz varchar(200), Settlement varchar(100) collate nocase, U_Name varchar(50), Chain_ID varchar(100), dqje MONEY default 0);
create table if not exists Member_JF(jf_zt integer, jf_je MONEY, jf_jf MONEY, jf_Double bit, jf_Double_zt integer,
 rq1 varchar(50), rq2 varchar(50), rq3 varchar(50), jf_Double_sr bit, jf_Double_sl integer, jfxf MONEY, jf_tjsp bit);
create table if not exists Settlement(Settlement varchar(100) collate nocase, S_Money MONEY default 0, dqje MONEY default 0);
create table if not exists Fy_Sr_jl(id integer primary key autoincrement, rq varchar(50), mc varchar(100), je MONEY,
 Settlement varchar(100) collate nocase, Personnel_Name varchar(100), U_Name varchar(50), bz varchar(200), zt integer,
 dqje MONEY default 0);
create table if not exists Xj_Yh_jl(rq varchar(50), mc varchar(100) collate nocase, je MONEY, sm varchar(200), bz varchar(200),
 Personnel_Name varchar(100), U_Name varchar(50), T_ID varchar(20), dqje MONEY default 0);
create table if not exists Users(id text collate nocase, U_Name text collate nocase, U_Pass text, U_Ht bit, U_Qt bit);
create table if not exists UseLog(Date_Time varchar(50), U_Name varchar(50), Content text);
)SQL";

}  // namespace

void create(DbConnection& db)
{
    db.begin();
    try {
        db.executeScript(QString::fromUtf8(kTables));
        ProcedureObjects::ensure(db);
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace ProcTables
