#pragma once
// The cells of an Excel 97-2003 workbook that libfreexl leaves empty: the
// cached results of formulas (FORMULA records, with the STRING record that
// follows a text result) in the first worksheet, each with what its number
// format says about dates. The file is read as the BIFF8 format describes
// it: the "Workbook" stream of the OLE2 compound file, the globals (date
// system, number formats, cell formats, sheets), then the sheet's records.

#include "kit/CellFormats.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace XlsFormulas {

struct Result {
    enum class Kind { Number, Text, Boolean, Error };
    int row = 0, col = 0;  // 0-based
    Kind kind = Kind::Number;
    double number = 0;     // Number; Boolean 0 or 1
    QString text;          // Text
    CellFormats::DateKind date = CellFormats::DateKind::None;  // what the cell's format shows
};

struct Sheet {
    bool date1904 = false;
    std::vector<Result> results;
};

// The formula results of the first worksheet; empty when the bytes are not
// a BIFF8 workbook this reader understands (libfreexl reports those).
Sheet read(const QByteArray& file);

// The stream of that name in a compound file, empty when there is none.
QByteArray compoundStream(const QByteArray& file, const QString& name);

}  // namespace XlsFormulas
