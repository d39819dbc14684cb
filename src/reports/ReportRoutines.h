#pragma once
// The data of each document print: which template, the rows of its
// datasets and its variables, read from the posted document (or from its
// red-reversed copy in Del_pj / Del_StockChange) by its number. Every value
// is a literal text; amounts are "0.00" unless said otherwise.
//
// The main window's routines TForm1::PrintRK ... PrintWXD_HC call these and
// show the result in the preview.

#include "ReportData.h"

#include "db/DbConnection.h"

#include <QString>

struct ReportJob {
    QString kind;            // template kind: "rkd", "xsd" ...
    ReportData data;
    bool companyBlock = true;  // TDM.LoadReport's company variables and logo
};

namespace ReportRoutines {

enum class Routine {
    RK, TH, XS, XSTH, DBD, BSD, BYD, WXD, GJD, SKD, FKD,
    RK_HC, TH_HC, XS_HC, XSTH_HC, DBD_HC, BSD_HC, BYD_HC, WXD_HC,
};

// Reads the document and fills the job; the company block is added when the
// routine has it (from the session's company data). Database errors reach
// the caller.
ReportJob gather(Routine r, DbConnection& db, const QString& id);

// TDM.LoadReport: the company variables and the picture "Picture1".
void LoadReport(ReportData& data);

// "我方欠款：" / "我方预付：" (supplier) or "客户欠款：" / "客户预付："
// (customer) followed by the balance's amount.
QString balanceText(const Value& balance, bool supplier);
// The money text "0.00" of a value (null and empty as 0), negated on request.
QString moneyText(const Value& v, bool negate = false);

}  // namespace ReportRoutines
