#pragma once
// The shop's own data (the one row of Company) printed on every document,
// and the session copies the next print reads.

#include "db/DbConnection.h"

#include <QByteArray>
#include <QString>

namespace Company {

struct Record {
    QString C_Name, C_Address, C_PostalCode, C_Tel, C_Fax, C_Net;
    QByteArray C_Image;  // JPEG bytes; empty = no logo (NULL)
};

Record load(DbConnection& db);

// JPEG bytes begin FF D8.
bool isJpeg(const QByteArray& bytes);

// One unit of work: the rows of Company replaced by one row, texts as typed,
// the logo NULL when empty. Only after it committed do the session's
// CompanyInfo and logo take the new values.
void save(DbConnection& db, const Record& r);

}  // namespace Company
