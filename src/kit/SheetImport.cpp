/*
 * Locates the title row of an imported worksheet and the data rows below it. open() reads the
 * sheet, lets findTitleRow() choose a row and stores it through setTitleRow(); mapByTitle() and
 * dataRows() then work from that choice. Rows are 0-based throughout, while mapped columns are
 * 1-based so that 0 can mean no column.
 */
#include "SheetImport.h"

#include <QDateTime>

namespace SheetImport {

namespace {
QStringList titlesOf(const Spreadsheet::Sheet& sheet, int row)
{
    QStringList titles;
    for (int c = 0; c < kMaxTitles; ++c) {
        const QString t = sheet.cell(row, c);
        // Stopping at the first gap keeps a title's list position equal to its sheet column, which
        // mapByTitle() relies on.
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
    // When the searched rows are all empty, firstFilled is still -1 and row 0 is taken.
    return std::max(0, firstFilled);
}

void setTitleRow(Workbook& book, int row)
{
    // The last row read is 65535 counted from 1, which is 65534 here.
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
    // indexOf() gives -1 for a missing title, so adding 1 yields 0, the mark for an unmapped
    // column.
    for (const QString& c : captions) map.push_back(int(titles.indexOf(c)) + 1);
    return map;
}

Rows dataRows(const Workbook& book)
{
    Rows out;
    // Blank rows at the end are cut off before counting. With titles in row 0, data in rows 1 and
    // 3 and the rest blank, the result is rows {1, 3} and blank 1.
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

void writeUseLog(DbConnection& db, const QString& useName, const QString& text)
{
    try {
        db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                   {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), useName, text});
    } catch (const std::exception&) {
    }
}

}  // namespace SheetImport
