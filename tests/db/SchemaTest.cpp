// The account-set schema: a new set, the upgrade from version 0, the manual
// re-run, and the template file.

#include "db/Schema.h"
#include "db/StockBatches.h"

#include "Engines.h"
#include "TestHome.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The literals in these tests hold Chinese text, so they are decoded as UTF-8 whatever the locale
// of the machine.
QString S(const char* t) { return QString::fromUtf8(t); }

std::unique_ptr<DbConnection> openFile(const TestHome& home, const char* name)
{
    return std::make_unique<DbConnection>(home.file(S(name)));
}

// The schema on both engines: each database a test opens is a new one.
class AccountSet : public ::testing::TestWithParam<Engine> {
protected:
    // The database object stays in bases_ while the caller gets only the connection. Each call
    // adds another database, so one test can hold several side by side, as the upgrade tests do
    // with "fresh.db" and "old.db".
    std::unique_ptr<DbConnection> openDb(const TestHome& home, const char* name)
    {
        bases_.push_back(std::make_unique<TestDatabase>(GetParam(), home, S(name)));
        return std::make_unique<DbConnection>(bases_.back()->path());
    }
    // Runs after the test body has returned, so the connections held in its local variables are
    // closed before their databases are dropped.
    void TearDown() override { bases_.clear(); }

private:
    std::vector<std::unique_ptr<TestDatabase>> bases_;
};

// Lists the user tables by name, without SQLite's internal ones. The same catalogue query has to
// work on both engines, since every parameterised test goes through it.
QStringList tables(DbConnection& db)
{
    QStringList out;
    const ResultSet rs =
        db.select(S("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

// Every column of a table as "name type notnull default pk", without regard
// to the order of the columns.
QSet<QString> columnSet(DbConnection& db, const QString& table)
{
    QSet<QString> out;
    const ResultSet rs = db.select(S("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(:v0)"), {table});
    // Names are lowered and types raised, so a column spelled differently by two routes to the
    // schema still compares equal. The default is compared as its SQL text, so two spellings of
    // the same default count as different.
    for (int r = 0; r < rs.rowCount(); ++r)
        out.insert(QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(rs.at(r, 0).toString().toLower(), rs.at(r, 1).toString().toUpper(),
                            rs.at(r, 2).toString(), rs.at(r, 3).toString(), rs.at(r, 4).toString()));
    return out;
}

// Maps column names to types. The names keep their spelling here, unlike in columnSet, so a lookup
// in this map is case-sensitive.
QMap<QString, QString> columnTypes(DbConnection& db, const QString& table)
{
    QMap<QString, QString> out;
    const ResultSet rs = db.select(S("select name, type from pragma_table_info(:v0)"), {table});
    for (int r = 0; r < rs.rowCount(); ++r) out.insert(rs.at(r, 0).toString(), rs.at(r, 1).toString().toUpper());
    return out;
}

// Describes each index as table, name and columns; an index ix_CfKb_P_ID_1 on CfKb(P_ID_1) becomes
// "CfKb.ix_CfKb_P_ID_1(P_ID_1,". Uniqueness and a partial index's condition are not in the text,
// so two sets can compare equal here and still differ in those.
QSet<QString> indexSet(DbConnection& db)
{
    QSet<QString> out;
    // SQLite makes the autoindexes itself for unique and primary key constraints and numbers their
    // names, so they are left out.
    const ResultSet rs = db.select(
        S("select name, tbl_name from sqlite_master where type='index' and name not like 'sqlite_autoindex%'"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString cols;
        // The order of the columns decides which lookups an index can serve, so it is kept, unlike
        // the order of a table's columns.
        const ResultSet ic = db.select(S("select name from pragma_index_info(:v0) order by seqno"), {rs.at(r, 0)});
        for (int c = 0; c < ic.rowCount(); ++c) cols += ic.at(c, 0).toString() + QLatin1Char(',');
        out.insert(rs.at(r, 1).toString() + QLatin1Char('.') + rs.at(r, 0).toString() + QLatin1Char('(') + cols);
    }
    return out;
}

// Returns the recorded versions in rising order. It is a list and not a set, so a step recorded
// twice shows up as a difference from allSteps.
QList<int> versions(DbConnection& db)
{
    QList<int> out;
    const ResultSet rs = db.select(S("select D_VER from Data_ver order by D_VER"));
    for (int r = 0; r < rs.rowCount(); ++r) out << int(rs.at(r, 0).toInt());
    return out;
}

// The record a set at the current version must hold: 1 to kDataVersion with no gap. Version 0 is
// the bare base schema and has no row of its own.
QList<int> allSteps()
{
    QList<int> v;
    for (int i = 1; i <= Schema::kDataVersion; ++i) v << i;
    return v;
}

// The server checks its own pages; only a file can be checked here.
QString integrity(DbConnection& db)
{
    return db.isServer() ? S("ok") : db.scalar(S("PRAGMA integrity_check")).toString();
}

// Columns other code depends on, by table, as the schema documents them
// ("$" marks a MONEY column, "#" an INTEGER, "!" a bit).
const std::vector<std::pair<const char*, const char*>> kExpected = {
    {"PJ_CK",
     "id Date_Time C_id C_Name W_Name InvoiceNO $YS_je $SS_je $YH_je Personnel_Name bz #dj_zt Settlement $SS sm "
     "HK_Date_Time $YH $FK_xj $FK_czk $FK_xyk $FK_djq U_Name $XS_CB Chain_ID !FK_ZT #TH_Zt $YFK_JE $dqje $FK_JF "
     "$XF_JF jf CarNO CType JC_Date_Time Linkman Tel $Other_je $pj_je $wx_je $T_SS_je $T_YH_je"},
    {"PJ_RK",
     "id Date_Time Provide_id Provide_Name W_Name InvoiceNO $YF_je $SF_je $YH_je Personnel_Name bz #dj_zt "
     "Settlement $SF Sm $YH U_Name Chain_ID !FK_ZT #TH_Zt $YFK_JE $dqje $T_SF_je $T_YH_je"},
    {"KhFk", "Fk_ID Date_Time $Fk_je Settlement FkTo_ID #zt C_id C_Name $Yh_je Personnel_Name"},
    {"GhsFk", "Fk_ID Date_Time $Fk_je Settlement FkTo_ID #zt Provide_id Provide_Name $Yh_je Personnel_Name"},
    {"Del_pj",
     "id Date_Time dw_id dw_Name W_Name InvoiceNO $yfk_je $pj_je $wx_je $Other_je $YS_je $SS_je $YH_je "
     "Personnel_Name bz #dj_zt Settlement $SS sm HK_Date_Time $YH CarNO CType JC_Date_Time Linkman Tel U_Name"},
    {"Del_StockChange",
     "id #Zt Ztsm P_ID $Dj $Sl $Cb Date_Time U_Name W_Name DW_Name DW_ID bz Settlement Personnel_Name $KC_sl "
     "InvoiceNO #wx_zt Personnel_Name_wx $tc $ze $dzl CH YS PZ T_P_Unit T_P_Tm"},
    {"Stock", "#id W_Name P_ID $Part_SL $Part_CB $Begin_SL #Part_Costing"},
    {"StockChange",
     "#Auto_ID id #Zt Ztsm P_ID $Dj $Sl $Cb Date_Time U_Name W_Name DW_Name DW_ID bz Settlement Personnel_Name "
     "$KC_sl InvoiceNO T_P_Unit T_P_Tm Useful_Life $T_SL $Unit_SL Chain_ID $tcje $dzl ch ys pz #wx_zt "
     "Personnel_Name_wx $tc $ze Compare_ZW"},
    {"StockPD",
     "#id pd_id Date_Time W_Name P_ID P_Name P_Type P_Unit $Part_SL $Part_CB $PD_SL #PDZT Personnel_Name U_Name "
     "T_P_Unit T_P_Tm Unit_Connec P_Costing PD_BZ PD_FW Chain_ID P_A_Unit Unit_Connec_BZ P_Brand"},
    {"khxsje", "C_id P_id $je $dzl"},
    {"CfKb", "#id P_ID_1 P_ID_2 $sl #ZT"},
    {"ghsjb", "#id djid rq dw_id dw_name ygmc $yfje $sfje #zfzt fkfs bz u_name p_id ys ch $dj $dj1 spbz"},
    {"T_Table",
     "#Auto_ID id P_ID $SL $DJ $dzl U_Name bz T_P_Unit T_P_Tm Useful_Life CH YS PZ !sptj spbz $ze #wx_zt "
     "$Part_SL Personnel_Name"},
    {"T_Table1", "#Auto_ID id P_ID $sl $dj $dzl U_Name bz $ZE T_P_Unit T_P_Tm Useful_Life ch ys pz"},
    {"T_OpenTempSP",
     "id P_ID T_P_Unit T_P_Tm $SL $DJ $dzl $ZE W_Name #WX_ZT Personnel_Name Provide_id Provide_Name Date_Time "
     "InvoiceNO #zt #SaveZT bz U_Name Useful_Life #Auto_ID Chain_ID JhRQ $YFJE Settlement $T_SL dj_bz !Select_zt "
     "CH YS PZ"},
    {"TempSheet",
     "id #Zt #Savezt P_ID $sl $dj $dzl W_Name Provide_id Provide_Name Date_Time InvoiceNO bz Personnel_Name "
     "T_P_Unit T_P_Tm Useful_Life CH YS PZ Chain_ID JhRQ $YFJE Settlement dj_bz !sptj $Temp_SL Temp_DateTime "
     "CarNO u_name #wx_zt $ze XSDD_ID"},
    {"PartBasic",
     "P_ID P_Name P_NameShort P_Type P_Specifications P_Tm P_Tm1 P_Brand P_Unit P_A_Unit Unit_Connec "
     "Unit_Connec_BZ P_Costing P_StockUp P_StockDown P_Useful_Life P_Address P_BZ !P_StopUse $P_PurchasePrice1 "
     "$P_PurchasePrice2 $P_PurchasePrice3 $P_TradePrice1 $P_TradePrice2 $P_TradePrice3 $P_RetailPrice "
     "$P_MinimumPrice $P_Member_Price $Lately_PurchasePrice #tc $Tc_Money p_pz p_gn #Kc_SP #P_jf !P_jf_zt #bxq"},
    {"Part_Class", "#ID Father_Num Child_Num NoteName !Folder #FileType #jf"},
    {"Part_Money", "#id P_ID $dzl !sptj $tjje $hytjje #rq_zt rq1 rq2 rq3 !dxzk Chain_ID #zsz_zt"},
    {"cxfa", "id rq P_ID ksrq jzrq !zt $xssl zsfs u_name bz"},
    {"CustomerBasic",
     "C_id C_Name C_NameShort C_Type C_Linkman C_Tel C_Address C_ZT !C_Stop $C_Money C_Birthday C_BZ CarNO "
     "$Customer_Qcje $xszk C_Personnel_Name !mr #mrsj"},
    {"Customer_Type", "#id Type_Name Father_Num Child_Num NoteName !Folder #FileType"},
    {"ProvideBasic",
     "Provide_id Provide_Name Provide_NameShort Provide_Linkman Provide_Tel Provide_Address Provide_BZ "
     "$Provide_Money !Provide_Stop $Provide_Qcje !mr"},
    {"PersonnelBasic",
     "Personnel_id Personnel_Name Personnel_NameShort Personnel_Section Personnel_Group !Personnel_Repair "
     "!Personnel_Stop Personnel_BZ #Personnel_Tc $Personnel_Tc_Je Chain_Name"},
    {"WareBasic", "id W_Name Chain_Name Chain_ID"},
    {"U_Ware", "#id U_Name w_name"},
    {"Member",
     "M_ID M_Name M_NameShort M_Type M_Sex M_Birthday #BirState M_Tel M_Address M_Credentials M_Pass $M_Money "
     "$M_Integral $M_Consume #M_State Add_RQ End_Data U_Name M_Bz Chain_ID SrSMS_ZT End_Rq !zdsj"},
    {"Member_Type", "M_T_Name $Dzl $M_T_Jf $sx $xx sjbz"},
    {"M_Money", "M_ID M_DataTime $M_M_Money $M_Yh_Money M_M_bz Settlement U_Name Chain_ID $dqje"},
    {"Member_JF", "#jf_zt $jf_je $jf_jf !jf_Double #jf_Double_zt rq1 rq2 rq3 !jf_Double_sr #jf_Double_sl $jfxf !jf_tjsp"},
    {"SMS_SYS", "SMS_Name SMS_Pass !hysr hysr_nr !hyjf hyjf_nr !hyxf hyxf_nr #Net !dhjf dhjf_nr !Auto_dl !khxf khxf_nr"},
    {"Settlement", "Settlement $S_Money $dqje"},
    {"Fy_Sr_jl", "#id rq mc $je Settlement Personnel_Name U_Name bz #zt $dqje"},
    {"Xj_Yh_jl", "rq mc $je sm bz Personnel_Name U_Name T_ID $dqje"},
    {"Users",
     "id U_Name U_Pass !U_Ht !U_Qt !U_Mobile Chain_ID Chain_Name U_Setup U_Purchase U_Sale U_Kc U_Money U_Other "
     "U_Member U_POS Mobile_Jbxx Mobile_Xsgl Mobile_Jhgl Mobile_Kcgl mryg $yhje"},
    {"UseLog", "Date_Time U_Name Content"},
    {"Often", "Form Sender #zt Caption"},
    {"Sys_Setup",
     "CarID $PurchasePrice_TS !P_MinimumPrice_TS !Fkc !CK_TS !SelectMH #POSws #SPidws !SPid !MemberID p_ys p_pz "
     "p_gn !SMS_TX jfbz_add jfbz_dec !POSws_zt Tel !IC #IC_LX #IC_DK IC_MM xjyh POSbz"},
    {"Data_ver", "#D_VER"},
};

// The 61 table names of an account set, compared exactly with what the database holds. A table
// added to the schema must be added here, and the count in the test of a new set raised with it.
const char* const kAllTables =
    "PJ_CK PJ_RK KhFk GhsFk Del_pj Del_StockChange Stock StockChange CB_Change StockPD khxsje khxsthje CfKb chbg "
    "ghsjb Quotations FcWx T_Table T_Table1 T_OpenTempSP TempSheet PartBasic Part_Class P_Unit P_Type P_Brand "
    "Part_Money Part_Money_mx Member_dzl cxfa cxfamx CustomerBasic Customer_Type C_CarBasic ProvideBasic "
    "PersonnelBasic Personnel_Tc WareBasic U_Ware Chain Company RepairBasic Member Member_Type M_Money M_Integral "
    "Member_JF hyczyh SMS_SYS SMS_Record Settlement Fy_Sr Fy_Sr_jl Xj_Yh_jl Users UseLog Often Sys_Setup Data_ver "
    "Settlement_Total StockChange_Total";

// Checks the tables exactly but the columns one way only: a column named in kExpected must exist,
// while further columns pass unnoticed. Columns dropped by mistake are therefore caught, and new
// ones need no change here.
void expectAccountSetShape(DbConnection& db)
{
    QStringList want = S(kAllTables).split(QLatin1Char(' '));
    // Both lists are sorted by the same rule before they are compared. The query's own order may
    // put upper case before lower case, so "cxfa" could land elsewhere than in this list. The
    // comparison itself still minds case.
    want.sort(Qt::CaseInsensitive);
    QStringList have = tables(db);
    have.sort(Qt::CaseInsensitive);
    EXPECT_EQ(have, want);
    for (const auto& [table, cols] : kExpected) {
        const QMap<QString, QString> types = columnTypes(db, S(table));
        for (QString c : S(cols).split(QLatin1Char(' '))) {
            QString type;
            if (c.startsWith(QLatin1Char('$'))) {
                type = S("MONEY");
            } else if (c.startsWith(QLatin1Char('#'))) {
                type = S("INTEGER");
            } else if (c.startsWith(QLatin1Char('!'))) {
                type = S("BIT");
            }
            // The mark is cut off before the lookup: "$YS_je" asks for a column YS_je of type
            // MONEY. A name without a mark, such as "bz", is checked for presence alone.
            if (!type.isEmpty()) c.remove(0, 1);
            // A missing column ends this function at once, but not the test that called it, which
            // goes on with its next line.
            ASSERT_TRUE(types.contains(c)) << table << "." << c.toStdString();
            if (!type.isEmpty()) {
                EXPECT_EQ(types.value(c), type) << table << "." << c.toStdString();
            }
        }
    }
}

TEST_P(AccountSet, NewSetHasEveryTableColumnAndBaseRow)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createAccountSet(*db);
    expectAccountSetShape(*db);
    EXPECT_EQ(Schema::accountSetTables().size(), 61);
    // A set made in one go records the steps just like an upgraded one. Without these rows the
    // next login would take the steps as outstanding.
    EXPECT_EQ(versions(*db), allSteps());
    EXPECT_EQ(Schema::dataVersion(*db), Schema::kDataVersion);
    EXPECT_EQ(integrity(*db), S("ok"));

    const ResultSet admin = db->select(S("select * from Users"));
    ASSERT_EQ(admin.rowCount(), 1);
    EXPECT_EQ(admin.at(0, S("id")).toString(), S("01"));
    EXPECT_EQ(admin.at(0, S("U_Name")).toString(), S("admin"));
    EXPECT_EQ(admin.at(0, S("U_Pass")).toString(), QString());
    // Compares length and content together: 35 characters, each of them '1', and 21 of them in the
    // next check.
    EXPECT_EQ(admin.at(0, S("U_Sale")).toString(), QString(35, QLatin1Char('1')));
    EXPECT_EQ(admin.at(0, S("U_Setup")).toString(), QString(21, QLatin1Char('1')));
    EXPECT_EQ(admin.at(0, S("yhje")).toMoney(), Money::fromUnits(100));

    EXPECT_EQ(db->scalar(S("select NoteName from Part_Class where Child_Num='00000001' and Father_Num='0'")).toString(),
              S("所有类型"));
    EXPECT_EQ(db->scalar(S("select ID from Part_Class where Child_Num='00000001'")).toInt(), 1);
    EXPECT_EQ(db->scalar(S("select NoteName from Customer_Type where Child_Num='00000001' and Father_Num='0'")).toString(),
              S("所有客户"));
    // These tables hold their settings in a single row, so a second base row would be as wrong as
    // a missing one.
    for (const char* one : {"Sys_Setup", "Company", "SMS_SYS", "Member_JF"})
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from %1").arg(S(one))).toInt(), 1) << one;
    const ResultSet set = db->select(S("select * from Sys_Setup"));
    EXPECT_EQ(set.at(0, S("SMS_TX")).toInt(), 1);
    EXPECT_EQ(set.at(0, S("xjyh")).toString(), S("现金"));
    EXPECT_EQ(set.at(0, S("SPidws")).toInt(), 5);
    EXPECT_EQ(db->scalar(S("select jf_zt from Member_JF")).toInt(), 1);

    // Money defaults are scaled: a new price setting has rate 1, codes and
    // names compare without regard to case.
    db->execute(S("insert into Part_Money(P_ID) values('a1')"));
    // Money is stored as a whole number of ten-thousandths, so a default written as plain 1 in the
    // schema would read back as 0.0001 and fail here.
    EXPECT_EQ(db->scalar(S("select dzl from Part_Money")).toMoney(), Money::fromUnits(1));
    db->execute(S("insert into PartBasic(P_ID,P_Name) values('Ab1','x')"));
    EXPECT_EQ(db->scalar(S("select count(*) from PartBasic where P_ID='aB1'")).toInt(), 1);

    // The schema stays readable without the program's own functions.
    const ResultSet sql = db->select(S("select sql from sqlite_master where sql is not null"));
    for (int r = 0; r < sql.rowCount(); ++r)
        EXPECT_FALSE(sql.at(r, 0).toString().contains(S("GBK"), Qt::CaseInsensitive));

    // A second creation on the same file fails and changes nothing.
    EXPECT_THROW(Schema::createAccountSet(*db), DbError);
    // A creation that failed only after writing its base rows would leave a second operator here.
    EXPECT_EQ(db->scalar(S("select count(*) from Users")).toInt(), 1);
}

// Holds the two routes to the current schema together: creation in one go, and the base schema
// followed by every step. A change made on one route alone shows up as a difference in the tables,
// columns or indexes.
TEST_P(AccountSet, BaseSchemaUpgradedEqualsNewSet)
{
    TestHome home;
    auto fresh = openDb(home, "fresh.db");
    Schema::createAccountSet(*fresh);
    auto old = openDb(home, "old.db");
    Schema::createBaseSchema(*old);
    EXPECT_EQ(Schema::dataVersion(*old), 0);
    QList<int> seen;
    // The callback is given the number of each step as it runs, so the list shows both which steps
    // ran and in what order. An upgrade at login starts at step 1.
    Schema::upgrade(*old, false, [&](int v) { seen << v; });
    EXPECT_EQ(seen, allSteps());
    EXPECT_EQ(versions(*old), allSteps());

    // Stops the test when the tables differ, because the loop below looks up each table of the new
    // set in the upgraded one.
    ASSERT_EQ(tables(*old), tables(*fresh));
    for (const QString& t : tables(*fresh)) EXPECT_EQ(columnSet(*old, t), columnSet(*fresh, t)) << t.toStdString();
    EXPECT_EQ(indexSet(*old), indexSet(*fresh));
    EXPECT_EQ(integrity(*old), S("ok"));

    // A set at the current version runs no step at login.
    seen.clear();
    Schema::upgrade(*old, false, [&](int v) { seen << v; });
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(versions(*old), allSteps());
}

// A set that had the movement indexes no lookup reads loses them at its
// next login, and keeps those the postings and lookups use.
TEST_P(AccountSet, SetAtVersion48LosesTheUnusedMovementIndexes)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createAccountSet(*db);
    // Turns a current set into one of version 48: the two unused indexes come back, two later ones
    // go, and the batch index gets another condition. Deleting the rows from 49 on makes the
    // upgrade run those steps again. Whatever else they bring is already in this set, so they must
    // also work where their result exists.
    db->executeScript(S("create index ix_StockChange_P_ID on StockChange(P_ID, W_Name, Zt);"
                        "create index ix_StockChange_DW_ID on StockChange(DW_ID);"
                        "drop index ix_StockChange_Personnel_Name;"
                        "drop index ix_StockChange_Personnel_Name_wx;"
                        "drop index ix_StockChange_batch;"
                        "create index ix_StockChange_batch on StockChange(P_ID, W_Name, Auto_ID)"
                        " where T_SL > 0 and Zt in (1,2,5,8,10,12,16);"
                        "delete from Data_ver where D_VER >= 49;"));
    Schema::upgrade(*db);
    EXPECT_EQ(versions(*db), allSteps());
    // The comparison with 1 answers false for a missing index; the name is bound as a parameter,
    // so one lambda serves both lists.
    const auto has = [&](const char* ix) {
        return db->scalar(S("select count(*) from sqlite_master where type='index' and name=:v0"), {S(ix)}).toInt() == 1;
    };
    for (const char* gone : {"ix_StockChange_P_ID", "ix_StockChange_DW_ID"}) EXPECT_FALSE(has(gone)) << gone;
    // The renames' indexes (step 50) stay beside those of the postings and lookups.
    for (const char* kept : {"ix_StockChange_id", "ix_StockChange_batch", "ix_StockChange_instock", "ix_StockChange_ch",
                             "ix_StockChange_goods_time", "ix_StockChange_Date_Time", "ix_StockChange_user", "ix_StockChange_dw",
                             "ix_StockChange_Personnel_Name", "ix_StockChange_Personnel_Name_wx", "ix_StockChange_Settlement",
                             "ix_StockChange_Zt_Date_Time", "ix_StockChange_sale_lines", "ix_StockChange_last_sale",
                             "ix_StockChange_pos", "ix_StockChange_journal", "ix_StockChange_goods_purchases",
                             "ix_StockChange_goods_sales"})
        EXPECT_TRUE(has(kept)) << kept;
    // The list above has 18 names, so this total rules out any index not named there. A new index
    // on StockChange needs both its name in the list and a higher number here.
    EXPECT_EQ(db->scalar(S("select count(*) from sqlite_master where type='index' and tbl_name='StockChange'")).toInt(), 18);
    // The partial index is made again with the condition the lookups write
    // (the server keeps no index texts).
    if (!db->isServer()) {
        // SQLite keeps the text of the create statement, and the where clause stands at its end.
        // It uses a partial index only if the query's own condition implies that of the index, so
        // both must be built from the same inStockSql text.
        EXPECT_TRUE(db->scalar(S("select sql from sqlite_master where name='ix_StockChange_batch'"))
                        .toString()
                        .endsWith(StockBatches::inStockSql()));
    }
}

// Indexes whose lookups another index serves (it starts with the same
// columns) go at the next login of a set that still has them.
TEST_P(AccountSet, SetAtVersion64LosesTheIndexesAnotherServes)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createAccountSet(*db);
    const char* const covered[] = {"ix_CfKb_P_ID_1", "ix_Part_Class_Child_Num"};
    // Taken before the two indexes are put back. The comparison at the end then shows that they
    // are gone and also that the upgrade took no other index with them.
    const QSet<QString> current = indexSet(*db);
    db->executeScript(S("create index ix_CfKb_P_ID_1 on CfKb(P_ID_1);"
                        "create index ix_Part_Class_Child_Num on Part_Class(Child_Num);"
                        "delete from Data_ver where D_VER > 64;"));
    Schema::upgrade(*db);
    EXPECT_EQ(versions(*db), allSteps());
    for (const char* ix : covered)
        EXPECT_EQ(db->scalar(S("select count(*) from sqlite_master where type='index' and name=:v0"), {S(ix)}).toInt(), 0) << ix;
    // The indexes that serve those lookups stay.
    EXPECT_EQ(indexSet(*db), current);
}

// Starts from the base schema filled with old rows, runs all steps at once and checks what became
// of each row.
TEST_P(AccountSet, UpgradeConvertsOldData)
{
    TestHome home;
    auto db = openDb(home, "old.db");
    Schema::createBaseSchema(*db);
    // The rows come in contrasts, one that a step must change beside one it must leave: a customer
    // whose type is in the list and one whose type is not, P_Tm '0' and '690', an operator id that
    // is too long and two that are not. The last one, Sys_Setup, gets only CarID, so its other
    // settings must come from the steps.
    db->executeScript(S(
        "insert into Customer_Type(Type_Name) values('批发'),('零售');"
        "insert into CustomerBasic(C_id,C_Name,C_Type) values('k1','甲','零售'),('k2','乙','其它');"
        "insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values('0','00000001','所有车型',0,0);"
        "insert into PartBasic(P_ID,P_Name,P_Tm) values('p1','机','0'),('p2','壳','690');"
        "insert into WareBasic(id,W_Name) values('20240101120000','总仓'),('20240101120001','门店');"
        "insert into Users(id,U_Name,U_Pass) values('abc','张','x'),('01','admin',''),('02','李','');"
        "insert into TempSheet(id,Zt,Savezt,P_ID,sl,Date_Time) values('T-1',4,0,'p1',30000,'2024-01-02 10:00:00');"
        "insert into Member(M_ID,M_Name) values('m1','王');"
        "insert into StockChange(id,Zt,P_ID,DW_ID,Date_Time) values('LS1',4,'p1','m1','2024-03-01 09:00:00'),"
        " ('LS2',5,'p1','m1','2024-03-05 09:00:00'),('CK1',4,'p1','m1','2024-04-01 09:00:00');"
        "insert into Member_Type(M_T_Name) values('金卡');"
        "insert into Often(Form,Sender,zt,Caption) values('a','b',1,'c');"
        "insert into Sys_Setup(CarID) values('');"));
    Schema::upgrade(*db);

    // Customer types hang under "所有客户" and customers hold the codes.
    EXPECT_EQ(db->scalar(S("select count(*) from Customer_Type where Father_Num='0' and Child_Num='00000001'")).toInt(), 1);
    // The two old types move below the new root row, which the check above found exactly once.
    EXPECT_EQ(db->scalar(S("select count(*) from Customer_Type where Father_Num='00000001'")).toInt(), 2);
    // The types are coded in the order they were entered, so the second one is '2', and customer
    // k1 swaps the name for that code. Customer k2 names a type that is not in the list and keeps
    // its text.
    EXPECT_EQ(db->scalar(S("select NoteName from Customer_Type where Child_Num='2'")).toString(), S("零售"));
    EXPECT_EQ(db->scalar(S("select C_Type from CustomerBasic where C_id='k1'")).toString(), S("2"));
    EXPECT_EQ(db->scalar(S("select C_Type from CustomerBasic where C_id='k2'")).toString(), S("其它"));
    EXPECT_EQ(db->scalar(S("select xszk from CustomerBasic where C_id='k1'")).toMoney(), Money::fromUnits(1));
    // The old root row was inserted with another caption; the upgrade rewrites it to the one a new
    // set starts with.
    EXPECT_EQ(db->scalar(S("select NoteName from Part_Class")).toString(), S("所有类型"));
    EXPECT_EQ(db->scalar(S("select P_Tm from PartBasic where P_ID='p1'")).toString(), QString());
    EXPECT_EQ(db->scalar(S("select P_Tm from PartBasic where P_ID='p2'")).toString(), S("690"));
    // Every operator gets every warehouse; the long id is renumbered
    // without taking an id another operator holds.
    EXPECT_EQ(db->scalar(S("select count(*) from U_Ware")).toInt(), 6);
    // The ids '01' and '02' are taken, so 'abc' becomes '03', the next free one.
    EXPECT_EQ(db->scalar(S("select id from Users where U_Name='张'")).toString(), S("03"));
    EXPECT_EQ(db->scalar(S("select count(distinct id) from Users")).toInt(), 3);
    EXPECT_EQ(db->scalar(S("select count(*) from Users where U_Mobile=1")).toInt(), 3);
    // The lowest value stands for all three operators: had one of them been given less than 100,
    // the minimum would show it.
    EXPECT_EQ(db->scalar(S("select mvalue(min(yhje)) from Users")).toMoney(), Money::fromUnits(100));
    // The stored 30000 is 3 units of 10000 each. Both temporary columns are filled from the row's
    // own sl and Date_Time.
    EXPECT_EQ(db->scalar(S("select Temp_SL from TempSheet")).toMoney(), Money::fromUnits(3));
    EXPECT_EQ(db->scalar(S("select Temp_DateTime from TempSheet")).toString(), S("2024-01-02 10:00:00"));
    // The member's last date comes from LS2, the later of the two LS movements. CK1 is later still
    // and has the same Zt, goods and member as LS1; only its id sets it apart, so the id must be
    // what keeps it out.
    EXPECT_EQ(db->scalar(S("select End_Rq from Member")).toString(), S("2024-03-05 09:00:00"));
    EXPECT_EQ(db->scalar(S("select sjbz from Member_Type")).toString(), S("无"));
    EXPECT_EQ(db->scalar(S("select count(*) from Often")).toInt(), 0);
    const ResultSet set = db->select(S("select * from Sys_Setup"));
    EXPECT_EQ(set.at(0, S("SMS_TX")).toInt(), 1);
    EXPECT_EQ(set.at(0, S("IC")).toInt(), 0);
    EXPECT_EQ(set.at(0, S("IC_MM")).toString(), QString());
    EXPECT_EQ(set.at(0, S("xjyh")).toString(), S("现金"));
    // The script put nothing into SMS_SYS and Member_JF; after the upgrade each has its one
    // settings row.
    EXPECT_EQ(db->scalar(S("select count(*) from SMS_SYS")).toInt(), 1);
    EXPECT_EQ(db->scalar(S("select count(*) from Member_JF")).toInt(), 1);
}

// Holds, as text, the data that a manual re-run must not alter, along with the number of recorded
// versions. The defaulted comparison takes in every field, so a field added here is compared
// without further work, but PrintTo has to be extended by hand.
struct Snapshot {
    QString often, sysSetup, grades, members, priceSettings, users, customerTypes;
    int verRows = 0;
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this function through the namespace of Snapshot, so it must stay beside the
// type. Without it a failed comparison would print raw bytes instead of the rows.
void PrintTo(const Snapshot& s, std::ostream* os)
{
    *os << (s.often + s.sysSetup + s.grades + s.members + s.priceSettings + s.users + s.customerTypes).toStdString()
        << "Data_ver rows: " << s.verRows;
}

// Writes each cell followed by a bar and each row followed by a line break, so a row of 'a' and
// 'b' gives "a|b|" and a line end. Moved cells and lost rows both change the text.
QString dump(DbConnection& db, const QString& sql)
{
    QString out;
    const ResultSet rs = db.select(sql);
    for (int r = 0; r < rs.rowCount(); ++r) {
        for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
    }
    return out;
}

// The queries on tables with several rows are ordered, since otherwise the same data could come
// back in another order and look changed. Customer types include their ids, so rows deleted and
// inserted anew would be noticed if they got new ids.
Snapshot snapshot(DbConnection& db)
{
    Snapshot s;
    s.often = dump(db, S("select * from Often order by Form"));
    s.sysSetup = dump(db, S("select IC, IC_LX, IC_DK, IC_MM, SMS_TX, POSws_zt, xjyh from Sys_Setup"));
    s.grades = dump(db, S("select M_T_Name, sx, xx, sjbz from Member_Type order by M_T_Name"));
    s.members = dump(db, S("select M_ID, zdsj, SrSMS_ZT from Member order by M_ID"));
    s.priceSettings = dump(db, S("select P_ID, zsz_zt from Part_Money order by P_ID"));
    s.users = dump(db, S("select id, U_Name, U_Mobile, yhje from Users order by id"));
    s.customerTypes = dump(db, S("select id, Father_Num, Child_Num, NoteName from Customer_Type order by id"));
    s.verRows = int(db.scalar(S("select count(*) from Data_ver")).toInt());
    return s;
}

TEST_P(AccountSet, ManualUpgradeKeepsSettingsAndData)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createAccountSet(*db);
    // The values differ on purpose from those the steps write into an old set: SMS_TX is 0 and not
    // 1, xjyh is not the default, U_Mobile is 0 and not 1, and yhje is 50 units and not 100. A
    // step that fills in its value again would therefore show in the snapshot.
    db->executeScript(S(
        "insert into Often(Form,Sender,zt,Caption) values('F_S_XS','Button1',1,'销售单'),('F_R','B2',2,'进货');"
        "update Sys_Setup set IC=1, IC_LX=1, IC_DK=3, IC_MM='k9x', POSws_zt=1, SMS_TX=0, xjyh='银行';"
        "insert into Member_Type(M_T_Name,Dzl,sx,xx,sjbz) values('金卡',9000,5000000,99990000,'满500升级');"
        "insert into Member(M_ID,M_Name,zdsj,SrSMS_ZT) values('m1','王',1,'2024');"
        "insert into Part_Money(P_ID,zsz_zt) values('p1',2);"
        "update Users set U_Mobile=0, yhje=500000;"));
    const Snapshot before = snapshot(*db);
    QList<int> seen;
    // Two re-runs in a row, because a step could pass the first time and add or convert something
    // twice on the second.
    Schema::upgrade(*db, true, [&](int v) { seen << v; });
    Schema::upgrade(*db, true);
    EXPECT_EQ(seen.size(), Schema::kDataVersion + 1);  // 0 to the current version
    // The snapshot also counts the Data_ver rows, so a re-run that recorded its steps once more
    // would fail here.
    EXPECT_EQ(snapshot(*db), before);
    EXPECT_EQ(integrity(*db), S("ok"));
}

TEST_P(AccountSet, ManualUpgradeOfAnOlderSetAppliesMissingStepsOnce)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createBaseSchema(*db);
    // Builds a set at version 11 by hand: the steps are called directly, and the loop below enters
    // their numbers in Data_ver.
    for (int v = 1; v <= 11; ++v) Schema::upgradeStep(*db, v, true);
    for (int v = 1; v <= 11; ++v) db->execute(S("insert into Data_ver(D_VER) values(:v0)"), {v});
    // Entered after step 11, so an earlier step cannot be what empties the table.
    db->execute(S("insert into Often(Form,Sender,zt,Caption) values('a','b',2,'c')"));
    Schema::upgrade(*db, true);
    // Step 12 was new to the set: it empties the recent screens, once.
    EXPECT_EQ(db->scalar(S("select count(*) from Often")).toInt(), 0);
    EXPECT_EQ(versions(*db), allSteps());
    // The same row again, now that step 12 is on record. The second manual run has to leave it
    // alone, as it would be the user's own data by then.
    db->execute(S("insert into Often(Form,Sender,zt,Caption) values('a','b',2,'c')"));
    Schema::upgrade(*db, true);
    EXPECT_EQ(db->scalar(S("select count(*) from Often")).toInt(), 1);
    EXPECT_EQ(versions(*db), allSteps());
}

TEST_P(AccountSet, FailedStepIsRolledBackAndRunsAgain)
{
    TestHome home;
    auto fresh = openDb(home, "fresh.db");
    Schema::createAccountSet(*fresh);
    // The fault comes early, in the middle and late. Each number must lie within the statements an
    // upgrade runs, or nothing is thrown and the check below fails; if the upgrade becomes shorter
    // than 150 statements, the last number has to come down.
    for (int failAt : {3, 40, 150}) {
        // The pointer is valid only until the end of this statement, which is enough because
        // openDb makes its own string from it during the call. Each round gets a file of its own.
        auto db = openDb(home, QStringLiteral("old%1.db").arg(failAt).toUtf8().constData());
        Schema::createBaseSchema(*db);
        // Gives the customer-type step a row to convert, so running it twice would leave traces.
        db->execute(S("insert into Customer_Type(Type_Name) values('零售')"));
        db->failAtStatement(failAt);
        EXPECT_THROW(Schema::upgrade(*db), DbError) << failAt;
        // Zero turns the fault off, so that the checks and the second upgrade run undisturbed.
        db->failAtStatement(0);
        const int reached = Schema::dataVersion(*db);
        EXPECT_LT(reached, Schema::kDataVersion);
        // Equal numbers mean the record runs from 1 to the version reached without a gap: a set at
        // version 7 has 7 rows. The step that failed has left none.
        EXPECT_EQ(versions(*db).size(), reached);
        // Picks up after the last recorded step and must end at the same columns as a set that
        // never failed.
        Schema::upgrade(*db);
        EXPECT_EQ(versions(*db), allSteps());
        for (const QString& t : tables(*fresh)) EXPECT_EQ(columnSet(*db, t), columnSet(*fresh, t)) << t.toStdString();
        // The customer-type tree was made exactly once.
        EXPECT_EQ(db->scalar(S("select count(*) from Customer_Type where Child_Num='00000001'")).toInt(), 1);
    }
}

// A login's upgrade leaves the indexes and triggers of a set be while they
// are as the program last made them, and makes them again once one is
// dropped or changed. The server's are made again at each login.
TEST_P(AccountSet, LoginRemakesTheObjectsOnlyWhenTheyAreNotCurrent)
{
    TestHome home;
    auto db = openDb(home, "a.db");
    Schema::createAccountSet(*db);
    // A new set is current as it is made.
    EXPECT_EQ(Schema::objectsCurrent(*db), !db->isServer());
    // Measures one login by the statements it sends, which shows whether the objects were made
    // again without looking at them. The count includes the statements of the check itself.
    const auto loginStatements = [&] {
        const int64_t before = db->statementCount();
        Schema::upgrade(*db);
        return db->statementCount() - before;
    };
    // The two outcomes lie far apart, below 5 and above 30, so a few more statements in either
    // case do not upset the test.
    const int64_t remake = 30;  // far fewer than making every object again
    // The rest of the test is about leaving current objects alone, which applies to the file
    // engine only.
    if (db->isServer()) {
        EXPECT_FALSE(Schema::objectsCurrent(*db));
        EXPECT_GT(loginStatements(), remake);
        return;
    }
    EXPECT_TRUE(Schema::objectsCurrent(*db));
    EXPECT_LT(loginStatements(), 5);

    const auto triggerSql = [&] {
        return db->scalar(S("select sql from sqlite_master where type='trigger' and name='insert_CK_dqje'")).toString();
    };
    // The text as the program first made it. Later rounds are measured against it, so a trigger
    // that merely exists under the right name is not enough.
    const QString made = triggerSql();
    // One case for each way the objects can stop being current: one missing, one present with
    // another text, and one too many. The changed trigger keeps its name, so a check by name alone
    // would miss it.
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"dropped trigger", "drop trigger insert_CK_dqje"},
        {"changed trigger", "drop trigger insert_CK_dqje; create trigger insert_CK_dqje after insert on PJ_CK begin select 1; end"},
        {"dropped index", "drop index ix_Stock_goods"},
        {"foreign index", "create index ix_mine on Stock(W_Name)"},
    };
    // Each case starts from the state the round before restored, so their order does not matter. A
    // round changes one thing, sees it noticed, lets one login repair it and sees the next login
    // cheap again.
    for (const auto& c : cases) {
        db->executeScript(S(c.change));
        EXPECT_FALSE(Schema::objectsCurrent(*db)) << c.what;
        EXPECT_GT(loginStatements(), remake) << c.what;
        EXPECT_TRUE(Schema::objectsCurrent(*db)) << c.what;
        EXPECT_EQ(triggerSql(), made) << c.what;
        // The trigger and this index are checked in every round, whichever of them was touched, so
        // a repair that loses one object while restoring another fails as well. Whether ix_mine
        // itself goes is not asked directly.
        EXPECT_EQ(db->scalar(S("select count(*) from sqlite_master where name='ix_Stock_goods'")).toInt(), 1) << c.what;
        EXPECT_LT(loginStatements(), 5) << c.what;
    }
    // The manual re-run makes them again all the same.
    const int64_t before = db->statementCount();
    Schema::upgrade(*db, true);
    EXPECT_GT(db->statementCount() - before, remake);
    EXPECT_TRUE(Schema::objectsCurrent(*db));
}

// Checks the template as a file on disk, so it is a plain test that runs once and not for each
// engine.
TEST(AccountSetFile, TemplateFileIsAValidAccountSet)
{
    TestHome home;
    const QString path = home.file(S("Tovu_DB"));
    Schema::writeTemplate(path);
    Schema::writeTemplate(path);  // replaces what is there
    // Changes left in SQLite's write-ahead log would be missing from a copy of the main file
    // alone, and the template is used by copying it. A leftover ".new" file is likewise not
    // accepted.
    EXPECT_FALSE(QFile::exists(path + S("-wal")));
    EXPECT_FALSE(QFile::exists(path + S(".new")));
    // The same checks run on the file just written and on the one the build names. The latter
    // fails as soon as the schema moves to a new version and that file is not made again.
    for (const QString& file : {path, S(QUTOVU_TEMPLATE_FILE)}) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        // Work on a copy, as the program does with the template.
        const QString copy = home.file(S("copy.db"));
        // QFile::copy does not overwrite, so the copy from the first round has to go before the
        // second. In the first round there is nothing to remove, and the result is ignored.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        DbConnection db(copy, DbConnection::Mode::OpenExisting);
        EXPECT_EQ(integrity(db), S("ok"));
        EXPECT_EQ(Schema::dataVersion(db), Schema::kDataVersion);
        expectAccountSetShape(db);
        EXPECT_EQ(db.scalar(S("select U_Name from Users where id='01'")).toString(), S("admin"));
    }
    EXPECT_TRUE(Schema::templatePath().endsWith(S("/Tovu_DB")));
}

// Runs each AccountSet test once for every engine in the list; a test meant for one engine only
// has to ask isServer itself.
INSTANTIATE_TEST_SUITE_P(Engines, AccountSet, QUTOVU_ENGINES);

}  // namespace
