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

void writeUseLog(DbConnection& db, const QString& useName, const QString& text)
{
    try {
        db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                   {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), useName, text});
    } catch (const std::exception&) {
    }
}

}  // namespace SheetImport
