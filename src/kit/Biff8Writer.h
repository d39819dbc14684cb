#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one
// worksheet of text and number cells. Texts are Unicode (shared string
// table), numbers are IEEE doubles. BIFF8 holds at most 65,536 rows and 256
// columns; cells beyond are not written.

#include "core/Value.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <variant>

class Biff8Writer {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    explicit Biff8Writer(const QString& sheetName = QStringLiteral("Sheet1"));

    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    // A field value: Money and whole numbers as numbers by Value::toMoney's
    // rule, reals as they are, texts and blobs as texts, null as no cell.
    void setValue(int row, int col, const Value& v);

    // The whole file.
    QByteArray workbook() const;
    // Writes the file; throws std::runtime_error when it cannot.
    void save(const QString& path) const;

    // The compound file around one stream named `streamName` (exposed for tests).
    static QByteArray compoundFile(const QString& streamName, QByteArray stream);

private:
    QString sheetName_;
    // (row, col) -> cell, in row-major order.
    std::map<std::pair<int, int>, std::variant<QString, double>> cells_;
    int rows_ = 0, cols_ = 0;
};
