#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one
// worksheet of text and number cells. Texts are Unicode (shared string
// table), numbers are IEEE doubles with an optional number format ("0.00",
// "yyyy-mm-dd"). BIFF8 holds at most 65,536 rows and 256 columns; cells
// beyond are not written.

#include "core/Value.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <variant>
#include <vector>

class Biff8Writer {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    // A spreadsheet keeps 15 significant digits of a number.
    static constexpr double MaxExactWhole = 1e15;

    // The sheet name is cleaned first (see sheetName()).
    explicit Biff8Writer(const QString& sheetName = QStringLiteral("Sheet1"));

    void setText(int row, int col, const QString& text);
    // `format` is an Excel number format code; empty is "General".
    void setNumber(int row, int col, double value, const QString& format = {});
    // A field value: whole numbers as numbers while a spreadsheet keeps all
    // their digits (shown with `decimals` decimals), longer ones as texts; money as a number shown with
    // `decimals` decimals (-1: two, or four when it has them); reals with
    // those decimals (-1: as they are); texts "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss" as date cells, other
    // texts and blobs as texts; null as no cell.
    void setValue(int row, int col, const Value& v, int decimals = -1);

    // The name a sheet may carry: at most 31 characters, none of / \ [ ] : * ?
    // (each becomes "_"), not starting or ending with an apostrophe, not empty.
    static QString sheetName(const QString& wanted);
    // The Excel serial number (1900 date system) of a "yyyy-mm-dd" or
    // "yyyy-mm-dd hh:mm:ss" text; false when the text is not such a date.
    static bool dateSerial(const QString& text, double& serial, bool& hasTime);

    // The whole file.
    QByteArray workbook() const;
    // Writes the file; throws std::runtime_error when it cannot.
    void save(const QString& path) const;

    // The compound file around one stream named `streamName` (exposed for tests).
    static QByteArray compoundFile(const QString& streamName, QByteArray stream);

private:
    QString sheetName_;
    // (row, col) -> cell, in row-major order.
    struct Number {
        double value;
        int format;  // index into formats_, -1 for General
    };
    std::map<std::pair<int, int>, std::variant<QString, Number>> cells_;
    std::vector<QString> formats_;
    int rows_ = 0, cols_ = 0;
};
