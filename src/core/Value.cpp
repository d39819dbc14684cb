#include "Value.h"

#include <QHashFunctions>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

int64_t Value::toInt() const
{
    switch (type()) {
    case Type::Null: return 0;
    case Type::Int: return std::get<int64_t>(v_);
    case Type::Money: return std::get<Money>(v_).roundToUnits();
    case Type::Real: return int64_t(std::llround(std::get<double>(v_)));
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (ok) return n;
        Money m;
        if (Money::tryParse(s, m)) return m.roundToUnits();
        return 0;
    }
    case Type::Blob: return 0;
    }
    return 0;
}

Money Value::toMoney() const
{
    switch (type()) {
    case Type::Null: return Money();
    case Type::Int: return Money::fromUnits(std::get<int64_t>(v_));
    case Type::Money: return std::get<Money>(v_);
    case Type::Real: return Money::fromDouble(std::get<double>(v_));
    case Type::Text: {
        Money m;
        if (Money::tryParse(std::get<QString>(v_), m)) return m;
        return Money();
    }
    case Type::Blob: return Money();
    }
    return Money();
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Null: return 0;
    case Type::Int: return double(std::get<int64_t>(v_));
    case Type::Money: return std::get<Money>(v_).toDouble();
    case Type::Real: return std::get<double>(v_);
    case Type::Text: return std::get<QString>(v_).trimmed().toDouble();
    case Type::Blob: return 0;
    }
    return 0;
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Null: return false;
    case Type::Int: return std::get<int64_t>(v_) != 0;
    case Type::Money: return !std::get<Money>(v_).isZero();
    case Type::Real: return std::get<double>(v_) != 0;
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    case Type::Blob: return !std::get<QByteArray>(v_).isEmpty();
    }
    return false;
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::Int: return QString::number(std::get<int64_t>(v_));
    case Type::Money: return std::get<Money>(v_).toString();
    case Type::Real: return QString::number(std::get<double>(v_), 'g', 15);
    case Type::Text: return std::get<QString>(v_);
    case Type::Blob: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

QByteArray Value::toBlob() const
{
    if (type() == Type::Blob) return std::get<QByteArray>(v_);
    if (type() == Type::Null) return QByteArray();
    return toString().toUtf8();
}

ResultSet::ResultSet(std::vector<Column> cols) : columns_(std::move(cols))
{
    for (int i = 0; i < int(columns_.size()); ++i) {
        const QString key = columns_[size_t(i)].name.toLower();
        if (!index_.contains(key)) index_.insert(key, i);
    }
}

int ResultSet::indexOf(const QString& name) const { return index_.value(name.toLower(), -1); }

const Value& ResultSet::at(int row, const QString& name) const
{
    const int c = indexOf(name);
    if (c < 0) throw std::out_of_range(("字段不存在: " + name).toStdString());
    return at(row, c);
}

namespace {
constexpr int64_t kFirstPlain = 256;      // texts of a column decoded before it starts sharing
constexpr qsizetype kLongestShared = 64;  // bytes; longer texts rarely repeat
constexpr size_t kSlots = 1024;           // remembered texts per column (a power of two)
}  // namespace

struct TextCells::Slot {
    size_t hash = 0;
    std::string bytes;
    QString text;
};

TextCells::TextCells(int columns) : cols_(size_t(columns > 0 ? columns : 0)), empty_(QString::fromUtf8("", 0)) {}

TextCells::~TextCells() = default;

QString TextCells::text(int column, const char* utf8, qsizetype size)
{
    if (size == 0) return empty_;
    Col& c = cols_[size_t(column)];
    if (c.off || size > kLongestShared || ++c.seen <= kFirstPlain) return QString::fromUtf8(utf8, size);
    return shared(c, utf8, size);
}

QString TextCells::shared(Col& c, const char* utf8, qsizetype size)
{
    if (!c.table) c.table = std::make_unique<Slot[]>(kSlots);
    const size_t h = qHashBits(utf8, size_t(size));
    Slot& s = c.table[h & (kSlots - 1)];
    if (s.hash == h && s.bytes.size() == size_t(size) && std::memcmp(s.bytes.data(), utf8, size_t(size)) == 0) {
        ++c.hits;
        return s.text;
    }
    // A column whose texts are mostly distinct (numbers, names, phones)
    // pays the lookup for nothing: it goes back to plain decoding.
    const int64_t looked = c.seen - kFirstPlain;
    if (looked >= c.review) {
        c.review = looked + kReview;
        if (c.hits * 4 < looked) {
            c.off = true;
            c.table.reset();
            return QString::fromUtf8(utf8, size);
        }
    }
    s.hash = h;
    s.bytes.assign(utf8, size_t(size));
    s.text = QString::fromUtf8(utf8, size);
    return s.text;
}
