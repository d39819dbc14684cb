// A result set's rows: built in place, grown, replaced, inserted, removed
// and copied, each row keeping its own cells.

#include "core/Value.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QStringList texts(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (const Value& v : rs.row(r)) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

TEST(ResultSet, RowsKeepTheirOwnCellsWhateverIsDoneToTheOthers)
{
    ResultSet rs({Column::of("a"), Column::of("b", true)});
    auto& first = rs.newRow();
    first.push_back(Value(QStringLiteral("x")));
    first.push_back(Value(Money(1)));
    const Value* kept = &rs.at(0, 0);
    // A second row filled past the column count, while a third is begun:
    // it grows alone.
    auto& second = rs.newRow();
    second.push_back(Value(1));
    rs.newRow().push_back(Value(QStringLiteral("short")));
    auto& grown = rs.row(1);
    for (int i = 2; i <= 9; ++i) grown.push_back(Value(i));
    rs.addRow({Value(QStringLiteral("y")), Value()});
    for (int i = 0; i < 2000; ++i) rs.addRow({Value(i), Value(Money(i))});  // several blocks
    EXPECT_EQ(kept, &rs.at(0, 0));
    EXPECT_EQ(rs.row(1).size(), 9u);
    EXPECT_EQ(rs.row(2).size(), 1u);
    EXPECT_EQ(rs.at(2003, 1).toMoney(), Money(1999));
    while (rs.rowCount() > 4) rs.removeRow(4);
    EXPECT_EQ(texts(rs), QStringList({"x,1", "1,2,3,4,5,6,7,8,9", "short", "y,-"}));

    // Replaced by a longer and a shorter row; a row put in the middle; one removed.
    rs.row(2) = std::vector<Value>{Value(7), Value(8), Value(9)};
    rs.row(1) = std::vector<Value>{Value(QStringLiteral("z"))};
    rs.insertRow(1, {Value(QStringLiteral("new")), Value(Money(2))});
    rs.removeRow(0);
    EXPECT_EQ(texts(rs), QStringList({"new,2", "z", "7,8,9", "y,-"}));
    rs.row(3).pop_back();
    EXPECT_EQ(rs.row(3).size(), 1u);

    EXPECT_THROW(rs.at(1, 1), std::out_of_range);
    EXPECT_THROW(rs.at(4, 0), std::out_of_range);
    EXPECT_THROW(rs.row(-1), std::out_of_range);
}

TEST(ResultSet, CopiesAndTakenRowsAreTheirOwn)
{
    ResultSet rs({Column::of("a"), Column::of("b")});
    rs.reserve(3);
    for (int i = 0; i < 3; ++i) rs.addRow({Value(QString::number(i)), Value(i)});
    ResultSet copy = rs;
    copy.row(0)[0] = Value(QStringLiteral("changed"));
    std::vector<Value> taken = rs.row(1);
    taken[1] = Value(99);
    ResultSet assigned;
    assigned = copy;
    assigned.removeRow(2);
    const ResultSet moved = std::move(copy);
    EXPECT_EQ(texts(rs), QStringList({"0,0", "1,1", "2,2"}));
    EXPECT_EQ(texts(moved), QStringList({"changed,0", "1,1", "2,2"}));
    EXPECT_EQ(texts(assigned), QStringList({"changed,0", "1,1"}));
    EXPECT_EQ(moved.indexOf(QStringLiteral("B")), 1);
    EXPECT_EQ(ResultSet().rowCount(), 0);
}

// Every cell let go of its value when it is taken off, moved, replaced or
// freed with its set: a shared text is held by no one else at the end.
TEST(ResultSet, CellsLetGoOfTheirValuesWhenTakenOffMovedOrFreed)
{
    const QString s = QString::number(1234567) + QStringLiteral("号");
    ASSERT_TRUE(s.isDetached());
    {
        ResultSet rs({Column::of("a"), Column::of("b")});
        rs.newRow();
        rs.newRow().push_back(Value(s));
        rs.row(0).push_back(Value(s));
        rs.row(0).push_back(Value(1));
        // Its own cell added as the row moves to more room (the next row
        // stands right after it).
        rs.row(0).push_back(rs.row(0)[0]);
        EXPECT_EQ(rs.row(0).back().toString(), s);
        for (int i = 0; i < 6; ++i) rs.row(0).push_back(Value(s));
        EXPECT_EQ(texts(rs).value(1), s);
        rs.row(0).resize(1);
        rs.row(1) = std::vector<Value>{Value(2)};
        rs.row(0) = std::vector<Value>(12, Value(3));
        EXPECT_TRUE(s.isDetached());

        rs.insertRow(0, {Value(s)});
        ResultSet copy = rs;
        ResultSet other({Column::of("a")});
        other.addRow({Value(s)});
        other = std::move(copy);
        rs.removeRow(0);
        EXPECT_FALSE(s.isDetached());  // the copy's row, now the other's
        EXPECT_EQ(other.at(0, 0).toString(), s);
        other = ResultSet();
        EXPECT_TRUE(s.isDetached());
        rs.addRow({Value(s), Value(s)});
        rs.row(0).pop_back();
    }
    EXPECT_TRUE(s.isDetached());
}

// Rows kept in a new order stay as they were made; the rows left out let
// go of their values at once, and the set frees the kept ones later.
TEST(ResultSet, KeptRowsTakeTheirNewOrderAndTheOthersLetGo)
{
    const QString s = QString::number(7654321) + QStringLiteral("号");
    {
        ResultSet rs({Column::of("a"), Column::of("b")});
        for (int i = 0; i < 5; ++i) {
            auto& row = rs.newRow();
            row.push_back(Value(i));
            row.push_back(i == 1 || i == 3 ? Value(s) : Value(QString::number(i)));
        }
        rs.keepRows({4, 0, 3});
        EXPECT_EQ(texts(rs), QStringList({"4,4", "0,0", "3," + s}));
        EXPECT_FALSE(s.isDetached());  // row 3, kept
        rs.keepRows({1});
        EXPECT_TRUE(s.isDetached());
        ASSERT_EQ(rs.rowCount(), 1);
        rs.row(0).push_back(Value(s));
        rs.keepRows({});
        EXPECT_TRUE(s.isDetached());
        EXPECT_TRUE(rs.isEmpty());
        rs.newRow().push_back(Value(s));
    }
    EXPECT_TRUE(s.isDetached());
}

}  // namespace
