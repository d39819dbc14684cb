// The list kit on screen: write-through editing, layouts kept across a
// close, the column chooser, export, printing, period shortcuts and the
// edit-box helpers.

#include "db/DbConnection.h"
#include "db/remote/RecordSetFile.h"
#include "core/Convert.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"

#include "TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <freexl.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs `f` on the next modal widget (gives up after 5 s so that no test hangs).
void whenModal(std::function<void(QWidget*)> f)
{
    // Must be called before the code that opens the dialog, because that code blocks in the
    // dialog's own event loop, and the timer fires from there. One tick each 10 ms and 500 ticks
    // make the 5 seconds.
    auto* timer = new QTimer;
    // The lambda holds its captures as constants, so the count lives behind a shared pointer where
    // it can still grow.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, f] {
        QWidget* w = QApplication::activeModalWidget();
        if (w || ++*tries > 500) {
            // The timer stops before f runs, so an event loop started inside f cannot trigger it
            // again. Deletion is deferred because this lambda is running from the timer's own
            // signal. After a timeout f is not called, so callers need a result that shows whether
            // it ran.
            timer->stop();
            timer->deleteLater();
            if (w) f(w);
        }
    });
    timer->start(10);
}

// Records messages while it is in scope. The destructor body runs before rec is destroyed, so the
// service pointer is withdrawn while the recorder still exists.
struct Messages {
    RecordingMessageService rec;
    Messages() { setMessageService(&rec); }
    ~Messages() { setMessageService(nullptr); }
};

// The tests address these columns by position: 0 Auto_ID, 1 sp_name, 2 ch, 3 dj, 4 zk, 5 je.
// Inserting or reordering one shifts the numbers used below. The titles of dj and zk share the
// part before the bar, which gives the grid its two-level titles, and these two are the columns
// opened for editing.
std::vector<GridColumn> sheetColumns()
{
    GridColumn id{"Auto_ID", "序号", 50};
    id.footer = GridColumn::Footer::Count;
    GridColumn name{"sp_name", "商品名称", 120};
    name.footer = GridColumn::Footer::Text;
    name.footerText = QStringLiteral("合计");
    GridColumn ch{"ch", "串号", 140};
    ch.format = "@";
    GridColumn dj{"dj", "进价信息|单价", 80};
    dj.format = "0.00";
    dj.readOnly = false;
    GridColumn zk{"zk", "进价信息|折扣", 60};
    zk.format = "1.000";
    zk.readOnly = false;
    GridColumn je{"je", "金额", 90};
    je.format = "0.00";
    je.footer = GridColumn::Footer::Sum;
    return {id, name, ch, dj, zk, je};
}

// A grid over a real table of five rows, with dj and je at 100 to 500 and zk at 1. The home comes
// first because the database file lies in it, and members are destroyed in reverse order, so the
// grid goes before the database its handlers use.
struct SheetFixture {
    TestHome home;
    DbConnection db{home.file("sheet.db")};
    DataGrid grid;
    SheetFixture()
    {
        db.execute("create table T_Table(Auto_ID integer primary key, sp_name text, ch text, dj MONEY, zk MONEY, je MONEY)");
        for (int i = 1; i <= 5; ++i)
            db.execute("insert into T_Table(sp_name,ch,dj,zk,je) values(:v0,:v1,:v2,:v3,:v4)",
                       {QStringLiteral("手机%1").arg(i), QStringLiteral("86012345678901%1").arg(i), Money(i * 100), Money(1), Money(i * 100)});
        grid.setObjectName("DBGridEh1");
        grid.setColumns(sheetColumns());
        grid.resize(700, 300);
        grid.setReloadHandler([this] { reload(); });
        grid.setCommitHandler([this](const GridEdit& e) {
            // The field is one of the grid's own columns, never typed text.
            if (grid.model()->columnOf(e.field) < 0) return false;
            // A column name cannot be bound as a parameter, so the field becomes part of the
            // statement, while the value and the key are bound.
            db.execute("update T_Table set " + e.field + "=:v0 where Auto_ID=:v1", {e.value, e.autoId});
            // The amount is recomputed from both stored factors, so an edit of either dj or zk
            // changes it, and with it the footer sum and the place in a list sorted by amount.
            db.execute("update T_Table set je=mmul(dj,zk) where Auto_ID=:v0", {e.autoId});
            return true;
        });
        reload();
    }
    // The query orders by key; the order on screen comes from the grid's sort keys, which have to
    // survive the new result set.
    void reload() { grid.setResultSet(db.select("select * from T_Table order by Auto_ID")); }
};

TEST(DataGrid, WriteThroughReachesTheTableAndReturnsToTheLine)
{
    SheetFixture f;
    f.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    // Sorted by amount descending: the edit moves the line.
    f.grid.setSortKeys({{5, Qt::DescendingOrder}});
    // Descending amounts are 500, 400, 300, 200, 100, so key 2 with its 200 stands on row 3.
    const int row = f.grid.model()->findRow("Auto_ID", Value(2));
    ASSERT_EQ(row, 3);
    QTableView* v = f.grid.view();
    const QModelIndex cell = f.grid.model()->index(row, 3);
    v->setCurrentIndex(cell);
    v->edit(cell);
    // The view creates the editor itself, so the test finds it as the widget with the focus. That
    // is why the window has to be exposed first.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("999.5");
    QTest::keyClick(editor, Qt::Key_Return);
    // Money counts ten-thousandths, so 999.5 is 9995000 raw. The write need not be finished when
    // keyClick returns, hence the check that keeps events running until the value arrives.
    QTRY_COMPARE(f.db.scalar("select dj from T_Table where Auto_ID=2").toMoney(), Money::fromRaw(9995000));
    EXPECT_EQ(f.db.scalar("select je from T_Table where Auto_ID=2").toMoney(), Money::fromRaw(9995000));
    // Reloaded (the amount shows), first line now, same column.
    QTRY_COMPARE(f.grid.currentRow(), 0);
    EXPECT_EQ(f.grid.currentValue("Auto_ID").toInt(), int64_t(2));
    EXPECT_EQ(f.grid.currentColumn(), 3);
    EXPECT_EQ(f.grid.model()->displayText(0, 5), "999.50");
    EXPECT_EQ(f.grid.footerText(5), "2299.50");  // 100+300+400+500+999.5

    // An emptied cell is written as 0.
    const QModelIndex zk = f.grid.model()->index(0, 4);
    v->setCurrentIndex(zk);
    v->edit(zk);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // The emptied zk counts as 0, so the amount is 999.5 times 0, and the footer falls from
    // 2299.50 to 1300.00.
    QTRY_COMPARE(f.db.scalar("select je from T_Table where Auto_ID=2").toMoney(), Money());
    QTRY_COMPARE(f.grid.footerText(5), QString("1300.00"));
    EXPECT_EQ(f.grid.currentRow(), 4);  // now the smallest amount
    EXPECT_EQ(f.grid.currentValue("Auto_ID").toInt(), 2);
    EXPECT_EQ(f.grid.currentColumn(), 4);
}

TEST(DataGrid, TitleClickSortsAndTheFooterStaysRight)
{
    SheetFixture f;
    f.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    QHeaderView* h = f.grid.view()->horizontalHeader();
    // Ten pixels inside the section keeps the click clear of the resize handle at its edge, where
    // a press would begin a resize and not a sort.
    const QPoint at(h->sectionViewportPosition(5) + 10, h->height() - 5);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    // The first click sorts ascending, which puts the 100 of key 1 on top; the second reverses it
    // and brings up the 500 of key 5.
    EXPECT_EQ(f.grid.model()->value(0, "Auto_ID").toInt(), 1);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(f.grid.model()->value(0, "Auto_ID").toInt(), 5);
    // The footer does not depend on the order: 100+200+300+400+500 is 1500.00 over 5 rows.
    EXPECT_EQ(f.grid.footerText(5), "1500.00");
    EXPECT_EQ(f.grid.footerText(0), "5");
    f.grid.setFilterRowVisible(true);
    // The box belongs to column 1, the name. The filter leaves one row, and both the sum and the
    // count then cover just the row shown: 300.00 and 1.
    f.grid.filterBox(1)->setText(QStringLiteral("手机3"));
    EXPECT_EQ(f.grid.rowCount(), 1);
    EXPECT_EQ(f.grid.footerText(5), "300.00");
    EXPECT_EQ(f.grid.footerText(0), "1");
    EXPECT_TRUE(f.grid.findChild<QWidget*>("Footer")->isVisible());
    EXPECT_TRUE(f.grid.hasTwoLevelTitles());
    EXPECT_GT(h->sizeHint().height(), f.grid.fontMetrics().height() * 2);
}

GridLayout layoutOf(const DataGrid& g) { return g.currentLayout(); }
// Compares entry by entry, so two layouts with the same columns in a different order are not the
// same.
bool sameLayout(const GridLayout& a, const GridLayout& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].field != b[i].field || a[i].width != b[i].width || a[i].visible != b[i].visible) return false;
    return true;
}

TEST(DataGrid, LayoutSavedOnCloseComesBackOnOpen)
{
    TestHome home;
    GridLayout saved;
    {
        // The inner block stands for the life of one screen; leaving it destroys the form and its
        // grid, and the layout must be in the ini file afterwards.
        QWidget form;
        form.setObjectName("F_S_XS");
        auto* g = new DataGrid(&form);
        g->setObjectName("DBGridEh1");
        g->setColumns(sheetColumns());
        g->setFrozenColumns(1);
        // Both object names are set before this call because they end up in the stored entry: the
        // form and the operator give section F_S_XSadmin, the grid and the field give key
        // DBGridEh1.sp_name.
        g->keepLayout(DataGrid::layoutSection(&form, QStringLiteral("admin")));
        QHeaderView* h = g->view()->horizontalHeader();
        // moveSection takes positions on screen, resizeSection takes the column's own number.
        // Amount, column 5, moves to position 1 and pushes sp_name to position 2; sp_name, column
        // 1, then gets width 222. Its stored entry is therefore 2,222,1: position, width, shown.
        h->moveSection(h->visualIndex(5), 1);
        h->resizeSection(1, 222);
        g->setColumnVisible(2, false);
        // Taken before hideForNow, so the comparison after reopening fails if the passing hide was
        // stored too.
        saved = layoutOf(*g);
        // Hidden for one showing only (a caller that needs no prices): the
        // saved layout keeps the column shown.
        g->hideForNow(3);
        EXPECT_FALSE(g->isColumnVisible(3));
    }  // the screen closes
    IniFile ini = IniFile::grid();
    EXPECT_EQ(ini.ReadString("F_S_XSadmin", "DBGridEh1.sp_name"), "2,222,1");
    // A stored column the grid no longer has is ignored.
    ini.WriteString("F_S_XSadmin", "DBGridEh1.old_field", "0,50,1");
    QWidget form;
    form.setObjectName("F_S_XS");
    auto* g = new DataGrid(&form);
    g->setObjectName("DBGridEh1");
    g->setColumns(sheetColumns());
    g->keepLayout(DataGrid::layoutSection(&form, QStringLiteral("admin")));
    // The stale old_field entry claims position 0, so this also shows that it does not push the
    // real columns along.
    EXPECT_TRUE(sameLayout(layoutOf(*g), saved));
    EXPECT_FALSE(g->isColumnVisible(2));
    EXPECT_TRUE(g->isColumnVisible(3));
    EXPECT_EQ(g->displayOrder()[1], 5);
    // Another operator has his own layout.
    DataGrid other;
    other.setObjectName("DBGridEh1");
    other.setColumns(sheetColumns());
    // The guest section holds no entries, so the columns keep their defaults, and ch is shown
    // although admin hid it.
    other.restoreLayout("F_S_XSguest");
    EXPECT_TRUE(other.isColumnVisible(2));
}

TEST(ColumnChooser, HidingEveryColumnStillListsThemAll)
{
    TestHome home;
    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.setColumns(sheetColumns());
    const int n = int(grid.columns().size());
    // Refused by the rights gate: no chooser at all.
    EXPECT_FALSE(SeTtitle(grid, false));
    // Stays false if the dialog never opens or lists something else, so the check after the call
    // also covers a callback that did not run.
    bool sawAll = false;
    // Armed before SeTtitle is called, since that call does not return until the dialog closes.
    // The locals captured by reference are still alive then.
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "F_SeTtitle");
        auto* list = w->findChild<QListWidget*>("CheckListBox1");
        // The list has to name column 3 by its full two-level title, because the lower part alone
        // would not tell which group it belongs to.
        sawAll = list->count() == n && list->item(3)->text() == QStringLiteral("进价信息|单价");
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("保存")) b->click();
    });
    EXPECT_TRUE(SeTtitle(grid, true));
    EXPECT_TRUE(sawAll);
    for (int c = 0; c < n; ++c) EXPECT_FALSE(grid.isColumnVisible(c));
    // Here the layout is saved and restored by direct calls under a section name of the test's
    // own, with no form involved.
    grid.saveLayout("F_Part");

    DataGrid again;
    again.setObjectName("DBGridEh1");
    again.setColumns(sheetColumns());
    again.restoreLayout("F_Part");
    // The start value of -1 cannot come from a dialog that opened, so it tells a missing dialog
    // apart from a list with nothing ticked.
    int listed = -1, ticked = -1;
    whenModal([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("CheckListBox1");
        listed = list->count();
        ticked = 0;
        for (int i = 0; i < list->count(); ++i) ticked += list->item(i)->checkState() == Qt::Checked;
        list->item(1)->setCheckState(Qt::Checked);
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("保存")) b->click();
    });
    EXPECT_TRUE(SeTtitle(again, true));
    EXPECT_EQ(listed, n);
    EXPECT_EQ(ticked, 0);
    EXPECT_TRUE(again.isColumnVisible(1));
    // Qt's header reports width 0 for a hidden section. The column was hidden when the layout was
    // saved, so its real width of 120 has to be kept some other way, or it would come back too
    // narrow to see.
    EXPECT_EQ(again.columnWidth(1), 120);
    // "退出" changes nothing.
    whenModal([](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("CheckListBox1");
        // The tick is set and then dropped by Escape: the call returns false and column 0 stays
        // hidden.
        list->item(0)->setCheckState(Qt::Checked);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(SeTtitle(again, true));
    EXPECT_FALSE(again.isColumnVisible(0));
}

// Writes 1000 rows to an .xls file and reads them back with freexl. Row i holds the price
// 1234.5678 plus i ten-thousandths and the amount -0.5 times i, so four decimals, negative numbers
// and zero are all covered.
TEST(GridExport, ThousandRowsReadBackIdentical)
{
    TestHome home;
    Messages msg;
    DataGrid grid;
    grid.setColumns(sheetColumns());
    ResultSet rs({{"Auto_ID", "INTEGER"}, {"sp_name", "TEXT"}, {"ch", "TEXT"}, {"dj", "MONEY"}, {"zk", "MONEY"}, {"je", "MONEY"}});
    for (int i = 0; i < 1000; ++i)
        rs.addRow({Value(int64_t(i + 1)), Value(QStringLiteral("华为手机 Mate%1 黑色").arg(i)), Value(QStringLiteral("86%1").arg(1234567890000LL + i)),
                   Value(Money::fromRaw(12345678 + i)), Value(Money::fromRaw(9500)), Value(Money::fromRaw(-5000 * i))});
    grid.setResultSet(rs);
    grid.setColumnVisible(4, false);  // hidden columns are not exported

    // An empty grid exports nothing and asks nothing.
    int asked = 0;
    DataGrid empty;
    empty.setColumns(sheetColumns());
    setSaveFileNameProvider([&](QWidget*) { ++asked; return home.file("none"); });
    EXPECT_FALSE(exportGrid(empty));
    // The check for rows comes before the question for a file name, so the provider is not called
    // at all.
    EXPECT_EQ(asked, 0);

    // The name is given without an extension, and the file is opened below as .xls, so the export
    // has to add it.
    setSaveFileNameProvider([&](QWidget*) { return home.file("导出"); });
    EXPECT_TRUE(exportGrid(grid));
    // The provider refers to the local home, so it is taken out before the test ends; left in
    // place it would point at a destroyed object.
    setSaveFileNameProvider(nullptr);
    EXPECT_EQ(msg.rec.last(), QStringLiteral("导出完成！"));
    const QString path = home.file("导出.xls");
    const void* h = nullptr;
    ASSERT_EQ(freexl_open(path.toUtf8().constData(), &h), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned rows = 0;
    unsigned short cols = 0;
    freexl_worksheet_dimensions(h, &rows, &cols);
    // One title row and 1000 rows of data; five columns remain of the six because zk is hidden.
    EXPECT_EQ(rows, 1001u);
    EXPECT_EQ(cols, 5);
    // A cell of another type gives a marker text naming the type, so it counts as a mismatch and
    // does not pass for an empty string.
    auto text = [&](unsigned r, unsigned short c) {
        FreeXL_CellValue v;
        freexl_get_cell_value(h, r, c, &v);
        return v.type == FREEXL_CELL_SST_TEXT ? QString::fromUtf8(v.value.text_value) : QStringLiteral("<not text %1>").arg(v.type);
    };
    // freexl may report a number as an integer or as a double, so both are accepted. Any other
    // type gives -1e300, which matches no expected value.
    auto number = [&](unsigned r, unsigned short c) {
        FreeXL_CellValue v;
        freexl_get_cell_value(h, r, c, &v);
        if (v.type == FREEXL_CELL_INT) return double(v.value.int_value);
        return v.type == FREEXL_CELL_DOUBLE ? v.value.double_value : -1e300;
    };
    EXPECT_EQ(text(0, 1), QStringLiteral("商品名称"));
    EXPECT_EQ(text(0, 3), QStringLiteral("进价信息|单价"));
    // Mismatches are counted and checked once, so a general fault gives one failure and not up to
    // 5000.
    int bad = 0;
    for (int i = 0; i < 1000; ++i) {
        const unsigned r = unsigned(i + 1);
        bad += number(r, 0) != i + 1;
        bad += text(r, 1) != QStringLiteral("华为手机 Mate%1 黑色").arg(i);
        bad += text(r, 2) != QStringLiteral("86%1").arg(1234567890000LL + i);  // 15-digit IMEI stays text
        bad += number(r, 3) != Money::fromRaw(12345678 + i).toDouble();
        // File column 4 is the amount, grid column 5, because the hidden zk closes the gap.
        bad += number(r, 4) != Money::fromRaw(-5000 * i).toDouble();
    }
    EXPECT_EQ(bad, 0);
    freexl_close(h);
}

// A sum of 15.50 and 4.50 is 20.00 in every reader: the value itself, the
// conversions, the grid and its footer, a record-set file, the .xls export.
TEST(GridExport, MoneyExpressionsReadBackExactlyThroughEveryReader)
{
    TestHome home;
    Messages msg;
    DbConnection db(home.file("m.db"));
    db.execute("create table T(sp text, dj MONEY, sl MONEY)");
    db.execute("insert into T(sp,dj,sl) values('a',:v0,:v1),('b',:v2,:v3)",
               {Money::parse("15.50"), Money(1), Money::parse("4.50"), Money(3)});
    // The result has two detail rows and a total row made by the query itself. The wrapped
    // expressions must still arrive as money and not as plain numbers, for the sums as well as for
    // the products.
    const ResultSet rs = db.select(
        "select sp, dj, mmul(dj, sl) as je, mvalue(case when sl > :v0 then dj else 0 end) as c, sl from T"
        " union all select '合计', mvalue(sum(dj)), mvalue(sum(mmul(dj, sl))), mvalue(sum(case when sl > :v0 then dj else 0 end)),"
        " mvalue(sum(sl)) from T",
        {Money(1)});
    // Columns dj, je, c and sl. Row b gives 4.5 times 3, so 13.5, and it alone has sl above 1, so
    // c is 0 and then 4.5. The totals are 15.5+4.5=20, 15.5+13.5=29, 4.5 and 1+3=4.
    const char* want[3][4] = {{"15.5", "15.5", "0", "1"}, {"4.5", "13.5", "4.5", "3"}, {"20", "29", "4.5", "4"}};
    ASSERT_EQ(rs.rowCount(), 3);

    GridColumn sp{"sp", "商品", 80};
    std::vector<GridColumn> cols{sp};
    for (const char* f : {"dj", "je", "c", "sl"}) {
        GridColumn c{f, f, 80};
        c.format = "0.00";
        c.footer = GridColumn::Footer::Sum;
        cols.push_back(c);
    }
    DataGrid grid;
    grid.setColumns(cols);
    grid.setResultSet(rs);
    const ResultSet back = RecordSetFile::load(RecordSetFile::save(rs));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Money m = Money::parse(want[r][c]);
            // Column 0 of the result is the text sp, so the amounts begin one further along, in
            // the grid and in the reloaded record set too.
            const Value& v = rs.at(r, c + 1);
            EXPECT_EQ(v.type(), Value::Type::Money) << r << "," << c;
            EXPECT_EQ(v.toMoney(), m) << r << "," << c;
            EXPECT_EQ(TDMConv::VariantToFloat(v), m);
            EXPECT_EQ(grid.model()->displayText(r, c + 1), m.format(2));
            EXPECT_EQ(back.at(r, c + 1), v);
            EXPECT_TRUE(back.column(c + 1).isMoney());
        }
    }
    // The footer adds all three rows and so counts the query's own total row again: 15.5+4.5+20 is
    // 40.00, and 15.5+13.5+29 is 58.00.
    EXPECT_EQ(grid.model()->footerText(1), QStringLiteral("40.00"));
    EXPECT_EQ(grid.model()->footerText(2), QStringLiteral("58.00"));

    // An integer is a whole number in every reader, a MONEY column of a
    // record-set file included.
    ResultSet ints(std::vector<Column>{Column{"n", "MONEY"}});
    ints.addRow({Value(2)});
    // The integer 2 must come back as 2.00. Taken for a raw count of ten-thousandths it would turn
    // into 0.0002.
    EXPECT_EQ(RecordSetFile::load(RecordSetFile::save(ints)).at(0, 0), Value(Money(2)));
    EXPECT_EQ(TDMConv::VariantToFloat(Value(2)), Money(2));
    EXPECT_EQ(valueAsMoney(Value(2)), Money(2));

    setSaveFileNameProvider([&](QWidget*) { return home.file("money"); });
    ASSERT_TRUE(exportGrid(grid));
    setSaveFileNameProvider(nullptr);
    const void* h = nullptr;
    ASSERT_EQ(freexl_open(home.file("money.xls").toUtf8().constData(), &h), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned short c = 0; c < 4; ++c) {
            FreeXL_CellValue v;
            // Row 0 of the file holds the titles and column 0 the text, hence both offsets.
            freexl_get_cell_value(h, r + 1, c + 1, &v);
            // A cell that is not a number gives -1, which is none of the expected amounts. The
            // comparison is exact because both sides should be the same double made from the same
            // decimal.
            const double d = v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.type == FREEXL_CELL_DOUBLE ? v.value.double_value : -1;
            EXPECT_EQ(d, Money::parse(want[r][c]).toDouble()) << r << "," << c;
        }
    }
    freexl_close(h);
}

// Reads a single page, as -f and -l name the same one, and the final dash sends the text to
// standard output. It needs pdftotext on the path; when that cannot run, the result is an empty
// string.
QString pdfPageText(const QString& pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(GridPrinter, HundredTwentyRowsOnThreePages)
{
    TestHome home;
    DataGrid grid;
    grid.setColumns(sheetColumns());
    grid.setTitle(QStringLiteral("销售查询"));
    ResultSet rs({{"Auto_ID", "INTEGER"}, {"sp_name", "TEXT"}, {"ch", "TEXT"}, {"dj", "MONEY"}, {"zk", "MONEY"}, {"je", "MONEY"}});
    for (int i = 0; i < 120; ++i)
        rs.addRow({Value(int64_t(i + 1)), Value(QStringLiteral("商品%1").arg(i)), Value(QString()), Value(Money(10)), Value(Money(1)), Value(Money(10))});
    grid.setResultSet(rs);
    // A4 portrait, margins 10 mm, rows 5 mm: 50 rows on page 1, 52 on the others.
    GridPrintOptions o;
    // A fixed print time lets the footer text be compared word for word.
    o.printTime = QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7));
    EXPECT_EQ(GridPrinter::rowsOnFirstPage(277, o, true), 49);  // two-row titles take 10 mm
    // The 277 mm are the 297 mm of A4 less two margins of 10 mm. The second title row costs 5 mm,
    // one row of data, on each page: 49 for 50 and 51 for 52.
    EXPECT_EQ(GridPrinter::rowsOnOtherPages(277, o, true), 51);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = home.file("list.pdf");
    printer.setOutputFileName(pdf);
    // 49 rows, then 51, leave 20 for the third page. Names count from 0, so the second page opens
    // with 商品49 and the third ends with 商品119.
    EXPECT_EQ(GridPrinter::print(grid, &printer, o), 3);
    // The text as drawn (页, not the radical ⻚ of the same glyph); runs of
    // blanks are guessed.
    auto norm = [](QString t) { return t.simplified(); };
    const QString p1 = norm(pdfPageText(pdf, 1)), p2 = norm(pdfPageText(pdf, 2)), p3 = norm(pdfPageText(pdf, 3));
    EXPECT_TRUE(p1.contains(QStringLiteral("销售查询"))) << p1.left(300).toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("销售查询")));
    EXPECT_TRUE(p1.contains(QStringLiteral("第1页/共3页")));
    EXPECT_TRUE(p2.contains(QStringLiteral("第2页/共3页 打印时间：2024-03-03 09:05:07"))) << p2.right(300).toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("商品49")));
    EXPECT_TRUE(p3.contains(QStringLiteral("商品119")));
    EXPECT_TRUE(p3.contains(QStringLiteral("1200.00")));  // the footer sum after the last row
    QProcess info;
    // Title and creator are document properties and not page text, so pdfinfo is asked for them.
    info.start("pdfinfo", {pdf});
    info.waitForFinished(30000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+销售查询\n")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Creator:\\s+QuTovu\n")))) << meta.toStdString();
    // Landscape: fewer rows a page.
    o.orientation = QPageLayout::Landscape;
    // Turned, the page is 190 mm high inside its margins and no longer 277, so three pages cannot
    // hold the 120 rows.
    EXPECT_EQ(GridPrinter::print(grid, &printer, o), 4);
}

// The cells of an .xls file as python's xlrd (a reader from Debian that
// shares no code with ours) sees them: the sheet name, the row count and
// per cell its type, its value (numbers as their shortest text, dates as
// "yyyy-mm-dd hh:mm:ss") and its number format.
QJsonObject readWithXlrd(const QString& path, bool cells = true)
{
    // The second argument turns the cells on or off; with them off the row count is still
    // reported. formatting_info is needed because xlrd does not otherwise load the formats that
    // the cell lookup uses.
    static const char* const script = R"(
import sys, json, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
out = {"sheet": s.name, "rows": s.nrows, "cells": []}
for r in range(s.nrows if sys.argv[2] == "1" else 0):
    row = []
    for c in range(s.ncols):
        cell = s.cell(r, c)
        fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
        v = cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            v = xlrd.xldate.xldate_as_datetime(v, b.datemode).strftime("%Y-%m-%d %H:%M:%S")
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            v = str(int(v)) if v.is_integer() else repr(v)
        row.append({"type": cell.ctype, "value": v, "format": fmt})
    out["cells"].append(row)
print(json.dumps(out, ensure_ascii=False))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path, cells ? "1" : "0"});
    // ADD_FAILURE is used because this function returns a value, and the fatal gtest macros work
    // only in void functions. The caller goes on with an empty object, so its own checks fail as
    // well.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST(GridExport, AnotherReaderSeesWholeNumbersMoneyDatesAndTheSheetName)
{
    TestHome home;
    Messages msg;
    std::vector<GridColumn> cols{GridColumn::of("n", "整数", 80), GridColumn::of("m2", "金额", 80, "0.00"),
                                 GridColumn::of("m4", "单价", 80, "0.0000"), GridColumn::of("d", "日期", 80),
                                 GridColumn::of("t", "时间", 120), GridColumn::of("s", "说明", 80)};
    ResultSet rs({{"n", "INTEGER"}, {"m2", "MONEY"}, {"m4", "MONEY"}, {"d", "TEXT"}, {"t", "TEXT"}, {"s", "TEXT"}});
    // Whole numbers of 14 and 15 digits (the money detour changed them),
    // and the longest ones, which only a text keeps.
    std::vector<int64_t> wholes{999999999999999LL, -999999999999999LL, 519007388134231LL, 10000000000000LL, 0, 1};
    // A fixed start value makes the generated numbers the same on each run, so a failure can be
    // repeated.
    uint64_t x = 88172645463325252ULL;
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        // The remainder is below 900000000000000, and adding 100000000000000 puts each value
        // between 100000000000000 and 999999999999999, which is always 15 digits.
        wholes.push_back(int64_t(x % 900000000000000ULL) + 100000000000000LL);
    }
    for (size_t i = 0; i < wholes.size(); ++i)
        rs.addRow({Value(wholes[i]), Value(Money::parse("1234.60")), Value(Money::parse("-0.0001")), Value(QStringLiteral("2024-03-05")),
                   Value(QStringLiteral("2024-03-05 09:08:07")), Value(QStringLiteral("2024-13-05"))});
    rs.addRow({Value(int64_t(1234567890123456LL)), Value(Money(0)), Value(Money::parse("12.3456")), Value(), Value(), Value(QStringLiteral("备注"))});
    rs.addRow({Value(int64_t(999999999999999999LL)), Value(Money::parse("-98765.4")), Value(Money(7)), Value(), Value(), Value()});
    DataGrid grid;
    grid.setColumns(cols);
    grid.setTitle(QStringLiteral("销售/退货[3月]:*?'"));
    grid.setResultSet(rs);
    setSaveFileNameProvider([&](QWidget*) { return home.file("other"); });
    ASSERT_TRUE(exportGrid(grid));
    setSaveFileNameProvider(nullptr);
    EXPECT_EQ(msg.rec.last(), QStringLiteral("导出完成！"));

    const QJsonObject book = readWithXlrd(home.file("other.xls"));
    // Slash, brackets, colon, star and question mark each turn into an underscore, and the closing
    // apostrophe is dropped. The five characters after 月 therefore leave four underscores.
    EXPECT_EQ(book["sheet"].toString(), QStringLiteral("销售_退货_3月____"));
    const QJsonArray rows = book["cells"].toArray();
    // The title row and the two extra rows come on top of the whole numbers.
    ASSERT_EQ(rows.size(), int(wholes.size()) + 3);
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    // These are the cell type codes that xlrd reports.
    constexpr int Number = 2, Text = 1, Date = 3;
    int bad = 0;
    for (size_t i = 0; i < wholes.size(); ++i) {
        const QJsonObject n = cell(int(i) + 1, 0);
        bad += n["type"].toInt() != Number || n["value"].toString() != QString::number(wholes[i]);
    }
    EXPECT_EQ(bad, 0) << "whole numbers changed";
    EXPECT_EQ(cell(1, 0)["format"].toString(), "0");  // shown whole, not as 9.99999999999999E+14
    const QJsonObject m2 = cell(1, 1), m4 = cell(1, 2), d = cell(1, 3), t = cell(1, 4), notDate = cell(1, 5);
    EXPECT_EQ(m2["type"].toInt(), Number);
    // The script gives the shortest text of the number, so 1234.60 arrives as 1234.6; the second
    // decimal lives in the cell's format.
    EXPECT_EQ(m2["value"].toString(), "1234.6");
    EXPECT_EQ(m2["format"].toString(), "0.00");
    EXPECT_EQ(m4["value"].toString(), "-0.0001");
    EXPECT_EQ(m4["format"].toString(), "0.0000");
    // The column is TEXT in the result set, yet a text that reads as a real day has to arrive as a
    // date cell, with a format that depends on whether it carries a time.
    EXPECT_EQ(d["type"].toInt(), Date);
    EXPECT_EQ(d["value"].toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(d["format"].toString(), "yyyy-mm-dd");
    EXPECT_EQ(t["type"].toInt(), Date);
    EXPECT_EQ(t["value"].toString(), "2024-03-05 09:08:07");
    EXPECT_EQ(t["format"].toString(), "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(notDate["type"].toInt(), Text);  // not a real day: stays as typed
    EXPECT_EQ(notDate["value"].toString(), "2024-13-05");
    // Titles are on row 0 and the 206 whole numbers on rows 1 to 206, so the two extra rows are
    // 207 and 208.
    const int last = int(wholes.size()) + 1;
    EXPECT_EQ(cell(last, 0)["type"].toInt(), Text);  // 16 digits
    EXPECT_EQ(cell(last, 0)["value"].toString(), "1234567890123456");
    EXPECT_EQ(cell(last, 2)["value"].toString(), "12.3456");
    EXPECT_EQ(cell(last + 1, 0)["value"].toString(), "999999999999999999");
    EXPECT_EQ(cell(last + 1, 1)["value"].toString(), "-98765.4");
    EXPECT_EQ(cell(last + 1, 2)["value"].toString(), "7");
    // The column's format applies to a whole amount too: the value is 7, shown with four decimals.
    EXPECT_EQ(cell(last + 1, 2)["format"].toString(), "0.0000");
}

// A list of 70000 rows is exported twice, once with the operator refusing the cut and once
// agreeing to it.
TEST(GridExport, ListLongerThanTheFormatHoldsIsCutOnlyWhenTheOperatorAgrees)
{
    TestHome home;
    Messages msg;
    ResultSet rs(std::vector<Column>{Column{"n", "INTEGER"}});
    for (int i = 0; i < 70000; ++i) rs.addRow({Value(int64_t(i + 1))});
    DataGrid grid;
    grid.setColumns({GridColumn::of("n", "序号", 60)});
    grid.setResultSet(rs);
    int asked = 0;
    setSaveFileNameProvider([&](QWidget*) { ++asked; return home.file("long"); });
    // The recorder gives this prepared answer to the question whether to go on.
    msg.rec.answers = {false};
    EXPECT_FALSE(exportGrid(grid));
    EXPECT_EQ(msg.rec.last(), QStringLiteral("列表有70000行，超过65535行，只能导出前65535行，是否继续？"));
    // The question about the cut comes before the one about the file name, so a refusal asks for
    // no name and leaves no file.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(home.file("long.xls")));
    msg.rec.answers = {true};
    EXPECT_TRUE(exportGrid(grid));
    setSaveFileNameProvider(nullptr);
    EXPECT_EQ(msg.rec.last(), QStringLiteral("超过65535行，只导出了前65535行"));
    // Cells are left out because turning 65536 rows into JSON would cost time, and just the row
    // count is checked.
    const QJsonObject book = readWithXlrd(home.file("long.xls"), false);
    // The 65535 rows and the title row together fill the 65536 rows that an .xls sheet can hold.
    EXPECT_EQ(book["rows"].toInt(), 65536);
}

TEST(PeriodShortcuts, SetBothPickersAndRunTheQuery)
{
    QDateEdit from, to;
    int queries = 0;
    setPeriodToday([] { return QDate(2024, 3, 3); });  // a Sunday
    // Weeks run from Monday to Sunday, so for this Sunday the week began on 26 February and ends
    // today. A week starting on Sunday would give 3 March for both.
    applyPeriod(Period::ThisWeek, &from, &to, [&] {
        ++queries;
        EXPECT_EQ(from.date(), QDate(2024, 2, 26));  // set before the query runs
    });
    EXPECT_EQ(to.date(), QDate(2024, 3, 3));
    EXPECT_TRUE(applyPeriod(QStringLiteral("所有"), &from, &to, [&] { ++queries; }));
    EXPECT_EQ(from.date(), QDate(2000, 1, 1));
    // An unknown label returns false and does not run the query, which is why the count stays at 2
    // after three calls.
    EXPECT_FALSE(applyPeriod(QStringLiteral("上周"), &from, &to, [&] { ++queries; }));
    EXPECT_EQ(queries, 2);
    // Passing null goes back to the real date, which the last check needs and later tests should
    // find in place.
    setPeriodToday(nullptr);
    // An empty callback is allowed: the pickers are set and no query runs.
    applyPeriod(Period::Today, &from, &to, {});
    EXPECT_EQ(from.date(), QDate::currentDate());
}

TEST(EditBoxes, MoneyRateEnterKeysAndRememberedControls)
{
    TestHome home;
    Messages msg;
    QWidget form;
    form.setObjectName("F_S_XS");
    auto* paid = new MoneyEdit(&form);
    paid->setObjectName("AdvEdit1");
    auto* rate = new RateEdit(&form);
    auto* note = new QLineEdit(&form);
    auto* save = new QPushButton(QStringLiteral("保存"), &form);
    int saved = 0, f5 = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saved; });
    // Return moves along this list in order, from paid to rate to note, and on the last box it
    // clicks save.
    new EnterChain({paid, rate, note}, save, &form);
    auto* keys = new KeyPreview(&form);
    keys->bind(Qt::Key_F5, [&] { ++f5; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(paid->text(), "0.00");
    EXPECT_EQ(rate->text(), "1.000");
    paid->setFocus();
    paid->clear();
    // The keys arrive one by one, so the 7 is turned away while typing and the text stays at
    // 1234.56; nothing is rounded up to 1234.57.
    QTest::keyClicks(paid, "1234.567");  // the third decimal is refused
    EXPECT_EQ(paid->value(), Money::fromRaw(12345600));
    QTest::keyClick(paid, Qt::Key_Return);
    EXPECT_EQ(paid->text(), "1234.56");
    EXPECT_EQ(QApplication::focusWidget(), rate);
    // 10010 raw is 1.001, just above the limit. The box takes it when set from code, and checkRate
    // is the step that refuses it with a message. A rate of exactly 1 passes.
    rate->setValue(Money::fromRaw(10010));
    EXPECT_FALSE(checkRate(rate->value()));
    EXPECT_EQ(msg.rec.last(), QStringLiteral("折扣率不能大于1！"));
    EXPECT_TRUE(checkRate(Money(1)));
    QTest::keyClick(rate, Qt::Key_Return);
    QTest::keyClick(note, Qt::Key_F5);  // previewed by the form
    EXPECT_EQ(f5, 1);
    // note is the last box of the chain, so Return here must click save exactly once.
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(saved, 1);

    // Remembered controls: written on change, selected again next time.
    {
        // The first sheet is destroyed before the second is built, so what the second one shows
        // can only come from the ini file. Both carry the same form and control names, under which
        // the values are stored.
        QWidget sheet;
        sheet.setObjectName("F_S_XS");
        auto* box = new QCheckBox(&sheet);
        box->setObjectName("CheckBox2");
        box->setChecked(true);
        auto* combo = new QComboBox(&sheet);
        combo->setObjectName("AdvComboBox1");
        combo->addItems({QStringLiteral("总仓"), QStringLiteral("门店")});
        // Called once the defaults and the combo's items are in place: a stored value has to
        // override the default, and a stored text can only be selected if the list already holds
        // it. Changes made after this call are the ones written.
        rememberControls(&sheet, {box, combo});
        EXPECT_TRUE(box->isChecked());  // nothing stored yet: the default stays
        box->setChecked(false);
        combo->setCurrentIndex(1);
    }
    QWidget sheet;
    sheet.setObjectName("F_S_XS");
    auto* box = new QCheckBox(&sheet);
    box->setObjectName("CheckBox2");
    // The default is again the opposite of what was stored, so an unchecked box proves that the
    // value was restored.
    box->setChecked(true);
    auto* combo = new QComboBox(&sheet);
    combo->setObjectName("AdvComboBox1");
    combo->addItems({QStringLiteral("总仓"), QStringLiteral("门店")});
    rememberControls(&sheet, {box, combo});
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(combo->currentText(), QStringLiteral("门店"));
    // The combo is stored by its text and not by its index.
    EXPECT_EQ(IniFile::sysSetup().ReadString("F_S_XS", "AdvComboBox1"), QStringLiteral("门店"));
}

}  // namespace
