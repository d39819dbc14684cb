/*
 * Turns a ResultSet into one byte string and back. After a five-byte mark come the column count
 * and the columns, then the row count and the cells row by row, each a type byte with its payload.
 * save and load must mirror each other step by step, since only the order tells what a byte means.
 * Reader keeps load's position and throws when a count or value would run past the end.
 */
#include "RecordSetFile.h"

#include <QtEndian>
#include <stdexcept>

namespace {

// Both marks must stay equally long: load skips kMagic.size() bytes whichever it finds.
const QByteArray kMagic("QTRS1");
// The same with one flag byte after each column's type: 1 for read-only.
const QByteArray kMagicFlags("QTRS2");

void putInt(QByteArray& out, qint64 v)
{
    char b[8];
    qToBigEndian(v, b);
    out.append(b, 8);
}

// The count is of bytes, not characters: the text 个 goes out as 3 and its three UTF-8 bytes.
void putText(QByteArray& out, const QByteArray& t)
{
    putInt(out, t.size());
    out += t;
}

struct Reader {
    const QByteArray& d;
    qsizetype pos = 0;
    [[noreturn]] static void bad() { throw std::runtime_error("数据格式错误"); }
    qint64 integer()
    {
        if (d.size() - pos < 8) bad();
        const qint64 v = qFromBigEndian<qint64>(d.constData() + pos);
        pos += 8;
        return v;
    }
    quint8 byte()
    {
        if (pos >= d.size()) bad();
        return quint8(d[pos++]);
    }
    QByteArray bytes()
    {
        const qint64 n = integer();
        // Compared with what is left instead of adding n to pos, which a huge count could
        // overflow.
        if (n < 0 || n > d.size() - pos) bad();
        QByteArray r = d.mid(pos, qsizetype(n));
        pos += qsizetype(n);
        return r;
    }
};

}  // namespace

QByteArray RecordSetFile::save(const ResultSet& rs)
{
    // One read-only column is enough to give every column its flag byte; with none, the shorter
    // form is written.
    bool flags = false;
    for (const Column& c : rs.columns()) flags = flags || c.readOnly;
    QByteArray out = flags ? kMagicFlags : kMagic;
    putInt(out, rs.columnCount());
    for (const Column& c : rs.columns()) {
        putText(out, c.name.toUtf8());
        putText(out, c.declType.toUtf8());
        if (flags) out += char(c.readOnly ? 1 : 0);
    }
    putInt(out, rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        for (int c = 0; c < rs.columnCount(); ++c) {
            const Value& v = rs.at(r, c);
            // The enum's number goes into the file, so renumbering Value::Type changes the format
            // for both ends.
            out += char(v.type());
            switch (v.type()) {
            case Value::Type::Null: break;
            case Value::Type::Int: putInt(out, v.toInt()); break;
            case Value::Type::Money: putInt(out, v.toMoney().raw()); break;
            case Value::Type::Real: {
                const double d = v.toDouble();
                // The bit pattern is copied, so a double comes back exactly.
                qint64 bits;
                memcpy(&bits, &d, 8);
                putInt(out, bits);
                break;
            }
            case Value::Type::Text: putText(out, v.toString().toUtf8()); break;
            case Value::Type::Blob: putText(out, v.toBlob()); break;
            }
        }
    }
    return out;
}

ResultSet RecordSetFile::load(const QByteArray& file)
{
    const bool flags = file.startsWith(kMagicFlags);
    if (!flags && !file.startsWith(kMagic)) Reader::bad();
    Reader in{file, kMagic.size()};
    const qint64 cols = in.integer();
    // Every column takes at least 16 bytes, every value at least one.
    if (cols < 0 || cols > (file.size() - in.pos) / 16) Reader::bad();
    std::vector<Column> columns;
    for (qint64 i = 0; i < cols; ++i) {
        Column c;
        c.name = QString::fromUtf8(in.bytes());
        c.declType = QString::fromUtf8(in.bytes());
        if (flags) c.readOnly = in.byte() != 0;
        columns.push_back(c);
    }
    std::vector<bool> money;
    for (const Column& c : columns) money.push_back(c.isMoney());
    ResultSet rs(columns);
    const qint64 rows = in.integer();
    // Each cell takes at least its type byte: with 100 bytes left and 5 columns, more than 20 rows
    // cannot be true. Dividing avoids the overflow that rows * cols could bring.
    if (rows < 0 || (cols > 0 && rows > (file.size() - in.pos) / cols)) Reader::bad();
    for (qint64 r = 0; r < rows; ++r) {
        std::vector<Value> row;
        row.reserve(size_t(cols));
        for (qint64 c = 0; c < cols; ++c) {
            switch (Value::Type(in.byte())) {
            case Value::Type::Null: row.emplace_back(); break;
            case Value::Type::Int: row.emplace_back(int64_t(in.integer())); break;
            case Value::Type::Money: row.emplace_back(Money::fromRaw(in.integer())); break;
            case Value::Type::Real: {
                const qint64 bits = in.integer();
                double d;
                memcpy(&d, &bits, 8);
                row.emplace_back(d);
                break;
            }
            case Value::Type::Text: row.emplace_back(QString::fromUtf8(in.bytes())); break;
            case Value::Type::Blob: row.emplace_back(in.bytes()); break;
            default: Reader::bad();
            }
            Value& v = row.back();
            // Null, text and blob values stay as they are even in a MONEY column, so a null amount
            // does not turn into 0.
            if (money[size_t(c)] && (v.type() == Value::Type::Int || v.type() == Value::Type::Real)) v = Value(v.toMoney());
        }
        rs.addRow(std::move(row));
    }
    return rs;
}
