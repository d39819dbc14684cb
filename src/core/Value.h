#pragma once
// A field value or a statement parameter, and the result set of a select.

#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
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
// to case, or by position.
class ResultSet {
public:
    ResultSet() = default;
    explicit ResultSet(std::vector<Column> cols);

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
    void addRow(std::vector<Value> row) { rows_.push_back(std::move(row)); }
    // A new empty last row with room for every column, to be filled in place.
    std::vector<Value>& newRow()
    {
        std::vector<Value>& r = rows_.emplace_back();
        r.reserve(columns_.size());
        return r;
    }
    void insertRow(int r, std::vector<Value> row) { rows_.insert(rows_.begin() + r, std::move(row)); }
    void removeRow(int r) { rows_.erase(rows_.begin() + r); }
    std::vector<Value>& row(int r) { return rows_.at(size_t(r)); }
    const std::vector<Value>& row(int r) const { return rows_.at(size_t(r)); }
    void reserve(size_t n) { rows_.reserve(n); }

private:
    std::vector<Column> columns_;
    QHash<QString, int> index_;  // lower-case name -> column
    std::vector<std::vector<Value>> rows_;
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
