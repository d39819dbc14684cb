/*
 * Stores what a print shows and replaces the bracket tokens in its texts. expand() walks a text
 * once and gives the inside of each bracket pair to token(), which tries the fixed tokens, the
 * datasets and the variables, in that order, and formats column values through valueText().
 * Dataset and picture names are lower-cased on storing and on lookup, whereas variable names must
 * match exactly.
 */
#include "ReportData.h"

#include <cmath>

// Setting a name again replaces the value in place, so the list holds a name once and a caller can
// override what a routine set earlier.
void ReportData::setVariable(const QString& name, const QString& value)
{
    for (auto& [k, v] : variables_) {
        if (k == name) {
            v = value;
            return;
        }
    }
    variables_.emplace_back(name, value);
}

// The pointer leads into the list; adding a variable may move the entries and leave it dangling.
const QString* ReportData::variable(const QString& name) const
{
    for (const auto& [k, v] : variables_)
        if (k == name) return &v;
    return nullptr;
}

void ReportData::bind(const QString& dataset, const ResultSet& rows) { datasets_[dataset.toLower()] = rows; }

void ReportData::unbind(const QString& dataset) { datasets_.erase(dataset.toLower()); }

const ResultSet* ReportData::dataset(const QString& name) const
{
    auto it = datasets_.find(name.toLower());
    return it == datasets_.end() ? nullptr : &it->second;
}

int ReportData::rowCount(const QString& dataset) const
{
    const ResultSet* rs = this->dataset(dataset);
    return rs ? rs->rowCount() : 0;
}

void ReportData::setPicture(const QString& name, const ReportPicture& p) { pictures_[name.toLower()] = p; }

const ReportPicture* ReportData::picture(const QString& name) const
{
    auto it = pictures_.find(name.toLower());
    return it == pictures_.end() ? nullptr : &it->second;
}

void ReportData::clear()
{
    variables_.clear();
    datasets_.clear();
    pictures_.clear();
}

namespace ReportTokens {

namespace {

// "0.00" -> 2, "0" -> 0; -1 for anything else.
int decimalsOf(const QString& fmt)
{
    static const QStringList forms = {QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"),
                                      QStringLiteral("0.000"), QStringLiteral("0.0000")};
    // The position in the list is the number of decimals, so the forms must stay in this order.
    return int(forms.indexOf(fmt.trimmed()));
}

Money asMoney(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Money: return v.toMoney();
    case Value::Type::Int: return Money::fromUnits(v.toInt());
    case Value::Type::Real: return Money::fromDouble(v.toDouble());
    case Value::Type::Text: {
        Money m;
        return Money::tryParse(v.toString(), m) ? m : Money();
    }
    default: return Money();
    }
}

// "RMDBDataSet1.列" -> dataset, column; false when there is no dot.
bool splitField(const QString& s, QString& dataset, QString& column)
{
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Splits at the first dot: A.b.c gives dataset A and column b.c. A dot in front or nothing
    // behind it is refused.
    if (dot <= 0) return false;
    dataset = s.left(dot).trimmed();
    column = s.mid(dot + 1).trimmed();
    return !column.isEmpty();
}

QString token(const QString& inner, const TokenContext& ctx)
{
    // The fixed tokens come first and so hide variables of the same name.
    if (inner == QLatin1String("#")) return ctx.row >= 0 ? QString::number(ctx.row + 1) : QString();
    if (inner == QLatin1String("PAGE")) return QString::number(ctx.page);
    if (inner == QLatin1String("PAGES")) return QString::number(ctx.pages);
    if (inner == QLatin1String("DATE")) return ctx.now.toString(QStringLiteral("yyyy-MM-dd"));
    if (inner == QLatin1String("TIME")) return ctx.now.toString(QStringLiteral("hh:mm:ss"));
    if (!ctx.data) return QString();

    QString body = inner;
    int decimals = -1;
    const qsizetype bar = inner.lastIndexOf(QLatin1Char('|'));
    QString dataset, column;
    const bool isSum = inner.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive);
    // A bar starts a format only after SUM( or a text with a dot. In any other name it is part of
    // the name, and the variable lookup below uses the whole of inner.
    if (bar > 0 && (isSum || inner.left(bar).contains(QLatin1Char('.')))) {
        decimals = decimalsOf(inner.mid(bar + 1));
        body = inner.left(bar);
    }
    if (isSum && body.endsWith(QLatin1Char(')'))) {
        // SUM( takes four characters and the closing bracket one: SUM(A.b) has 8, so mid(4, 3)
        // gives A.b.
        if (!splitField(body.mid(4, body.size() - 5), dataset, column)) return QString();
        const ResultSet* rs = ctx.data->dataset(dataset);
        Money sum;
        const int c = rs ? rs->indexOf(column) : -1;
        if (c >= 0)
            for (int r = 0; r < rs->rowCount(); ++r) sum += asMoney(rs->at(r, c));
        // An unbound dataset or unknown column leaves the sum at zero, which is printed, not left
        // empty.
        return decimals >= 0 ? sum.format(decimals) : sum.toString();
    }
    if (body.startsWith(QLatin1String("RMDBDataSet"), Qt::CaseInsensitive) && splitField(body, dataset, column)) {
        const ResultSet* rs = ctx.data->dataset(dataset);
        if (!rs) return QString();
        const int c = rs->indexOf(column);
        if (c < 0) return QString();
        // Outside its own data band a field shows the first row.
        int row = dataset.compare(ctx.dataset, Qt::CaseInsensitive) == 0 ? ctx.row : 0;
        if (row < 0) row = 0;
        // Also catches an empty dataset, where even row 0 does not exist.
        if (row >= rs->rowCount()) return QString();
        return valueText(rs->at(row, c), decimals);
    }
    // A variable set to empty text is found here, so the template's default is not used for it.
    if (const QString* v = ctx.data->variable(inner)) return *v;
    if (ctx.defaults)
        for (const ReportVariableDecl& d : *ctx.defaults)
            if (d.name == inner) return d.defaultText;
    return QString();
}

}  // namespace

QString valueText(const Value& v, int decimals)
{
    if (v.isNull()) return QString();
    switch (v.type()) {
    case Value::Type::Money:
    case Value::Type::Int:
    case Value::Type::Real: {
        const Money m = asMoney(v);
        return decimals >= 0 ? m.format(decimals) : m.toString();
    }
    case Value::Type::Text: {
        if (decimals < 0) return v.toString();
        Money m;
        // Text that does not parse as a number is shown unchanged, even when decimals are asked
        // for.
        return Money::tryParse(v.toString(), m, false) ? m.format(decimals) : v.toString();
    }
    case Value::Type::Blob: return QString();
    default: return v.toString();
    }
}

QString expand(const QString& text, const TokenContext& ctx)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == QLatin1Char('[')) {
            out += QLatin1Char('[');
            i += 2;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            // A bracket that is never closed is no token: it is printed with the rest of the text.
            out += text.mid(i);
            break;
        }
        out += token(text.mid(i + 1, close - i - 1), ctx);
        i = close + 1;
    }
    return out;
}

}  // namespace ReportTokens
