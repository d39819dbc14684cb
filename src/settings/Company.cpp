/*
 * Carries the company data between its table and a Record, and after a save refreshes the
 * session's copies from that same Record, so nothing has to be read back.
 */
#include "Company.h"

#include "session/Session.h"

namespace Company {

Record load(DbConnection& db)
{
    Record r;
    const ResultSet rs =
        db.select(QStringLiteral("select C_Name, C_Address, C_PostalCode, C_Tel, C_Fax, C_Net, C_Image from Company"));
    // Without a row every field stays empty.
    if (rs.isEmpty()) return r;
    r.C_Name = rs.at(0, 0).toString();
    r.C_Address = rs.at(0, 1).toString();
    r.C_PostalCode = rs.at(0, 2).toString();
    r.C_Tel = rs.at(0, 3).toString();
    r.C_Fax = rs.at(0, 4).toString();
    r.C_Net = rs.at(0, 5).toString();
    if (!rs.at(0, 6).isNull()) r.C_Image = rs.at(0, 6).toBlob();
    return r;
}

bool isJpeg(const QByteArray& bytes)
{
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

void save(DbConnection& db, const Record& r)
{
    // An empty logo is bound as NULL, which load() turns back into empty bytes.
    const Value image = r.C_Image.isEmpty() ? Value() : Value(r.C_Image);
    asUnit(db, [&] {
        db.execute(QStringLiteral("delete from Company"));
        db.execute(QStringLiteral("insert into Company(C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net, C_Image)"
                                  " values(:v0, :v1, :v2, :v3, :v4, :v5, :v6)"),
                   {r.C_Name, r.C_Address, r.C_PostalCode, r.C_Fax, r.C_Tel, r.C_Net, image});
    });
    SessionState& s = session();
    s.CompanyInfo.C_Name = r.C_Name;
    s.CompanyInfo.C_Address = r.C_Address;
    s.CompanyInfo.C_PostalCode = r.C_PostalCode;
    s.CompanyInfo.C_Tel = r.C_Tel;
    s.CompanyInfo.C_Fax = r.C_Fax;
    s.CompanyInfo.C_Net = r.C_Net;
    s.CompanyLogoStream = r.C_Image;
    // Reset first, so that removing the logo does not leave the former picture in the session.
    s.CompanyLogo = TCompanyLogo();
    if (!r.C_Image.isEmpty()) DecodeJpeg(r.C_Image, s.CompanyLogo);
}

}  // namespace Company
