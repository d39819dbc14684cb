// Provisional: the registry and the few tables start-up needs. The full
// account-set schema and its upgrade steps replace this file.

#include "Schema.h"

namespace Schema {

void createRegistry(DbConnection& db)
{
    db.executeScript(QStringLiteral(
        "create table if not exists DBSet(id integer primary key autoincrement, DB_Name varchar(50) collate nocase,"
        " rq varchar(50), DB_Bz varchar(250), S_Name varchar(50) collate nocase, DB_ZT integer default 0);"));
}

void createBaseSchema(DbConnection& db)
{
    db.executeScript(QStringLiteral(
        "create table if not exists Data_ver(D_VER integer);"
        "create table if not exists Sys_Setup(CarID text, PurchasePrice_TS MONEY, P_MinimumPrice_TS bit, Fkc bit, CK_TS bit,"
        " SelectMH bit, POSws integer, SPidws integer, SPid bit, MemberID bit, p_ys text, p_pz text, p_gn text);"
        "create table if not exists Company(C_Name text, C_Address text, C_PostalCode text, C_Tel text, C_Fax text,"
        " C_Net text, C_Image blob);"
        "create table if not exists Users(id text collate nocase, U_Name text collate nocase, U_Pass text, U_Ht bit, U_Qt bit);"));
}

int dataVersion(DbConnection& db) { return int(db.scalar(QStringLiteral("select coalesce(max(D_VER),0) from Data_ver")).toInt()); }

void upgrade(DbConnection& db, bool, const std::function<void(int)>& progress)
{
    createBaseSchema(db);
    db.executeScript(QStringLiteral(
        "alter table Sys_Setup add column SMS_TX bit;"
        "alter table Sys_Setup add column IC bit; alter table Sys_Setup add column IC_LX integer;"
        "alter table Sys_Setup add column IC_DK integer; alter table Sys_Setup add column IC_MM varchar(50);"));
    for (int v = dataVersion(db) + 1; v <= kDataVersion; ++v) {
        if (progress) progress(v);
        db.execute(QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), {v});
    }
}

void createAccountSet(DbConnection& db)
{
    db.begin();
    try {
        createBaseSchema(db);
        upgrade(db);
        db.execute(QStringLiteral("insert into Sys_Setup(PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS,SPid,MemberID,SMS_TX,IC,IC_LX,IC_DK,IC_MM)"
                                  " values(0,0,0,1,0,0,1,0,0,0,'')"));
        db.execute(QStringLiteral("insert into Company(C_Name) values('')"));
        db.execute(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt) values('01','admin','',1,1)"));
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace Schema
