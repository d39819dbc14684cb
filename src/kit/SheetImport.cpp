#include "SheetImport.h"

#include <QDateTime>

namespace SheetImport {

Workbook open(const QString& path)
{
    Workbook w;
    w.sheet = Spreadsheet::readFirstSheet(path, kLastRow, 256);
    for (int c = 0; c < kMaxTitles; ++c) {
        const QString t = w.sheet.cell(0, c);
        if (t.isEmpty()) break;
        w.titles << t;
    }
    return w;
}

std::vector<int> mapByTitle(const QStringList& titles, const QStringList& captions)
{
    std::vector<int> map;
    for (const QString& c : captions) map.push_back(int(titles.indexOf(c)) + 1);
    return map;
}

int dataRows(const Spreadsheet::Sheet& sheet, int codeColumn)
{
    const int col = codeColumn - 1;
    if (col < 0) return 0;
    int n = 0;
    for (int r = 1; r < kLastRow; ++r, ++n)
        if (sheet.cell(r, col).trimmed().isEmpty()) break;
    return n;
}

namespace {

// 1 -> "A", 27 -> "AA".
QString columnLetters(int col)
{
    QString out;
    for (int n = col; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

}  // namespace

NumberCell numberCell(const QString& text, int sheetRow, int sheetColumn, const QString& caption, Money min, Money max)
{
    NumberCell c;
    const QString t = text.trimmed();
    if (t.isEmpty()) return c;
    c.given = true;
    if (Money::tryParse(t, c.value, false) && c.value >= min && c.value <= max) return c;
    c.value = Money();
    c.refusal = QStringLiteral("第%1行%2列“%3”的值“%4”不是%5至%6之间的数值")
                    .arg(sheetRow)
                    .arg(columnLetters(sheetColumn), caption, t.left(40), min.format(0), max.format(0));
    return c;
}

int rowsBeyond(const Spreadsheet::Sheet& sheet, int rows) { return rows >= kLastRow - 1 ? sheet.rowsBeyond() : 0; }

QString countsLine(int read, int imported, int failed, int beyond)
{
    QString line = QStringLiteral("共读取%1行").arg(read);
    if (imported >= 0) line += QStringLiteral("，导入成功%1个，导入失败%2个").arg(imported).arg(failed);
    if (beyond > 0) line += QStringLiteral("；第%1行以后还有%2行，超出表格可读的行数，没有导入").arg(kLastRow).arg(beyond);
    return line;
}

void writeUseLog(DbConnection& db, const QString& useName, const QString& text)
{
    try {
        db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                   {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), useName, text});
    } catch (const std::exception&) {
    }
}

}  // namespace SheetImport
