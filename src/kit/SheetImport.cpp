#include "SheetImport.h"

#include <QDateTime>

namespace SheetImport {

namespace {
QStringList titlesOf(const Spreadsheet::Sheet& sheet, int row)
{
    QStringList titles;
    for (int c = 0; c < kMaxTitles; ++c) {
        const QString t = sheet.cell(row, c);
        if (t.isEmpty()) break;
        titles << t;
    }
    return titles;
}
}  // namespace

int findTitleRow(const Spreadsheet::Sheet& sheet, const QStringList& captions)
{
    const int rows = std::min(sheet.rowCount(), kTitleSearchRows);
    for (int r = 0; r < rows; ++r)
        for (const QString& t : titlesOf(sheet, r))
            if (captions.contains(t.trimmed())) return r;
    int firstFilled = -1;
    for (int r = 0; r < rows; ++r) {
        int filled = 0;
        for (int c = 0; c < kMaxTitles; ++c) filled += !sheet.cell(r, c).trimmed().isEmpty();
        if (filled >= 2) return r;
        if (filled == 1 && firstFilled < 0) firstFilled = r;
    }
    return std::max(0, firstFilled);
}

void setTitleRow(Workbook& book, int row)
{
    book.titleRow = std::clamp(row, 0, kLastRow - 1);
    book.titles = titlesOf(book.sheet, book.titleRow);
}

Workbook open(const QString& path, const QStringList& captions)
{
    Workbook w;
    w.sheet = Spreadsheet::readFirstSheet(path, kLastRow, 256);
    setTitleRow(w, findTitleRow(w.sheet, captions));
    return w;
}

std::vector<int> mapByTitle(const QStringList& titles, const QStringList& captions)
{
    std::vector<int> map;
    for (const QString& c : captions) map.push_back(int(titles.indexOf(c)) + 1);
    return map;
}

Rows dataRows(const Workbook& book)
{
    Rows out;
    int last = std::min(book.sheet.rowCount(), kLastRow) - 1;
    while (last > book.titleRow && book.sheet.rowIsBlank(last)) --last;
    for (int r = book.titleRow + 1; r <= last; ++r) {
        if (book.sheet.rowIsBlank(r)) ++out.blank;
        else out.rows.push_back(r);
    }
    return out;
}

QString rowProblem(const Workbook& book, int row, const std::vector<int>& columns)
{
    for (int col : columns) {
        if (col <= 0) continue;
        const QString why = book.sheet.problem(row, col - 1);
        if (!why.isEmpty())
            return QStringLiteral("第%1行第%2列（%3）：").arg(row + 1).arg(col).arg(book.titles.value(col - 1)) + why;
    }
    return {};
}

QString blankRowsLine(int blank) { return blank > 0 ? QStringLiteral("跳过空行%1行").arg(blank) : QString(); }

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

int rowsBeyond(const Spreadsheet::Sheet& sheet, int lastRow) { return lastRow >= kLastRow - 1 ? sheet.rowsBeyond() : 0; }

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
