#include "Value.h"

#include <cmath>
#include <stdexcept>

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
