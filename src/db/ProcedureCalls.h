/*
 * Each function hands out one fixed exec text from a function-local static, so the string is set
 * up at the first call and the same reference is returned for the life of the program. The names
 * after the colons are what a caller binds its values to, and their order is the order in which
 * the procedure gets its arguments.
 */
#pragma once
// The call texts of the procedures that the postings and sheets run with
// named arguments, written once.

#include <QString>

namespace ProcedureCalls {

inline const QString& insertTable()
{
    static const QString t = QStringLiteral(
        "exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj");
    return t;
}

inline const QString& insertStockSP()
{
    // Adjacent literals join without a separator, so the comma at each seam must stay on one side,
    // or two parameter names would run into one.
    static const QString t = QStringLiteral(
        "exec p_Insert_StockSP :id,:Zt,:Ztsm,:P_ID,:Dj,:Sl,:Cb,:Date_Time,:U_Name,:W_Name,:DW_Name,"
        ":bz,:Settlement,:DW_ID,:Personnel_Name,:KC_sl,:InvoiceNO,:T_P_Unit"
        ",:T_P_Tm,:Useful_Life,:T_SL,:Unit_SL,:Chain_ID,:T_DJ,:tcje,:dzl,:ch,:ys,:pz");
    return t;
}

inline const QString& saveCK()
{
    static const QString t = QStringLiteral(
        "exec p_SaveCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,"
        ":Personnel_Name,:bz,:dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,"
        ":U_Name,:XS_CB,:Chain_ID,:th_id,:YFK_JE,:Temp_ID,:XSDD_ID");
    return t;
}

inline const QString& saveRK()
{
    static const QString t = QStringLiteral(
        "exec p_SaveRK :id,:Date_Time,:Provide_id,:Provide_Name,:W_Name,:InvoiceNO,:YF_je,:SF_je,:YH_je,:Personnel_Name,:bz,"
        ":dj_zt,:Settlement,:SF,:Sm,:YH,:U_Name,:Chain_ID,:TH_id,:YFK_JE,:Temp_ID,:CGDD_ID");
    return t;
}

}  // namespace ProcedureCalls
