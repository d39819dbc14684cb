#pragma once
// What the whole program knows about the operator, the account set, the shop
// and the machine: set at start-up and at login, read everywhere, on the
// user-interface thread only.

#include "core/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Copy of the settings row Sys_Setup of the account set.
struct TSysParameter {
    Money PurchasePrice_TS;          // purchase-price tolerance, 0 = no check
    bool P_MinimumPrice_TS = false;  // warn below the minimum price
    bool Fkc = false;                // stock may go out at zero
    bool CK_TS = false;              // warn when out exceeds stock
    bool SMS_TX = false;             // confirm before an SMS is sent
    int SPid = 0;                    // 5 with automatic goods codes, else 0
    bool MemberID = false;           // automatic member numbers
};

// Copy of the Company row.
struct TCompanyInfo {
    QString C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net;
};

// The company logo decoded from Company.C_Image: RGB888 rows, top to
// bottom, 3 * width bytes each. Null when there is no (decodable) picture.
struct TCompanyLogo {
    int width = 0;
    int height = 0;
    QByteArray rgb;
    bool isNull() const { return width <= 0 || height <= 0; }
};

// Copy of the SMS settings (row of SMS_SYS plus the server list).
struct TSmsSetup {
    QString SMS_Name, SMS_Pass;  // the password in clear, for this session only
    bool passUnreadable = false;  // the stored password does not open with this counter's key
    int Net = 0;
    QString Server;
    bool hysr = false;
    QString hysr_nr;
    bool hyjf = false;
    QString hyjf_nr;
    bool hyxf = false;
    QString hyxf_nr;
    bool dhjf = false;
    QString dhjf_nr;
    bool khxf = false;
    QString khxf_nr;
};

// Bar colours of the analysis charts (0x00BBGGRR), used cyclically.
constexpr std::array<uint32_t, 9> kChartColors = {255, 128, 0x8000, 0xFF00FF, 0x800080,
                                                   0xFF0000, 0xFF00, 0xFFFF, 0xFFFF00};

struct SessionState {
    QString UseName;    // operator name (Users.U_Name)
    QString UseID;      // two-character operator code in document numbers
    QString LoginTime;  // "yyyy-mm-dd hh:mm:ss"
    // The rights strings, indexed 1 to 7: U_Setup, U_Purchase, U_Sale, U_Kc,
    // U_Money, U_Other, U_Member (index 0 is not used).
    std::array<QString, 8> Popedom;
    // The session branch: nothing sets it, it stays empty for the whole run.
    QString ChainID, ChainName;
    QStringList UseWareList;  // warehouses the operator may use
    QString DataBaseName;     // DBSet.S_Name of the account set in use
    QString AccountName;      // DBSet.DB_Name of the account set in use
    bool OEMBrand = false;    // a reseller brand is in force
    std::array<uint32_t, 9> ChartColors{};
    TSysParameter SysParameter;
    TCompanyInfo CompanyInfo;
    QByteArray CompanyLogoStream;  // the bytes of Company.C_Image
    TCompanyLogo CompanyLogo;
    TSmsSetup SmsSetup;
};

SessionState& session();
// Everything back to its start value (tests, program end).
void resetSession();

// Decodes a JPEG picture; false (and a null logo) when it cannot be decoded.
bool DecodeJpeg(const QByteArray& bytes, TCompanyLogo& out);
