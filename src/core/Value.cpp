#include "Value.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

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

// The cells of a result set's rows: blocks that are never moved, each given
// out from its start as rows take room. The cells themselves are made and
// unmade by their rows; a block only holds them.
class ResultSet::Cells {
public:
    Cells() = default;
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;
    ~Cells()
    {
        for (const Block& b : blocks_)
            if (b.size != kLargest || !Spare::all().keep(b.data)) ::operator delete(b.data);
    }
    // Room for `n` cells in a row.
    Value* take(size_t n)
    {
        if (n > left_) open(n);
        Value* p = next_;
        give(n);
        return p;
    }
    // Room for `n` more cells right after the room ending at `end`, if that
    // was the last taken and the block has it.
    bool extend(const Value* end, size_t n)
    {
        if (end != next_ || n > left_) return false;
        give(n);
        return true;
    }
    // `n` more cells to come: the next blocks are made as large as they may
    // be (never larger: those are the blocks kept for reuse).
    void expect(size_t n)
    {
        if (n > left_) grow_ = std::clamp(n, grow_, kLargest);
    }

private:
    static constexpr size_t kLargest = size_t(1) << 15;  // cells of a block (1 MB), unless one row needs more
    // Blocks of the largest size given back, for the next large result: a
    // freed block goes back to the system, and a fresh page costs a fault
    // where a reused one does not (a long list made again faults on every
    // page otherwise). At most kKept of them (128 MB) are kept, for every
    // thread; the list itself lives as long as the program, so that a result
    // freed at its very end still finds it.
    class Spare {
    public:
        static Spare& all()
        {
            static Spare* const s = new Spare;
            return *s;
        }
        bool keep(void* b)
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (blocks_.size() >= kKept) return false;
            blocks_.push_back(b);
            return true;
        }
        void* take()
        {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!blocks_.empty()) {
                    void* b = blocks_.back();
                    blocks_.pop_back();
                    return b;
                }
            }
            return ::operator new(kLargest * sizeof(Value));
        }

    private:
        static constexpr size_t kKept = 128;
        std::mutex mutex_;
        std::vector<void*> blocks_;
    };
    struct Block {
        Value* data;
        size_t size;
    };
    void open(size_t n)
    {
        const size_t size = std::max(n, grow_);
        grow_ = std::min<size_t>(grow_ * 2, kLargest);
        blocks_.push_back({static_cast<Value*>(size == kLargest ? Spare::all().take() : ::operator new(size * sizeof(Value))), size});
        next_ = blocks_.back().data;
        left_ = size;
    }
    void give(size_t n)
    {
        next_ += n;
        left_ -= n;
    }
    std::vector<Block> blocks_;
    Value* next_ = nullptr;
    size_t left_ = 0;
    size_t grow_ = 16;
};

namespace {
// Unmakes a cell. Only texts and blobs hold anything to free: the other
// kinds are left as they are, which saves a call a cell over a long list.
using Kinds = std::decay_t<decltype(std::declval<const Value&>().raw())>;
static_assert(std::variant_size_v<Kinds> == 6 && std::is_trivially_destructible_v<std::variant_alternative_t<1, Kinds>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<2, Kinds>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<3, Kinds>>,
              "a cell of any kind but text and blob must need no unmaking");
inline void unmake(Value& v)
{
    const Value::Type t = v.type();
    if (t == Value::Type::Text || t == Value::Type::Blob) v.~Value();
}
}  // namespace

Value* ResultSet::Row::grown()
{
    const uint32_t more = std::max<uint32_t>(room_, 4);
    if (!cells_->extend(data_ + room_, more)) {
        Value* to = cells_->take(size_t(room_) + more);
        for (uint32_t i = 0; i < size_; ++i) {
            new (to + i) Value(std::move(data_[i]));
            unmake(data_[i]);
        }
        data_ = to;
    }
    room_ += more;
    return data_ + size_;
}

void ResultSet::Row::clear()
{
    for (uint32_t i = 0; i < size_; ++i) unmake(data_[i]);
    size_ = 0;
}

ResultSet::Row& ResultSet::Row::operator=(const std::vector<Value>& v)
{
    if (v.size() > room_) {
        // The values are copied before the old cells go: `v` may be a copy
        // of this very row.
        Value* to = cells_->take(v.size());
        std::uninitialized_copy(v.begin(), v.end(), to);
        clear();
        data_ = to;
        room_ = uint32_t(v.size());
        size_ = uint32_t(v.size());
        return *this;
    }
    const size_t kept = std::min<size_t>(size_, v.size());
    for (size_t i = 0; i < kept; ++i) data_[i] = v[i];
    for (size_t i = kept; i < v.size(); ++i) new (data_ + i) Value(v[i]);
    for (size_t i = v.size(); i < size_; ++i) unmake(data_[i]);
    size_ = uint32_t(v.size());
    return *this;
}

Value& ResultSet::Row::outOfRange() { throw std::out_of_range("行中没有这一列"); }

ResultSet::ResultSet() = default;
ResultSet::ResultSet(ResultSet&& o) noexcept
    : columns_(std::move(o.columns_)), index_(std::move(o.index_)), cells_(std::move(o.cells_)), rows_(std::move(o.rows_))
{
    o.rows_.clear();
}

ResultSet& ResultSet::operator=(ResultSet&& o) noexcept
{
    if (this != &o) {
        clearRows();
        columns_ = std::move(o.columns_);
        index_ = std::move(o.index_);
        cells_ = std::move(o.cells_);
        rows_ = std::move(o.rows_);
        o.rows_.clear();
    }
    return *this;
}

ResultSet::~ResultSet() { clearRows(); }

void ResultSet::clearRows()
{
    for (Row& r : rows_) r.clear();
    rows_.clear();
}

ResultSet::ResultSet(const ResultSet& o) : columns_(o.columns_), index_(o.index_)
{
    if (o.rows_.empty()) return;
    size_t all = 0;
    for (const Row& r : o.rows_) all += r.size();
    cells_ = std::make_unique<Cells>();
    cells_->expect(all);
    rows_.reserve(o.rows_.size());
    for (const Row& r : o.rows_) {
        Row& to = rows_.emplace_back(Row(cells_.get(), cells_->take(r.size()), uint32_t(r.size())));
        std::uninitialized_copy(r.begin(), r.end(), to.data_);
        to.size_ = uint32_t(r.size());
    }
}

ResultSet& ResultSet::operator=(const ResultSet& o)
{
    if (this != &o) *this = ResultSet(o);
    return *this;
}

ResultSet::Row& ResultSet::newRow()
{
    if (!cells_) cells_ = std::make_unique<Cells>();
    return rows_.emplace_back(Row(cells_.get(), cells_->take(columns_.size()), uint32_t(columns_.size())));
}

void ResultSet::insertRow(int r, std::vector<Value> row)
{
    if (!cells_) cells_ = std::make_unique<Cells>();
    Row made(cells_.get(), cells_->take(row.size()), uint32_t(row.size()));
    std::uninitialized_move(row.begin(), row.end(), made.data_);
    made.size_ = uint32_t(row.size());
    try {
        rows_.insert(rows_.begin() + r, std::move(made));
    } catch (...) {
        made.clear();
        throw;
    }
}

void ResultSet::removeRow(int r)
{
    rows_.at(size_t(r)).clear();
    rows_.erase(rows_.begin() + r);
}

void ResultSet::keepRows(const std::vector<size_t>& order)
{
    std::vector<char> kept(rows_.size(), 0);
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (const size_t r : order) {
        kept.at(r) = 1;
        rows.push_back(std::move(rows_[r]));
    }
    for (size_t r = 0; r < rows_.size(); ++r)
        if (!kept[r]) rows_[r].clear();
    rows_ = std::move(rows);
}

void ResultSet::reserve(size_t n)
{
    rows_.reserve(n);
    if (columns_.empty() || n == 0) return;
    if (!cells_) cells_ = std::make_unique<Cells>();
    cells_->expect(n * columns_.size());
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
