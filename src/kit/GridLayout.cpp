/*
 * Stores a grid's column order, widths and visibility as one ini key per column, and applies them
 * again to the grid's current columns. Saving replaces all the grid's keys in the section. Loading
 * starts from the current columns, so a stored key can change or move a column but never add one.
 */
#include "GridLayout.h"

#include "core/IniFile.h"

#include <algorithm>

namespace {
QString keyOf(const QString& grid, const QString& field) { return grid + QLatin1Char('.') + field; }
}

void saveGridLayout(IniFile& ini, const QString& section, const QString& grid, const GridLayout& layout)
{
    IniFile& f = ini;
    // With automatic saving off, the deletions and new keys go out in the one save() below. It is
    // on afterwards, whatever it was before.
    f.setAutoSave(false);
    // Forget columns stored earlier for this grid.
    const QString prefix = grid + QLatin1Char('.');
    for (const QString& k : f.ReadSection(section))
        if (k.startsWith(prefix, Qt::CaseInsensitive)) f.DeleteKey(section, k);
    for (size_t i = 0; i < layout.size(); ++i) {
        const auto& c = layout[i];
        f.WriteString(section, keyOf(grid, c.field),
                      QStringLiteral("%1,%2,%3").arg(i).arg(c.width).arg(c.visible ? 1 : 0));
    }
    f.save();
    f.setAutoSave(true);
}

GridLayout loadGridLayout(const IniFile& ini, const QString& section, const QString& grid, const GridLayout& current)
{
    struct Placed {
        GridColumnLayout col;
        bool stored;
        int position;
        size_t original;
    };
    std::vector<Placed> placed;
    bool any = false;
    for (size_t i = 0; i < current.size(); ++i) {
        Placed p{current[i], false, 0, i};
        const QString text = ini.ReadString(section, keyOf(grid, current[i].field));
        const QStringList parts = text.split(QLatin1Char(','));
        bool okPos = false, okWidth = false;
        if (parts.size() == 3) {
            const int pos = parts[0].trimmed().toInt(&okPos);
            const int width = parts[1].trimmed().toInt(&okWidth);
            // An entry that fails here counts as not stored, so the column keeps its own settings.
            if (okPos && okWidth && pos >= 0 && width >= 0) {
                p.stored = true;
                p.position = pos;
                // A stored width of 0 keeps the current width.
                if (width > 0) p.col.width = std::min(width, 4000);
                p.col.visible = parts[2].trimmed() != QLatin1String("0");
                any = true;
            }
        }
        placed.push_back(p);
    }
    if (!any) return current;
    // With columns A, B, C, where A is stored at 1, B at 0 and C not at all, the result is B, A,
    // C. Equal stored positions keep their current order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.stored != b.stored) return a.stored;  // unknown columns after the stored ones
        if (a.stored) return a.position < b.position;
        return a.original < b.original;
    });
    GridLayout out;
    for (const auto& p : placed) out.push_back(p.col);
    return out;
}
