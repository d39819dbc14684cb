#include "GoodsAnalyses.h"

#include "db/BoundQuery.h"
#include "db/ByteKeyRows.h"
#include "db/NocaseCodes.h"
#include "db/StockSummary.h"
#include "core/ByteKeys.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace GoodsAnalyses {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

void warehouse(BoundQuery& q, const QString& column, const QString& name)
{
    if (!name.isEmpty()) q.sql(S(" and %1 = %2").arg(column, q.bind(Value(name))));
}


}  // namespace

ResultSet monthlySales(DbConnection& db, const ReportFilter& f, int year)
{
    // The goods the filter keeps, in code order, as the rows show them.
    BoundQuery goods(S("select p.P_ID, p.P_Name, p.P_Unit, p.P_Type from PartBasic p where 1=1"));
    if (!f.categories.isEmpty()) goods.sql(S(" and p.P_Specifications in (") + goods.bindList(f.categories) + QLatin1Char(')'));
    goods.contains({S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
    goods.sql(S(" order by p.P_ID"));
    std::vector<std::array<Value, 4>> cells;
    KeyRows index;
    db.eachRow(goods.text(), goods.params(), [&](const RowCursor& c) {
        std::array<Value, 4>& g = cells.emplace_back();
        for (int k = 0; k < 4; ++k) g[k] = c.value(k);
        index.add(g[0].toString(), cells.size() - 1);
    });
    ByteKeyRows keys(index, cells.size());
    // Per goods, a month's quantity beside its amount: a line adds to one
    // place (over a year of lines that is most of the cost).
    struct Month { Money sl, je; };
    std::vector<std::array<Month, 12>> sums(cells.size());
    std::vector<bool> sold(cells.size());  // a line of the year, even when they net to nothing

    // The year's sale and return lines, a month at a time in the order of
    // the index, summed here (grouping them in SQL sorts every one first).
    // A null price or rate makes no amount, as a zero one.
    for (int m = 0; m < 12; ++m) {
        const QDate first(year, m + 1, 1);
        BoundQuery q(S("select P_ID, Sl, Dj, dzl from StockChange where Zt in (4, 5)"));
        q.period(S("Date_Time"), first, first.addMonths(1).addDays(-1));
        warehouse(q, S("W_Name"), f.warehouse);
        if (!f.partner.trimmed().isEmpty()) q.sql(S(" and DW_Name = ") + q.bind(Value(f.partner)));
        db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
            const size_t g = keys.find(c.utf8(0));
            if (g >= sums.size()) return;
            sold[g] = true;
            Month& s = sums[g][size_t(m)];
            const Money sl = c.money(1);
            s.sl += sl;
            s.je += sl * c.money(2) * c.money(3);
        });
    }

    std::vector<Column> cols{Column::of("spid"), Column::of("spmc"), Column::of("dw"), Column::of("gg"), Column::of("zsl", true),
                             Column::of("zje", true)};
    QList<QByteArray> fields;
    for (int m = 1; m <= 12; ++m) fields << QByteArray("sl") + QByteArray::number(m) << QByteArray("je") + QByteArray::number(m);
    for (const QByteArray& n : fields) cols.push_back(Column::of(n.constData(), true));
    ResultSet out(std::move(cols));
    for (size_t g = 0; g < sums.size(); ++g) {
        if (!sold[g]) continue;
        auto& row = out.newRow();
        for (Value& v : cells[g]) row.push_back(std::move(v));
        Money sl, je;
        for (const Month& m : sums[g]) {
            sl += m.sl;
            je += m.je;
        }
        row.emplace_back(sl);
        row.emplace_back(je);
        for (const Month& m : sums[g]) {
            row.emplace_back(m.sl);
            row.emplace_back(m.je);
        }
    }
    return out;
}

std::vector<ChartPoint> monthPoints(const std::function<Money(const QString& field)>& value, bool quantities)
{
    static const char* const months[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    std::vector<ChartPoint> points;
    for (int m = 1; m <= 12; ++m) points.push_back({S(months[m - 1]), value((quantities ? S("sl") : S("je")) + QString::number(m))});
    return points;
}

ResultSet slowMovers(DbConnection& db, const QString& ware, const QString& text)
{
    // Every goods the text keeps, with its stock (in the warehouse).
    BoundQuery q(S("select b.P_ID as p_id, b.P_Name as p_name, b.P_Unit, mvalue(coalesce(s.sl, 0)) as kcsl, s.P_ID as held"
                   " from PartBasic b left join (select P_ID, sum(Part_SL) as sl from Stock where 1=1"));
    warehouse(q, S("W_Name"), ware);
    q.sql(S(" group by P_ID) s on s.P_ID = b.P_ID where 1=1"));
    q.contains({S("b.P_ID"), S("b.P_Name"), S("b.P_Tm"), S("b.P_NameShort")}, text);
    q.sql(S(" order by b.P_ID"));
    const ResultSet goods = q.select(db);
    KeyRows index;
    for (int r = 0; r < goods.rowCount(); ++r) index.add(goods.at(r, 0).toString(), size_t(r));

    // Their intake and sales from one pass over the movements in the order
    // they are stored (a plain kind "+Zt" keeps the kind index out: through
    // it, every line would be a look-up of its own), read a line at a time
    // and summed here rather than by a sorting group by.
    BoundQuery moves(S("select P_ID, Zt, Sl from StockChange where +Zt >= 1 and +Zt <= 5"));
    warehouse(moves, S("W_Name"), ware);
    struct Sums {
        bool moved = false;
        Money in, out;
    };
    std::vector<Sums> sums(size_t(goods.rowCount()));
    ByteKeyRows codes(index, sums.size());
    db.eachRow(moves.text(), moves.params(), [&](const RowCursor& line) {
        const size_t g = codes.find(line.utf8(0));
        if (g >= sums.size()) return;
        Sums& s = sums[g];
        s.moved = true;
        (line.integer(1) <= 3 ? s.in : s.out) += line.money(2);
    });

    // Every goods that moved or has a stock row (in the warehouse).
    ResultSet rs({goods.column(0), goods.column(1), goods.column(2), Column::of("jhsl", true), Column::of("xssl", true), goods.column(3),
                  Column::of("bl")});
    for (int r = 0; r < goods.rowCount(); ++r) {
        const Sums& s = sums[size_t(r)];
        if (!s.moved && goods.at(r, 4).isNull()) continue;
        const double ratio = s.in == Money() ? 0.0 : s.out.toDouble() / s.in.toDouble() * 100.0;
        rs.addRow({goods.at(r, 0), goods.at(r, 1), goods.at(r, 2), s.in, s.out, goods.at(r, 3),
                   Value(QString::number(ratio, 'f', 2) + QLatin1Char('%'))});
    }
    return rs;
}

namespace {

// The order of SQLite's NOCASE over UTF-8 texts: ASCII letters folded, other
// characters by code point.
int nocaseCompare(const QString& a, const QString& b)
{
    const auto unit = [](QChar c) {
        ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z') u += 'a' - 'A';
        // UTF-16 order to code-point order: surrogates above the rest of the plane.
        if (u >= 0xE000) u -= 0x800;
        else if (u >= 0xD800) u += 0x2000;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const ushort x = unit(a[i]), y = unit(b[i]); x != y) return x < y ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
// A day (its number, when it is a valid date) and a second of the day.
struct Moment {
    qint64 day = 0;
    bool valid = false;
    int second = 0;
};
// Whether `later` is after `from` plus `days` days (the days between an
// invalid date and another count as none, as QDate::daysTo counts them).
bool afterDays(const Moment& later, const Moment& from, int days)
{
    const qint64 gap = later.valid && from.valid ? later.day - from.day : 0;
    return gap > days || (gap == days && later.second > from.second);
}

// A stored date-time as a number in the same order as its text: its first
// fourteen digits (padded), then its length, so that a day alone comes
// before the times of that day. The digits go in as the fields they stand
// for, each in bits of its own (the year in 14, the others in 7, as
// 0..9999 and 0..99), which orders them as the digits do and gives the
// fields back without a division.
constexpr int kLengthBits = 5, kFieldBits = 7;
qint64 packedTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second, qint64 length)
{
    return (((((year << kFieldBits | month) << kFieldBits | day) << kFieldBits | hour) << kFieldBits | minute) << kFieldBits | second)
               << kLengthBits
           | length;
}
// `usual`, when given, tells whether the text is the usual form with its
// usual separators ("2024-03-01 10:00:00"), which usualTime() gives back.
qint64 timeKey(QByteArrayView t, bool* usual = nullptr)
{
    if (usual) *usual = false;
    // The usual "yyyy-MM-dd hh:mm:ss": fourteen digits, five ASCII
    // separators, nineteen characters.
    if (t.size() == 19) {
        // Eight characters at a time, the first in a word's lowest byte
        // whatever the machine's byte order: the digits' places checked and
        // read in one go.
        const auto* p = reinterpret_cast<const uchar*>(t.data());
        const auto word = [p](int at, int n) {
            if (n == 8) return qFromLittleEndian<quint64>(p + at);
            quint64 w = 0;
            for (int i = n; i-- > 0;) w = w << 8 | p[at + i];
            return w;
        };
        const auto digits = [](quint64 w, quint64 places) {
            const quint64 high = 0xF0F0F0F0F0F0F0F0ULL & places, low = 0x0F0F0F0F0F0F0F0FULL & places;
            return (w & high) == (0x3030303030303030ULL & places) && (((w & low) + (0x0606060606060606ULL & places)) & high) == 0;
        };
        // Their values, and each beside the next as a two-digit number.
        const auto pairs = [](quint64 w, quint64 places) {
            const quint64 d = (w & places) - (0x3030303030303030ULL & places);
            return d * 10 + (d >> 8);
        };
        const auto separator = [p](int i) { return p[i] < 0x80 && unsigned(p[i]) - '0' > 9; };
        constexpr quint64 kFirst = 0x00FFFF00FFFFFFFFULL, kSecond = 0xFFFF00FFFF00FFFFULL, kLast = 0xFFFF00ULL;
        const quint64 a = word(0, 8), b = word(8, 8), c = word(16, 3);
        if (digits(a, kFirst) && digits(b, kSecond) && digits(c, kLast) && separator(4) && separator(7) && separator(10) && separator(13)
            && separator(16)) {
            const quint64 x = pairs(a, kFirst), y = pairs(b, kSecond), z = pairs(c, kLast);
            const auto at = [](quint64 w, int i) { return qint64(w >> (8 * i) & 0xFF); };
            if (usual) *usual = p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':';
            return packedTime(at(x, 0) * 100 + at(x, 2), at(x, 5), at(y, 0), at(y, 3), at(y, 6), at(z, 1), 19);
        }
    }
    // The fourteen digits, padded: four of the year, two of each other field.
    std::array<qint64, 6> field{};
    int digits = 0;
    qsizetype length = 0;  // in UTF-16 units, as the text's
    for (const char ch : t) {
        const auto b = uchar(ch);
        if ((b & 0xC0) != 0x80) length += b >= 0xF0 ? 2 : 1;
        if (digits == 14 || b < '0' || b > '9') continue;
        qint64& f = field[size_t(digits < 4 ? 0 : (digits - 2) / 2)];
        f = f * 10 + (b - '0');
        ++digits;
    }
    for (; digits < 14; ++digits) field[size_t(digits < 4 ? 0 : (digits - 2) / 2)] *= 10;
    return packedTime(field[0], field[1], field[2], field[3], field[4], field[5], std::min<qsizetype>(length, 31));
}
// The usual text of a key timeKey() made from one: nineteen characters.
void usualTime(qint64 key, char* out)
{
    constexpr qint64 kField = (1 << kFieldBits) - 1;
    qint64 k = key >> kLengthBits;
    const auto two = [&](int at) {
        const int v = int(k & kField);
        k >>= kFieldBits;
        out[at] = char('0' + v / 10);
        out[at + 1] = char('0' + v % 10);
    };
    two(17);
    two(14);
    two(11);
    two(8);
    two(5);
    const int year = int(k);
    out[0] = char('0' + year / 1000);
    out[1] = char('0' + year / 100 % 10);
    out[2] = char('0' + year / 10 % 10);
    out[3] = char('0' + year % 10);
    out[4] = out[7] = '-';
    out[10] = ' ';
    out[13] = out[16] = ':';
}
Moment moment(qint64 key)
{
    constexpr qint64 kField = (1 << kFieldBits) - 1;
    const qint64 k = key >> kLengthBits;
    const int second = int(k & kField), minute = int(k >> kFieldBits & kField), hour = int(k >> 2 * kFieldBits & kField);
    const int d = int(k >> 3 * kFieldBits & kField), m = int(k >> 4 * kFieldBits & kField), y = int(k >> 5 * kFieldBits);
    // A real day of the proleptic Gregorian calendar, as QDate::isValid
    // judges one (there is no year 0).
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const bool valid = y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kLength[m - 1] + (m == 2 && leap);
    Moment out{0, valid, hour * 3600 + minute * 60 + second};
    if (out.valid) {
        // The day's number in the proleptic Gregorian calendar (years 1 to
        // 9999 here, so no year 0 to skip).
        const int yy = m <= 2 ? y - 1 : y;
        const int era = yy / 400, yoe = yy - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        out.day = qint64(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    }
    return out;
}

// Short ASCII texts of a long list made one after another in shared
// buffers instead of one allocation each: a row's time text would
// otherwise be a small allocation of its own, and freeing a quarter of a
// million of them, with the allocator's sorting of its small free blocks
// after them, cost more than making the list. Each text is a QString of its
// own that holds a reference to its buffer (as a string whose front was
// removed does) and ends in a null like any other; the last text of a
// buffer to go frees it. A text changed later is copied off first, as
// any shared text is.
class PackedTexts {
public:
    QString text(const char* utf8, qsizetype size)
    {
        if (size == 0 || size > kLongest) return QString::fromUtf8(utf8, size);
        quint8 high = 0;
        for (qsizetype i = 0; i < size; ++i) high |= quint8(utf8[i]);
        if (high & 0x80) return QString::fromUtf8(utf8, size);
        if (left_ < size + 1) {
            buffer_ = QString(kChars, Qt::Uninitialized);
            next_ = reinterpret_cast<char16_t*>(buffer_.data());
            left_ = kChars;
        }
        char16_t* at = next_;
        for (qsizetype i = 0; i < size; ++i) at[i] = char16_t(quint8(utf8[i]));
        at[size] = 0;
        next_ += size + 1;
        left_ -= size + 1;
        QString::DataPointer& whole = buffer_.data_ptr();
        whole.d_ptr()->ref();
        return QString(QString::DataPointer(whole.d_ptr(), at, size));
    }

private:
    static constexpr qsizetype kLongest = 64, kChars = 16384;  // a buffer of 32 KB
    QString buffer_;
    char16_t* next_ = nullptr;
    qsizetype left_ = 0;
};

// A line's date-time text, kept without an allocation of its own at the
// usual length (longer texts go to `aside`).
class Stamp {
public:
    // `t` is the cell's text, `null` whether it is null.
    void set(QByteArrayView t, bool null, std::vector<QByteArray>& aside)
    {
        null_ = null;
        if (t.size() >= 16 && t.size() <= qsizetype(sizeof(short_))) {
            // The usual length: two fixed copies, overlapping, without a call.
            size_ = qint8(t.size());
            std::memcpy(short_, t.data(), 16);
            std::memcpy(short_ + t.size() - 8, t.data() + t.size() - 8, 8);
        } else if (t.size() < 16) {
            size_ = qint8(t.size());
            std::memcpy(short_, t.data(), size_t(t.size()));
        } else {
            size_ = -1;
            longer_ = int(aside.size());
            aside.push_back(t.toByteArray());
        }
    }
    Value value(TextCells& cells, const std::vector<QByteArray>& aside) const
    {
        if (null_) return Value();
        if (size_ < 0) return Value(QString::fromUtf8(aside[size_t(longer_)]));
        return Value(cells.text(0, short_, size_));
    }
    Value value(PackedTexts& texts, const std::vector<QByteArray>& aside) const
    {
        if (null_) return Value();
        if (size_ < 0) return Value(QString::fromUtf8(aside[size_t(longer_)]));
        return Value(texts.text(short_, size_));
    }
    // Whether it holds what set(t, null) would put.
    bool same(QByteArrayView t, bool null, const std::vector<QByteArray>& aside) const
    {
        if (null != null_) return false;
        if (size_ < 0) return aside[size_t(longer_)] == t;
        return ByteKeys::same(QByteArrayView(short_, size_), t);
    }

private:
    char short_[22];
    qint8 size_ = 0;
    bool null_ = true;
    int longer_ = -1;
};

// The spellings met last, found again by their bytes in one probe: a
// goods' purchase lines name a new supplier nearly every line, out of a few
// hundred that come round again and again.
class RecentSpellings {
public:
    // The spelling remembered for `name`, or -1.
    int find(QByteArrayView name) const
    {
        if (name.size() > qsizetype(kLongest)) return -1;
        const Entry& e = entries_[slot(name)];
        return e.spelling >= 0 && ByteKeys::same(QByteArrayView(e.bytes, e.size), name) ? e.spelling : -1;
    }
    void remember(QByteArrayView name, int spelling)
    {
        if (name.size() > qsizetype(kLongest)) return;
        Entry& e = entries_[slot(name)];
        e.size = qint8(name.size());
        if (!name.isEmpty()) std::memcpy(e.bytes, name.data(), size_t(name.size()));
        e.spelling = spelling;
    }

private:
    static constexpr size_t kLongest = 32, kSlots = 256;
    struct Entry {
        char bytes[kLongest];
        qint8 size = 0;
        int spelling = -1;
    };
    static size_t slot(QByteArrayView name)
    {
        // The length and the last bytes, where names that share a stem
        // differ ("供货商64").
        quint64 w = quint64(name.size());
        const qsizetype n = std::min<qsizetype>(name.size(), 8);
        if (n > 0) {
            quint64 tail = 0;
            std::memcpy(&tail, name.data() + name.size() - n, size_t(n));
            w ^= tail * 0x9E3779B97F4A7C15ULL;
        }
        return size_t((w ^ (w >> 29)) * 0xBF58476D1CE4E5B9ULL >> 56) & (kSlots - 1);
    }
    std::array<Entry, kSlots> entries_{};
};

// Sets a view's bytes into `to`, reusing its room.
void keep(QByteArray& to, QByteArrayView from)
{
    to.resize(from.size());
    if (!from.isEmpty()) std::memcpy(to.data(), from.data(), size_t(from.size()));
}

// Two lines of one goods (and supplier) at the same moment whose texts
// differ, read without their line numbers: which of them is shown is the
// line entered first, so the lines are read again with them.
struct TieNeedsLines {};

// With `lineIds` the lines' numbers are read and decide between lines of
// one moment; without them, lines of one moment must read alike (then it
// does not matter which is shown), else TieNeedsLines.
ResultSet unsold(DbConnection& db, Unsold mode, int days, bool lineIds)
{
    // The goods held, in code order; only their lines are kept.
    // Read a row at a time: the cells are kept, not a result set of them.
    std::vector<std::array<Value, 6>> stock;
    // Their codes' bytes, as the lines spell them when they spell them
    // alike.
    ByteList heldCodes;
    // A line's goods held by its code: on SQLite by the goods' codes as the
    // tables compare them (`goodsCodes`, numbered, and the goods held of
    // each number), on the server as its rows spell them (`held`).
    KeyRows held;
    NocaseCodes goodsCodes;
    std::vector<size_t> heldOf;
    if (db.isServer()) {
        const auto hold = [&](std::array<Value, 6>& g) {
            const QString code = g[0].toString();
            held.add(code, stock.size() - 1);
            heldCodes.add(code.toUtf8());
        };
        db.eachRow(S("select s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ, mvalue(s.sl) as sl from (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) s"
                     " join PartBasic b on b.P_ID = s.P_ID order by s.P_ID"),
                   {}, [&](const RowCursor& c) {
            std::array<Value, 6>& g = stock.emplace_back();
            for (int k = 0; k < 6; ++k) g[size_t(k)] = c.value(k);
            hold(g);
        });
    } else {
        // The same join made here: the goods' texts by their code as the
        // tables compare it (the code is the goods' key), then the stock
        // summed by code in code order, each met with its goods. Joined in
        // SQL, each code was a search of the goods' index and the rows were
        // sorted again.
        std::vector<std::array<Value, 4>> texts;
        db.eachRow(S("select P_ID, P_Name, P_Type, P_Unit, P_BZ from PartBasic"), {}, [&](const RowCursor& c) {
            if (c.isNull(0)) return;
            bool added = false;
            goodsCodes.insert(c.utf8(0), &added);
            if (added) texts.push_back({c.value(1), c.value(2), c.value(3), c.value(4)});
        });
        heldOf.assign(goodsCodes.size(), std::numeric_limits<size_t>::max());
        db.eachRow(S("select P_ID, mvalue(sum(Part_SL)) as sl from Stock group by P_ID order by P_ID"), {}, [&](const RowCursor& c) {
            if (c.isNull(0)) return;
            const QByteArrayView code = c.utf8(0);
            const int n = goodsCodes.find(code);
            if (n < 0) return;
            heldOf[size_t(n)] = stock.size();
            heldCodes.add(code);
            std::array<Value, 4>& t = texts[size_t(n)];
            std::array<Value, 6>& g = stock.emplace_back();
            g[0] = c.value(0);
            for (int k = 0; k < 4; ++k) g[size_t(k) + 1] = std::move(t[size_t(k)]);  // one stock code a goods
            g[5] = c.value(1);
        });
    }

    // Per goods and supplier its last purchase (the first line of the
    // latest time), with the supplier as that line spells it, and the first
    // sale from then on; per goods its last sale.
    // A time in the usual form is given back from its key; any other, and
    // every line's number when they are read, is kept aside (a purchase
    // takes half the room without it: there are as many as rows).
    struct Bought {
        int supplier;  // in `suppliers`
        int spelling;  // in `spellings`
        qint64 key;
        qint64 nextSale = std::numeric_limits<qint64>::max();
        int other = -1;  // in `others`: its time's text and its line; none for a usual time without lines
    };
    struct Other {
        Stamp time;
        qint64 line = 0;
    };
    std::vector<Other> others;
    struct Goods {
        qint64 lastKey = -1, lastLine = 0;
        Stamp lastTime;
        std::vector<Bought> bought;  // one a supplier
        bool scattered = false;      // its purchase lines came in more than one run
    };
    struct Spelling {
        Value name;
        int supplier;
    };
    QHash<QString, int> supplierOf;  // NOCASE key: index
    QStringList suppliers;
    std::vector<Spelling> spellings;
    ByteKeys spellingBytes;         // a name's bytes, numbered
    std::vector<int> spellingOf;    // by that number: index in `spellings`
    int nullSpelling = -1;
    const auto spell = [&](const Value& name) {
        const QString folded = KeyRows::folded(name.toString());
        auto known = supplierOf.constFind(folded);
        if (known == supplierOf.constEnd()) {
            known = supplierOf.insert(folded, int(suppliers.size()));
            suppliers << folded;
        }
        spellings.push_back({name, *known});
        return int(spellings.size() - 1);
    };
    std::vector<Goods> goods(stock.size());
    ByteKeyRows codes(held, goods.size());
    const auto heldGoods = [&](QByteArrayView code) {
        if (db.isServer()) return codes.find(code);
        const int n = goodsCodes.find(code);
        return n < 0 ? goods.size() : std::min(heldOf[size_t(n)], goods.size());
    };
    std::vector<QByteArray> aside;  // the date-time texts of unusual length
    // The lines come goods by goods (the partial indexes' order), so that a
    // goods' state is at hand; any other order gives the same rows.
    // A new code is most often the next goods held, spelt as its stock row
    // spells it (both come in code order): that one is tried first.
    QByteArray lastCode, missedName;
    size_t at = goods.size(), found = 0;
    const auto goodsOf = [&](const RowCursor& line) {
        const QByteArrayView code = line.utf8(0);
        if (at == goods.size() + 1 || !ByteKeys::same(code, lastCode)) {
            const size_t next = at < goods.size() ? at + 1 : found;
            at = next < goods.size() && ByteKeys::same(code, heldCodes[next]) ? next : heldGoods(code);
            if (at < goods.size()) found = at + 1;
            keep(lastCode, code);
        }
        return at;
    };
    int lastMissed = -1;  // the spelling of `missedName`
    int spelling = -1;
    RecentSpellings recent;
    std::vector<std::pair<size_t, size_t>> slotOf;  // by supplier: the goods and place of its last purchase line
    at = goods.size() + 1;
    found = 0;
    db.eachRow(lineIds ? S("select P_ID, DW_Name, Date_Time, Auto_ID from StockChange where Zt = 2 order by P_ID, DW_Name, Date_Time")
                       : S("select P_ID, DW_Name, Date_Time from StockChange where Zt = 2 order by P_ID, DW_Name, Date_Time"),
               {}, [&](const RowCursor& line) {
        const size_t before = at;
        if (goodsOf(line) >= goods.size()) return;
        Goods& g = goods[at];
        if (at != before && !g.bought.empty()) g.scattered = true;
        const QByteArrayView name = line.utf8(1);
        if (name.isEmpty() && line.isNull(1)) {
            if (nullSpelling < 0) nullSpelling = spell(Value());
            spelling = nullSpelling;
        } else if (const int known = recent.find(name); known >= 0) {
            spelling = known;
        } else if (lastMissed < 0 || !ByteKeys::same(name, missedName)) {
            // A name not met lately, or too long to be remembered so (the
            // last of those is kept for the lines that repeat it).
            bool added = false;
            const int n = spellingBytes.insert(name, &added);
            if (added) spellingOf.push_back(spell(Value(QString::fromUtf8(name))));
            spelling = lastMissed = spellingOf[size_t(n)];
            recent.remember(name, spelling);
            keep(missedName, name);
        } else {
            spelling = lastMissed;
        }
        const int supplier = spellings[size_t(spelling)].supplier;
        const QByteArrayView time = line.utf8(2);
        bool usual = false;
        const qint64 key = timeKey(time, &usual), id = lineIds ? line.integer(3) : 0;
        const bool timeNull = time.isEmpty() && line.isNull(2);
        // The goods' purchase of this supplier: where it was last put, if
        // that is still it; none while the goods' lines come in one run
        // (its suppliers so far were all put there); else searched.
        if (size_t(supplier) >= slotOf.size()) slotOf.resize(size_t(supplier) + 1, {goods.size(), 0});
        auto& slot = slotOf[size_t(supplier)];
        auto b = slot.first == at && slot.second < g.bought.size() && g.bought[slot.second].supplier == supplier
                     ? g.bought.begin() + qsizetype(slot.second)
                     : !g.scattered ? g.bought.end()
                                    : std::find_if(g.bought.begin(), g.bought.end(), [&](const Bought& x) { return x.supplier == supplier; });
        if (b == g.bought.end()) {
            slot = {at, g.bought.size()};
            if (g.bought.empty()) g.bought.reserve(8);  // a goods has some tens of suppliers
            g.bought.push_back({supplier, spelling, key, std::numeric_limits<qint64>::max(), -1});
            b = g.bought.end() - 1;
        } else {
            slot = {at, size_t(b - g.bought.begin())};
            if (b->key > key) return;
            if (b->key == key) {
                if (lineIds) {
                    if (others[size_t(b->other)].line < id) return;
                } else {
                    // Equal keys of two usual times are equal texts.
                    const bool sameTime = b->other < 0 ? usual : !usual && others[size_t(b->other)].time.same(time, timeNull, aside);
                    if (b->spelling == spelling && sameTime) return;
                    throw TieNeedsLines();
                }
            }
        }
        b->key = key;
        b->spelling = spelling;
        if (usual && !lineIds) {
            b->other = -1;
        } else {
            if (b->other < 0) {
                b->other = int(others.size());
                others.emplace_back();
            }
            Other& o = others[size_t(b->other)];
            o.time.set(time, timeNull, aside);
            o.line = id;
        }
    });
    // The sales of one run of a goods' lines (all of them, but when its
    // lines come scattered): each of its purchases is followed first by the
    // earliest of them at or after it, unless an earlier run's was earlier.
    std::vector<qint64> runSales;
    size_t runGoods = goods.size();
    const auto settle = [&] {
        if (runGoods >= goods.size()) return;
        if (!std::is_sorted(runSales.begin(), runSales.end())) std::sort(runSales.begin(), runSales.end());
        for (Bought& b : goods[runGoods].bought)
            if (const auto s = std::lower_bound(runSales.begin(), runSales.end(), b.key); s != runSales.end()) b.nextSale = std::min(b.nextSale, *s);
        runSales.clear();
    };
    at = goods.size() + 1;
    found = 0;
    db.eachRow(lineIds ? S("select P_ID, Date_Time, Auto_ID from StockChange where Zt = 4 order by P_ID, Date_Time")
                       : S("select P_ID, Date_Time from StockChange where Zt = 4 order by P_ID, Date_Time"),
               {}, [&](const RowCursor& line) {
        if (goodsOf(line) >= goods.size()) return;
        Goods& g = goods[at];
        const QByteArrayView time = line.utf8(1);
        const qint64 key = timeKey(time), id = lineIds ? line.integer(2) : 0;
        bool later = key > g.lastKey;
        if (key == g.lastKey) {
            if (lineIds) later = id < g.lastLine;
            else if (!g.lastTime.same(time, time.isEmpty() && line.isNull(1), aside)) throw TieNeedsLines();
        }
        if (later) {
            g.lastKey = key;
            g.lastLine = id;
            g.lastTime.set(time, time.isEmpty() && line.isNull(1), aside);
        }
        if (at != runGoods) {
            settle();
            runGoods = at;
        }
        runSales.push_back(key);
    });
    settle();
    // The suppliers' places in NOCASE order.
    std::vector<int> order(size_t(suppliers.size())), rank(size_t(suppliers.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return nocaseCompare(suppliers[a], suppliers[b]) < 0; });
    for (size_t i = 0; i < order.size(); ++i) rank[size_t(order[i])] = int(i);

    ResultSet out({Column::of("p_id"), Column::of("p_name"), Column::of("dw"), Column::of("gg"), Column::of("kcsl", true), Column::of("jhrq"),
                   Column::of("xsrq"), Column::of("dwname"), Column::of("bz")});
    // Room for a row a purchase, the most there can be: room not filled is
    // never touched.
    size_t purchases = 0;
    for (const Goods& g : goods) purchases += g.bought.size();
    out.reserve(purchases);
    const Value never{QString()};
    TextCells times(1);  // the last sales' times, equal ones shared
    PackedTexts purchaseTimes;
    for (size_t r = 0; r < stock.size(); ++r) {
        Goods& g = goods[r];
        if (g.bought.empty()) continue;
        // In the order they came in, which is mostly the suppliers' order
        // already (the index's), else sorted so.
        const auto bySupplier = [&](const Bought& a, const Bought& b) { return rank[size_t(a.supplier)] < rank[size_t(b.supplier)]; };
        if (!std::is_sorted(g.bought.begin(), g.bought.end(), bySupplier)) std::sort(g.bought.begin(), g.bought.end(), bySupplier);
        Value lastSale;
        bool first = true;
        for (const Bought& b : g.bought) {
            // Never followed by a sale, or (in the first mode) only after
            // more than the days.
            const bool unsold = b.nextSale == std::numeric_limits<qint64>::max();
            if (!unsold && (mode != Unsold::WithinDays || !afterDays(moment(b.nextSale), moment(b.key), days))) continue;
            if (first) {
                lastSale = g.lastKey < 0 ? never : g.lastTime.value(times, aside);
                first = false;
            }
            auto& row = out.newRow();
            for (int c : {0, 1, 3, 2, 5}) row.push_back(stock[r][size_t(c)]);
            if (b.other >= 0) {
                row.push_back(others[size_t(b.other)].time.value(purchaseTimes, aside));
            } else {
                char text[19];
                usualTime(b.key, text);
                row.emplace_back(purchaseTimes.text(text, 19));
            }
            row.push_back(lastSale);
            row.push_back(spellings[size_t(b.spelling)].name);
            row.push_back(stock[r][4]);
        }
        // The goods' purchases are done with: their room goes to the next
        // goods' rows, which would otherwise take fresh memory (a page fault
        // every few rows).
        std::vector<Bought>().swap(g.bought);
    }
    return out;
}

}  // namespace

ResultSet unsoldAfterPurchase(DbConnection& db, Unsold mode, int days)
{
    // Lines of one goods and moment nearly always read alike: the lines'
    // numbers are read (a cost on every line) only when some do not.
    try {
        return unsold(db, mode, days, false);
    } catch (const TieNeedsLines&) {
        return unsold(db, mode, days, true);
    }
}

}  // namespace GoodsAnalyses
