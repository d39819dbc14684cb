#pragma once
// The grid columns the list screens make alike: a plain one, a summed money
// column, the first column with "记录数：" in its footer and the counted
// one beside it.

#include "kit/GridModel.h"

namespace GridColumns {

inline GridColumn col(const char* field, const char* title, int width, const char* format = "")
{
    return GridColumn::of(field, title, width, format);
}
inline GridColumn sum(const char* field, const char* title, int width = 80)
{
    GridColumn c = GridColumn::of(field, title, width, "0.00");
    c.footer = GridColumn::Footer::Sum;
    return c;
}
inline GridColumn first(const char* field, const char* title, int width)
{
    GridColumn c = GridColumn::of(field, title, width);
    c.footer = GridColumn::Footer::Text;
    c.footerText = QStringLiteral("记录数：");
    return c;
}
inline GridColumn counted(const char* field, const char* title, int width)
{
    GridColumn c = GridColumn::of(field, title, width);
    c.footer = GridColumn::Footer::Count;
    return c;
}

}  // namespace GridColumns
