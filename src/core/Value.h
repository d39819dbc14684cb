#pragma once
// A field value or a statement parameter, and the result set of a select.

#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <variant>
#include <vector>

class Value {
public:
    enum class Type { Null, Int, Money, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(int64_t(v)) {}
    Value(int64_t v) : v_(v) {}
    Value(long long v) : v_(int64_t(v)) {}
    Value(bool v) : v_(int64_t(v ? 1 : 0)), bool_(true) {}
    Value(Money m) : v_(m) {}
    Value(double v) : v_(v) {}
    Value(const QString& s) : v_(s) {}
    Value(QString&& s) : v_(std::move(s)) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(const QByteArray& b) : v_(b) {}
    // Dates go in as their stored texts.
    Value(const QDate& d) : v_(d.toString(QStringLiteral("yyyy-MM-dd"))) {}
    Value(const QDateTime& d) : v_(d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) {}

    // A statement text written by the program itself, the only argument that
    // p_ExeSQL accepts. Typed text never goes through here.
    static Value programSql(const QString& sql)
    {
        Value v(sql);
        v.programSql_ = true;
        return v;
    }
    bool isProgramSql() const { return programSql_; }
    // Set from a C++ bool (stored as the integer 0 or 1).
    bool isBoolean() const { return bool_; }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    // Null, or the empty text.
    bool isEmpty() const { return isNull() || (type() == Type::Text && std::get<QString>(v_).isEmpty()); }

    // Conversions. A Money value converts exactly. The one rule for an
    // integer read as money, which every reader (grids, conversions, export,
    // record sets) follows: an Int is a whole number, so Value(12) is 12.0000.
    // Money never arrives as an Int: the database connection gives money
    // columns and money expressions as Money values.
    int64_t toInt() const;
    Money toMoney() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    QByteArray toBlob() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

    const std::variant<std::monostate, int64_t, Money, double, QString, QByteArray>& raw() const { return v_; }

private:
    // The two flags live in the variant's padding, so that a value takes 32
    // bytes: a long list holds a million of them.
    [[no_unique_address]] std::variant<std::monostate, int64_t, Money, double, QString, QByteArray> v_;
    bool bool_ = false;
    bool programSql_ = false;
};

using Params = std::vector<Value>;

// Column description of a result set.
struct Column {
    QString name;
    QString declType;  // declared type of the table column, upper case ("MONEY", "TEXT" ...);
                       // "MONEY" too for a money expression
    bool readOnly = false;  // not writable through a dataset edit (an identity column)
    bool isMoney() const { return declType == QLatin1String("MONEY"); }
    // A column of a result set built in memory: text, or money.
    static Column of(const char* name, bool money = false)
    {
        Column c;
        c.name = QString::fromLatin1(name);
        c.declType = money ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
        return c;
    }
};

// All rows of a select, fully read. Columns are found by name without regard
// to case, or by position. The cells of all rows sit in a few large blocks,
// so that making a row allocates nothing and freeing a result frees a few
// blocks; a cell stays where it is until its row is removed or given more
// cells than it has room for. A row's room past its last cell holds no
// value: a cell is made in place when it is added, as a copy or a move of
// the value given, and unmade when it is taken off or the set is freed.
class ResultSet {
    class Cells;

public:
    // One row: its cells, in place. Rows are not copied as a whole (the
    // copy of a row is a std::vector<Value>, which it converts to).
    class Row {
    public:
        Row(Row&&) noexcept = default;
        Row& operator=(Row&&) noexcept = default;
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;
        // Its cells become `v`'s.
        Row& operator=(const std::vector<Value>& v);

        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Value& operator[](size_t i) { return data_[i]; }
        const Value& operator[](size_t i) const { return data_[i]; }
        // Throws std::out_of_range past the row's end.
        Value& at(size_t i) { return i < size_ ? data_[i] : outOfRange(); }
        const Value& at(size_t i) const { return i < size_ ? data_[i] : outOfRange(); }
        Value* begin() { return data_; }
        Value* end() { return data_ + size_; }
        const Value* begin() const { return data_; }
        const Value* end() const { return data_ + size_; }
        Value& front() { return data_[0]; }
        Value& back() { return data_[size_ - 1]; }
        const Value& front() const { return data_[0]; }
        const Value& back() const { return data_[size_ - 1]; }
        void push_back(const Value& v) { emplace_back(v); }
        void push_back(Value&& v) { emplace_back(std::move(v)); }
        void pop_back() { data_[--size_].~Value(); }
        // Appends [first, last): `at` is end().
        template <typename It>
        void insert([[maybe_unused]] const Value* at, It first, It last)
        {
            for (; first != last; ++first) push_back(*first);
        }
        void resize(size_t n, const Value& v = Value())
        {
            while (size_ > n) pop_back();
            while (size_ < n) push_back(v);
        }
        // The new last cell, made from `a` (which may be one of the row's
        // own cells: when the row must move, the value is made first).
        template <typename... A>
        Value& emplace_back(A&&... a)
        {
            Value* c;
            if (size_ < room_) {
                c = new (data_ + size_) Value(std::forward<A>(a)...);
            } else {
                Value made(std::forward<A>(a)...);
                c = new (grown()) Value(std::move(made));
            }
            ++size_;
            return *c;
        }
        operator std::vector<Value>() const& { return std::vector<Value>(begin(), end()); }
        operator std::vector<Value>() &&
        {
            return std::vector<Value>(std::make_move_iterator(begin()), std::make_move_iterator(end()));
        }

    private:
        friend class ResultSet;
        Row(Cells* cells, Value* data, uint32_t room) : cells_(cells), data_(data), room_(room) {}
        Value* grown();  // more room, the cells moved into it if they must: where the next cell goes
        void clear();    // every cell unmade
        [[noreturn]] static Value& outOfRange();
        Cells* cells_;
        Value* data_;
        uint32_t size_ = 0;
        uint32_t room_;
    };

    ResultSet();
    explicit ResultSet(std::vector<Column> cols);
    ResultSet(const ResultSet& o);
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(const ResultSet& o);
    ResultSet& operator=(ResultSet&&) noexcept;
    ~ResultSet();

    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const std::vector<Column>& columns() const { return columns_; }
    const Column& column(int i) const { return columns_.at(size_t(i)); }
    void setReadOnly(int col, bool readOnly) { columns_.at(size_t(col)).readOnly = readOnly; }
    // -1 when there is no such column.
    int indexOf(const QString& name) const;
    const Value& at(int row, int col) const { return rows_.at(size_t(row)).at(size_t(col)); }
    // Throws std::out_of_range naming the field when the column is missing.
    const Value& at(int row, const QString& name) const;
    void addRow(std::vector<Value> row) { insertRow(rowCount(), std::move(row)); }
    // A new empty last row with room for every column, to be filled in place.
    Row& newRow();
    void insertRow(int r, std::vector<Value> row);
    void removeRow(int r);
    // Keeps the rows at the places `order` gives (each at most once), in
    // that order, and unmakes the others: rows made as they were read and
    // shown in another order, without being made twice.
    void keepRows(const std::vector<size_t>& order);
    Row& row(int r) { return rows_.at(size_t(r)); }
    const Row& row(int r) const { return rows_.at(size_t(r)); }
    // Room for `n` rows of every column.
    void reserve(size_t n);

private:
    void clearRows();  // every row's cells unmade, and the rows gone
    std::vector<Column> columns_;
    QHash<QString, int> index_;  // lower-case name -> column
    std::unique_ptr<Cells> cells_;  // where the rows' cells are (its place stays when the set moves)
    std::vector<Row> rows_;
};

using ResultSetPtr = std::shared_ptr<ResultSet>;

// Makes the text cells of a result read row by row. The equal short texts
// of one column share one string (QString is implicitly shared): a long
// list repeats its kinds, dates, units and empty fields, and then pays one
// decoding and one allocation per distinct text instead of one per cell.
// A column starts sharing only after its first texts, so that a short
// result pays nothing for it, and stops when few of its texts repeat.
class TextCells {
public:
    explicit TextCells(int columns);
    ~TextCells();
    TextCells(const TextCells&) = delete;
    TextCells& operator=(const TextCells&) = delete;

    // The text of the UTF-8 bytes read in column `column`.
    QString text(int column, const char* utf8, qsizetype size);

private:
    static constexpr int64_t kReview = 1024;  // lookups between two checks of a column's hit rate
    struct Slot;
    struct Col {
        std::unique_ptr<Slot[]> table;
        int64_t seen = 0;
        int64_t hits = 0;
        int64_t review = kReview;  // the lookup count of the next check
        bool off = false;
    };
    QString shared(Col& c, const char* utf8, qsizetype size);
    std::vector<Col> cols_;
    QString empty_;
};
