// The grid kit's core: period dates, footers over sort and filter, Grid.ini
// layouts, and the BIFF8 workbook read back with libfreexl.

#include "kit/Biff8Writer.h"
#include "kit/GridLayout.h"
#include "kit/GridModel.h"
#include "core/IniFile.h"
#include "core/Periods.h"

#include "TestHome.h"

#include <QTemporaryDir>
#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// One row of the date table, in ISO dates. Both ends belong to the range, so a single day has the
// same from and to.
struct PeriodCase {
    const char* today;
    Period period;
    const char* from;
    const char* to;
};

// Weeks start on Monday and a running period ends today, not at its calendar end. Sunday
// 2024-03-03 therefore reaches back six days to 2024-02-26, across the leap day, and New Year 2025
// reaches back into December for its week.
TEST(Periods, ShortcutDatesOnFixedDays)
{
    // 2024-03-03 is a Sunday, 2024-06-01 the first of a month, 2025-01-01 New Year.
    const PeriodCase cases[] = {
        {"2024-03-03", Period::Today, "2024-03-03", "2024-03-03"},
        {"2024-03-03", Period::Yesterday, "2024-03-02", "2024-03-02"},
        {"2024-03-03", Period::ThisWeek, "2024-02-26", "2024-03-03"},
        {"2024-03-03", Period::ThisMonth, "2024-03-01", "2024-03-03"},
        {"2024-03-03", Period::ThisYear, "2024-01-01", "2024-03-03"},
        {"2024-03-03", Period::All, "2000-01-01", "2024-03-03"},
        {"2024-06-01", Period::Yesterday, "2024-05-31", "2024-05-31"},
        {"2024-06-01", Period::ThisWeek, "2024-05-27", "2024-06-01"},
        {"2024-06-01", Period::ThisMonth, "2024-06-01", "2024-06-01"},
        {"2025-01-01", Period::Yesterday, "2024-12-31", "2024-12-31"},
        {"2025-01-01", Period::ThisWeek, "2024-12-30", "2025-01-01"},
        {"2025-01-01", Period::ThisMonth, "2025-01-01", "2025-01-01"},
        {"2025-01-01", Period::ThisYear, "2025-01-01", "2025-01-01"},
        {"2024-03-04", Period::ThisWeek, "2024-03-04", "2024-03-04"},  // a Monday
    };
    for (const auto& c : cases) {
        const DateRange r = periodRange(c.period, QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate));
        SCOPED_TRACE(std::string(c.today) + " " + periodCaption(c.period).toStdString());
        EXPECT_EQ(r.from.toString(Qt::ISODate), QString::fromLatin1(c.from));
        EXPECT_EQ(r.to.toString(Qt::ISODate), QString::fromLatin1(c.to));
    }
    // p has no value until a caption matches; 本周 sets it, while a caption outside the known set
    // returns false.
    Period p;
    EXPECT_TRUE(periodFromCaption(QStringLiteral("本周"), p));
    EXPECT_EQ(p, Period::ThisWeek);
    EXPECT_FALSE(periodFromCaption(QStringLiteral("上月"), p));
}

// The data is the same on each run. The amount grows strictly with i, so the last row holds the
// largest one; names repeat every seven rows and quantities every five. Raw amounts count
// ten-thousandths: i = 1 gives 3334, or 0.3334, which a sum of rounded cents would get wrong.
ResultSet moneyRows(int n)
{
    ResultSet rs({{"Auto_ID", "INTEGER"}, {"sp_name", "TEXT"}, {"je", "MONEY"}, {"sl", "INTEGER"}});
    for (int i = 0; i < n; ++i)
        rs.addRow({Value(int64_t(i + 1)), Value(QStringLiteral("商品%1").arg(i % 7)), Value(Money::fromRaw(1 + i * 3333LL)),
                   Value(int64_t(i % 5))});
    return rs;
}

// The columns stand in the same order as the fields of moneyRows, so index 2 means je both in the
// model and in the result set. The tests rely on that when they compare a footer with a sum over
// the rows.
std::vector<GridColumn> moneyColumns()
{
    GridColumn name{"sp_name", "商品名称"};
    name.footer = GridColumn::Footer::Text;
    name.footerText = QStringLiteral("合计");
    GridColumn id{"Auto_ID", "序号"};
    id.footer = GridColumn::Footer::Count;
    GridColumn je{"je", "金额"};
    je.format = "0.00";
    je.footer = GridColumn::Footer::Sum;
    GridColumn sl{"sl", "数量"};
    sl.format = "0";
    sl.footer = GridColumn::Footer::Sum;
    return {id, name, je, sl};
}

// The expected sums are added up from the result set itself, apart from the model, and the footers
// must equal them exactly. Sorting may not change a footer, while filtering must narrow it to the
// rows shown.
TEST(GridModel, FootersAreExactAndFollowSortAndFilter)
{
    GridModel m;
    m.setColumns(moneyColumns());
    const ResultSet rs = moneyRows(1000);
    Money expected;
    int64_t qty = 0;
    for (int i = 0; i < rs.rowCount(); ++i) {
        expected += rs.at(i, 2).toMoney();
        qty += rs.at(i, 3).toInt();
    }
    m.setResultSet(rs);
    EXPECT_EQ(m.footerSum(2), expected);
    EXPECT_EQ(m.footerText(2), expected.format(2));
    EXPECT_EQ(m.footerSum(3), Money::fromUnits(qty));  // whole numbers count as units
    EXPECT_EQ(m.footerText(0), "1000");
    EXPECT_EQ(m.footerText(1), QStringLiteral("合计"));

    // A sort key is a column index with a direction. Amounts grow with Auto_ID, so descending
    // order puts row 1000 on top.
    m.setSortKeys({{2, Qt::DescendingOrder}});
    EXPECT_EQ(m.footerSum(2), expected);
    EXPECT_EQ(m.value(0, "Auto_ID").toInt(), 1000);
    for (int r = 1; r < m.shownCount(); ++r) ASSERT_GE(m.value(r - 1, 2).toMoney(), m.value(r, 2).toMoney());

    // Filter on the name: only the rows of 商品3.
    m.setFilter(1, QStringLiteral("商品3"));
    Money part;
    int count = 0;
    // The name is built from i % 7, so this picks the rows the filter should leave: i = 3, 10 and
    // so on up to 997, which is 143 of the 1000.
    for (int i = 0; i < rs.rowCount(); ++i)
        if (i % 7 == 3) { part += rs.at(i, 2).toMoney(); ++count; }
    EXPECT_EQ(m.shownCount(), count);
    EXPECT_EQ(m.footerSum(2), part);
    EXPECT_EQ(m.footerText(0), QString::number(count));
    // Still sorted while filtered.
    for (int r = 1; r < m.shownCount(); ++r) ASSERT_GE(m.value(r - 1, 2).toMoney(), m.value(r, 2).toMoney());

    // A reload keeps filter and sort and recomputes the footer.
    m.setResultSet(moneyRows(10));
    EXPECT_EQ(m.shownCount(), 1);  // rows 3 only
    m.clearFilters();
    EXPECT_EQ(m.footerText(0), "10");
}

// Three of the four amounts are equal, so the later sort keys have to decide, and one name is null
// to show where nulls go.
TEST(GridModel, SeveralSortKeysAndChineseOrder)
{
    GridModel m;
    m.setColumns(moneyColumns());
    ResultSet rs({{"Auto_ID", "INTEGER"}, {"sp_name", "TEXT"}, {"je", "MONEY"}, {"sl", "INTEGER"}});
    rs.addRow({Value(1), Value(QStringLiteral("张三")), Value(Money(5)), Value(2)});
    rs.addRow({Value(2), Value(QStringLiteral("李四")), Value(Money(5)), Value(1)});
    rs.addRow({Value(3), Value(QStringLiteral("王五")), Value(Money(1)), Value(9)});
    rs.addRow({Value(4), Value(), Value(Money(5)), Value(1)});
    m.setResultSet(rs);
    // GBK order is pinyin order: 李 < 王 < 张; nulls first.
    m.setSortKeys({{1, Qt::AscendingOrder}});
    EXPECT_EQ(m.value(0, "Auto_ID").toInt(), 4);
    EXPECT_EQ(m.value(1, "Auto_ID").toInt(), 2);
    EXPECT_EQ(m.value(3, "Auto_ID").toInt(), 1);
    // The amount puts row 3 last. Among the rest, quantity 1 places rows 2 and 4 before row 1, and
    // the descending Auto_ID then places 4 before 2, giving 4, 2, 1, 3.
    m.setSortKeys({{2, Qt::DescendingOrder}, {3, Qt::AscendingOrder}, {0, Qt::DescendingOrder}});
    std::vector<int64_t> ids;
    for (int r = 0; r < m.shownCount(); ++r) ids.push_back(m.value(r, "Auto_ID").toInt());
    EXPECT_EQ(ids, (std::vector<int64_t>{4, 2, 1, 3}));
    // With no sort keys the rows return to the order of the result set.
    m.setSortKeys({});
    EXPECT_EQ(m.value(0, "Auto_ID").toInt(), 1);
}

// An edit reaches the commit handler only after the model has checked that the column is writable
// and the text fits it. Five calls to setData therefore leave three edits, and the two refused
// ones leave none.
TEST(GridModel, CommitsGiveFieldKeyAndValue)
{
    GridModel m;
    auto cols = moneyColumns();
    cols[2].readOnly = false;
    cols[1].readOnly = false;
    m.setColumns(cols);
    m.setResultSet(moneyRows(3));
    std::vector<GridEdit> edits;
    // The handler's return value decides whether setData succeeds; returning true accepts each
    // edit that gets this far.
    m.setCommitHandler([&](const GridEdit& e) { edits.push_back(e); return true; });
    EXPECT_TRUE(m.setData(m.index(1, 2), QString()));            // empty gives 0
    EXPECT_TRUE(m.setData(m.index(2, 2), QStringLiteral("12.345")));
    EXPECT_FALSE(m.setData(m.index(2, 2), QStringLiteral("abc")));  // not a number: refused
    EXPECT_TRUE(m.setData(m.index(0, 1), QStringLiteral("新名")));
    EXPECT_FALSE(m.setData(m.index(0, 0), QStringLiteral("9")));  // read-only
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].field, "je");
    // The edit names its record by Auto_ID and not by grid row: row 1 is the record with Auto_ID
    // 2.
    EXPECT_EQ(edits[0].autoId.toInt(), 2);
    // Clearing an amount must give a Money zero, not a null or an empty text.
    EXPECT_EQ(edits[0].value.type(), Value::Type::Money);
    EXPECT_EQ(edits[0].value.toMoney(), Money());
    // All the typed decimals are kept, as 12.345 is 123450 ten-thousandths. The column's 0.00
    // format governs display and does not round the value.
    EXPECT_EQ(edits[1].value.toMoney(), Money::fromRaw(123450));
    EXPECT_EQ(edits[2].value.toString(), QStringLiteral("新名"));
}

// The stored layout decides order, width and visibility, but the layout passed in decides which
// columns exist. That lets a saved file outlive changes to the grid's columns.
TEST(GridLayout, RestoresOrderWidthsVisibilityAndIgnoresUnknown)
{
    TestHome home;
    IniFile ini(home.file("Grid.ini"));
    const GridLayout original{{"a", 50, true}, {"b", 60, true}, {"c", 70, true}};
    saveGridLayout(ini, "F_Test", "DBGridEh1", {{"c", 90, true}, {"a", 40, false}, {"gone", 10, true}, {"b", 60, true}});
    // Another grid of the same form keeps its own keys.
    saveGridLayout(ini, "F_Test", "DBGridEh2", {{"b", 11, false}});
    // A second object on the same path has to find the layout in the file, so the test covers the
    // write as well as the read.
    IniFile again(home.file("Grid.ini"));
    const GridLayout l = loadGridLayout(again, "F_Test", "DBGridEh1", original);
    // The stored field "gone" is not among the original columns and is dropped, which leaves three
    // of the four saved entries.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].field, "c");
    EXPECT_EQ(l[0].width, 90);
    EXPECT_EQ(l[1].field, "a");
    EXPECT_FALSE(l[1].visible);
    EXPECT_EQ(l[2].field, "b");
    // A column the stored layout does not know goes after the known ones.
    const GridLayout withNew = loadGridLayout(again, "F_Test", "DBGridEh1", {{"new", 30, true}, {"a", 50, true}, {"b", 60, true}, {"c", 70, true}});
    // The new column comes first in the layout passed in, yet it ends up last because the stored
    // columns take their places before it.
    EXPECT_EQ(withNew.back().field, "new");
    EXPECT_EQ(withNew.size(), 4u);
    // Broken entries are ignored; nothing stored leaves the grid as it is.
    again.WriteString("F_Bad", "DBGridEh1.a", "x,y");
    EXPECT_EQ(loadGridLayout(again, "F_Bad", "DBGridEh1", original)[0].field, "a");
    EXPECT_EQ(loadGridLayout(again, "F_None", "DBGridEh1", original)[1].width, 60);
}

// ---------------------------------------------------------------- BIFF8

struct XlsReader {
    // The reader owns this handle and closes it in its destructor. Readers must not be copied,
    // since both copies would close the same handle. It stays null when the open fails.
    const void* h = nullptr;
    explicit XlsReader(const QString& path)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the null check below guards the next call.
        EXPECT_EQ(freexl_open(path.toLocal8Bit().constData(), &h), FREEXL_OK);
        if (h) EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    }
    ~XlsReader() { if (h) freexl_close(h); }
    std::pair<unsigned, unsigned short> size() const
    {
        unsigned rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &rows, &cols);
        return {rows, cols};
    }
    FreeXL_CellValue cell(unsigned r, unsigned short c) const
    {
        FreeXL_CellValue v;
        EXPECT_EQ(freexl_get_cell_value(h, r, c, &v), FREEXL_OK);
        return v;
    }
    // A text cell may come from the shared string table or stand in the cell itself, and both
    // count. For another type the test fails and an empty string is returned, as the value union
    // then holds no text pointer.
    QString text(unsigned r, unsigned short c) const
    {
        const FreeXL_CellValue v = cell(r, c);
        EXPECT_TRUE(v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT) << r << "," << c << " type " << v.type;
        return (v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT) ? QString::fromUtf8(v.value.text_value) : QString();
    }
    // libfreexl may deliver a number as an integer or as a double, depending on how the cell is
    // stored, so both are accepted and widened to double.
    double number(unsigned r, unsigned short c) const
    {
        const FreeXL_CellValue v = cell(r, c);
        if (v.type == FREEXL_CELL_INT) return v.value.int_value;
        EXPECT_EQ(v.type, FREEXL_CELL_DOUBLE) << r << "," << c;
        return v.value.double_value;
    }
};

// A BIFF8 record holds at most 8224 bytes of data, and a longer string table runs on in CONTINUE
// records. Text cut at such a border needs a fresh character-width flag at the start of the next
// record, or the reader would take the rest for something else.
TEST(Biff8Writer, LongTextsSplitAcrossContinueRecords)
{
    QTemporaryDir dir;
    Biff8Writer w(QStringLiteral("销售单"));
    // Strings longer than one record, and many that straddle record ends.
    const QString longText = QString(5000, QChar(0x4E2D));  // split over two records
    w.setText(0, 0, longText);
    // The varying tail of 0 to 12 letters changes the string lengths, so the record ends fall at
    // different places within the strings.
    for (int i = 1; i < 3000; ++i) w.setText(i, 0, QStringLiteral("串号%1中文").arg(i) + QString(i % 13, QLatin1Char('x')));
    w.setNumber(0, 1, -1234.5678);
    const QString path = dir.filePath("long.xls");
    w.save(path);
    XlsReader r(path);
    EXPECT_EQ(r.size().first, 3000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 5000-character texts.
    EXPECT_TRUE(r.text(0, 0) == longText);
    for (int i = 1; i < 3000; ++i)
        ASSERT_EQ(r.text(unsigned(i), 0), QStringLiteral("串号%1中文").arg(i) + QString(i % 13, QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(r.number(0, 1), -1234.5678);
}

TEST(Biff8Writer, LargeWorkbookNeedsMoreThanTheHeaderFatSlots)
{
    // About 11 MB: more FAT sectors than the header's 109 slots hold.
    QTemporaryDir dir;
    Biff8Writer w;
    const int rows = 60000, cols = 10;
    // Each cell gets its own value, since c stays below 10, and the quarter is exact in binary. A
    // sector chained in the wrong place would therefore show up as a wrong number.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) w.setNumber(r, c, r * 10.0 + c + 0.25);
    const QByteArray bytes = w.workbook();
    // A FAT sector of 512 bytes holds 128 sector numbers, each standing for 512 bytes of file. The
    // 109 header slots thus cover 7143424 bytes, and a larger file has to list its further FAT
    // sectors outside the header.
    EXPECT_GT(bytes.size(), 109 * 128 * 512);
    const QString path = dir.filePath("big.xls");
    w.save(path);
    XlsReader x(path);
    EXPECT_EQ(x.size().first, unsigned(rows));
    EXPECT_EQ(x.size().second, cols);
    for (int r : {0, 1, 30000, rows - 1}) EXPECT_DOUBLE_EQ(x.number(unsigned(r), 9), r * 10.0 + 9.25);
}

// A compound file keeps streams under 4096 bytes in a separate mini stream with its own allocation
// table. A one-cell workbook would fall under that limit, so its stream is padded to lie in
// ordinary sectors.
TEST(Biff8Writer, SmallWorkbookIsPaddedOutOfTheMiniStream)
{
    QTemporaryDir dir;
    Biff8Writer w;
    w.setText(0, 0, QStringLiteral("一"));
    const QString path = dir.filePath("small.xls");
    w.save(path);
    XlsReader r(path);
    EXPECT_EQ(r.text(0, 0), QStringLiteral("一"));
}

}  // namespace
