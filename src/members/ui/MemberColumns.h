#pragma once
// Grid columns of the SMS centre, reminders and member statistics screens.

#include "kit/GridModel.h"
#include "kit/ui/DataGrid.h"

#include <QMenu>

#include <vector>

namespace memberui {

inline GridColumn col(const char* field, const char* title, int width, const char* format = "")
{
    return GridColumn::of(field, title, width, format);
}

inline GridColumn sum(const char* field, const char* title, int width = 80, const char* format = "0.00")
{
    GridColumn g = GridColumn::of(field, title, width, format);
    g.footer = GridColumn::Footer::Sum;
    return g;
}

// Footer "记录数：".
inline GridColumn countLabel(const char* field, const char* title, int width)
{
    GridColumn g = GridColumn::of(field, title, width);
    g.footer = GridColumn::Footer::Text;
    g.footerText = QStringLiteral("记录数：");
    return g;
}

// Footer: the number of rows.
inline GridColumn count(const char* field, const char* title, int width)
{
    GridColumn g = GridColumn::of(field, title, width);
    g.footer = GridColumn::Footer::Count;
    return g;
}

// A member list's columns: the SMS centre's (the state hidden by the
// screen, at 7) or the follow-up's (last purchase after the name, the
// state as a check box, the phone after the end date).
inline std::vector<GridColumn> memberColumns(bool followUp)
{
    GridColumn state = col("M_State", "会员状态", 60);
    if (followUp) state.editor = GridColumn::Editor::Check;
    const GridColumn tel = col("M_Tel", "联系电话", 110);
    std::vector<GridColumn> c{countLabel("M_ID", "会员编号", 90), count("M_Name", "会员姓名", 90)};
    if (followUp) c.push_back(col("End_Rq", "最后消费日期", 130));
    c.push_back(col("M_Type", "会员类型", 80));
    c.push_back(col("M_Integral", "会员积分", 70, "0"));
    c.push_back(sum("M_Money", "卡内金额", 80));
    c.push_back(sum("M_Consume", "累计消费", 80));
    if (!followUp) c.push_back(tel);
    c.push_back(state);
    c.push_back(col("Add_RQ", "加入日期", 90));
    c.push_back(col("M_Sex", "性别", 50));
    c.push_back(col("M_Birthday", "会员生日", 70));
    c.push_back(col("End_Data", "到期日期", 90));
    if (followUp) c.push_back(tel);
    c.push_back(col("M_Credentials", "证件号码", 140));
    c.push_back(col("M_Address", "联系地址", 180));
    c.push_back(col("M_Bz", "备注", 160));
    return c;
}

// The grid's pop-up menu on a right click in its rows.
inline void popupOn(DataGrid* g, QMenu* menu)
{
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(g->view(), &QWidget::customContextMenuRequested, menu,
                     [g, menu](const QPoint& p) { menu->popup(g->view()->viewport()->mapToGlobal(p)); });
}

}  // namespace memberui
