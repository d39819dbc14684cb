#pragma once
// Column layouts of the list grids in Grid.ini: one section per form (the
// form's object name, for some screens followed by the operator name), one
// key per column "<grid>.<field>" = "position,width,visible". Columns the
// stored layout does not know keep their place after the known ones;
// stored columns the grid no longer has are ignored.

#include <QString>
#include <vector>

class IniFile;

struct GridColumnLayout {
    QString field;
    int width = 0;
    bool visible = true;
};

// Columns in display order.
using GridLayout = std::vector<GridColumnLayout>;

void saveGridLayout(IniFile& ini, const QString& section, const QString& grid, const GridLayout& layout);
// `current` is the grid's own layout (display order); gives it rearranged by
// what is stored. Unchanged when nothing is stored for that grid.
GridLayout loadGridLayout(const IniFile& ini, const QString& section, const QString& grid, const GridLayout& current);
