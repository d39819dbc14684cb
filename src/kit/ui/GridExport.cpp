/*
 * Takes a grid from the operator's request to a saved sheet: the row count is checked first, then
 * the file name is asked for, then the cells are written and the outcome is reported. Columns
 * follow the grid's display order, not the model's. The name question goes through one replaceable
 * function shared by the setter and the asker.
 */
#include "GridExport.h"
#include "core/AppPaths.h"

#include "DataGrid.h"
#include "kit/Biff8Writer.h"
#include "core/Messages.h"

#include <QFileDialog>
#include <algorithm>

namespace {
SaveFileNameProvider& provider()
{
    static SaveFileNameProvider p;
    return p;
}
}  // namespace

void setSaveFileNameProvider(SaveFileNameProvider p) { provider() = std::move(p); }

void writeGridXls(const DataGrid& grid, const QString& path)
{
    const GridModel* m = grid.model();
    Biff8Writer xls(grid.title());
    int col = 0;
    std::vector<int> cols;
    // Collected once, so the titles and every row below use the same columns in the same order.
    for (int c : grid.displayOrder())
        if (grid.isColumnVisible(c)) cols.push_back(c);
    for (int c : cols) xls.setText(0, col++, m->column(c).title);
    for (int r = 0; r < std::min(m->shownCount(), kMaxXlsRows); ++r) {
        col = 0;
        for (int c : cols) {
            const GridColumn& gc = m->column(c);
            const Value v = m->value(r, c);
            // Text keeps a code such as "00123" whole. Nulls take the other branch.
            if (gc.format == QLatin1String("@") && !v.isNull()) xls.setText(r + 1, col, v.toString());
            else xls.setValue(r + 1, col, v, gc.decimals());
            ++col;
        }
    }
    xls.save(path);
}

QString askXlsFileName(QWidget* parent)
{
    QString name = provider()
        ? provider()(parent)
        : QFileDialog::getSaveFileName(parent, QStringLiteral("导出Excel"), AppPaths::documentsDir(), QStringLiteral("Excel文件 (*.xls)"));
    // "list" becomes "list.xls", while "list.XLS" stays as it is.
    if (!name.isEmpty() && !name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) name += QLatin1String(".xls");
    return name;
}

bool exportGrid(DataGrid& grid, QWidget* parent)
{
    const int rows = grid.model()->shownCount();
    if (rows == 0) return false;
    // 65535 rows still fit; 65536 bring up the question.
    const bool cut = rows > kMaxXlsRows;
    if (cut && !messages().question(QStringLiteral("列表有%1行，超过65535行，只能导出前65535行，是否继续？").arg(rows)))
        return false;
    const QString name = askXlsFileName(parent);
    if (name.isEmpty()) return false;
    try {
        writeGridXls(grid, name);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return false;
    }
    messages().info(cut ? QStringLiteral("超过65535行，只导出了前65535行") : QStringLiteral("导出完成！"));
    return true;
}
