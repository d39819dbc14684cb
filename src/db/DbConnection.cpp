#include "DbConnection.h"

#include "core/Gbk.h"
#include "db/LoginMarker.h"
#include "PgEngine.h"
#include "Procedures.h"

#include "WalCheckpointer.h"
#include "DbFile.h"
#include "EngineFaults.h"

#include <QFile>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sys/stat.h>

// What the money rules need to know of a statement besides its text: its
// result columns, its parameters, and the tables' money columns. Each engine
// answers from its own catalog; the rules themselves are the same.
class StatementFacts {
public:
    virtual ~StatementFacts() = default;
    virtual int columnCount() const = 0;
    virtual bool plainColumn(int c) const = 0;  // a table's column, which keeps its own type
    virtual int paramCount() const = 0;
    virtual int paramIndex(const QString& token) const = 0;  // ":name" -> bind index, 0 when none
    virtual bool isMoneyColumn(const QString& schema, const QString& table, const QString& col) const = 0;
    virtual QStringList tableColumns(const QString& schema, const QString& table) const = 0;
};

namespace {

constexpr int kCacheLimit = 256;

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

int64_t sqlArgRaw(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return int64_t(std::llround(sqlite3_value_double(v)));
    return sqlite3_value_int64(v);
}

void moneyMul(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        sqlite3_result_int64(ctx, Money::mulRaw(sqlArgRaw(argv[0]), sqlArgRaw(argv[1])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void moneyDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        sqlite3_result_int64(ctx, Money::divRaw(sqlArgRaw(argv[0]), sqlArgRaw(argv[1])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// mround(value, decimals): a money value rounded half away from zero.
void moneyRound(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const Money m = Money::fromRaw(sqlArgRaw(argv[0])).rounded(sqlite3_value_int(argv[1]));
    sqlite3_result_int64(ctx, m.raw());
}

// mvalue(expr): the value itself; marks the expression's result column as money.
void moneyValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) sqlite3_result_int64(ctx, sqlArgRaw(argv[0]));
    else sqlite3_result_value(ctx, argv[0]);
}

int gbkCollate(void*, int alen, const void* a, int blen, const void* b)
{
    return Gbk::compareUtf8(static_cast<const char*>(a), alen, static_cast<const char*>(b), blen);
}


// The few facts of a statement text that the money rules need, read from
// its tokens: quoted texts and comments skipped, parentheses counted.
struct Tok {
    enum Kind { Word, Param, Punct, Literal } kind;
    QString text;
    int depth;  // parentheses around the token ('(' and ')' count as outside)
    qsizetype at = 0, end = 0;  // where it stands in the text
    bool is(const char* w) const { return kind == Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
    bool punct(char c) const { return kind == Punct && text.size() == 1 && text[0] == QLatin1Char(c); }
};

std::vector<Tok> tokenize(const QString& sql)
{
    std::vector<Tok> out;
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype start = 0;
    size_t placed = 0;
    auto place = [&](qsizetype i) {
        if (out.size() > placed) {
            out.back().at = start;
            out.back().end = i;
            placed = out.size();
        }
    };
    for (qsizetype i = 0; i < n;) {
        place(i);
        start = i;
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            QString text;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) { text += close; ++j; continue; }
                    break;
                }
                text += sql[j];
            }
            out.push_back({c == QLatin1Char('\'') ? Tok::Literal : Tok::Word, text, depth});
            i = j + 1;
            continue;
        }
        if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            out.push_back({Tok::Param, sql.mid(i, j - i), depth});
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            out.push_back({Tok::Param, sql.mid(i, j - i), depth});
            i = j;
            continue;
        }
        if (isNameChar(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j])) ++j;
            out.push_back({c.isDigit() ? Tok::Literal : Tok::Word, sql.mid(i, j - i), depth});
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            out.push_back({Tok::Punct, QString(c), depth++});
        } else if (c == QLatin1Char(')')) {
            out.push_back({Tok::Punct, QString(c), --depth});
        } else {
            out.push_back({Tok::Punct, QString(c), depth});
        }
        ++i;
    }
    place(n);
    return out;
}

using Toks = std::vector<Tok>;
using Range = std::pair<size_t, size_t>;  // [first, last)

// Items separated by commas at `depth` between b and e.
std::vector<Range> splitItems(const Toks& t, size_t b, size_t e, int depth)
{
    std::vector<Range> items;
    size_t start = b;
    for (size_t i = b; i < e; ++i) {
        if (t[i].depth == depth && t[i].punct(',')) {
            items.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < e || !items.empty()) items.push_back({start, e});
    return items;
}

// The index of the ')' that closes the '(' at `open`, or t.size().
size_t closing(const Toks& t, size_t open)
{
    for (size_t i = open + 1; i < t.size(); ++i)
        if (t[i].depth == t[open].depth && t[i].punct(')')) return i;
    return t.size();
}

// The select list of the select starting at `sel` (the word "select"):
// items up to the clause that ends it.
std::vector<Range> selectList(const Toks& t, size_t sel)
{
    const int d = t[sel].depth;
    size_t b = sel + 1;
    if (b < t.size() && (t[b].is("distinct") || t[b].is("all"))) ++b;
    size_t e = b;
    static const char* const ends[] = {"from", "where", "group", "having", "order", "limit", "union",
                                       "intersect", "except", "window", "returning"};
    for (; e < t.size(); ++e) {
        if (t[e].depth < d) break;
        if (t[e].depth != d) continue;
        if (t[e].punct(';')) break;
        bool stop = false;
        for (const char* w : ends) stop = stop || t[e].is(w);
        if (stop) break;
    }
    return splitItems(t, b, e, d);
}

// One token of the kind, in parentheses or not.
bool single(const Toks& t, Range r, Tok::Kind k)
{
    while (r.second >= r.first + 3 && t[r.first].punct('(') && closing(t, r.first) == r.second - 1) {
        ++r.first;
        --r.second;
    }
    return r.second == r.first + 1 && t[r.first].kind == k;
}

// The token of a single() range.
const Tok& inner(const Toks& t, Range r)
{
    while (t[r.first].punct('(')) ++r.first;
    return t[r.first];
}

// A call of a money function, alone or with an alias.
bool isMoneyItem(const Toks& t, Range r)
{
    if (r.second < r.first + 3 || t[r.first].kind != Tok::Word || !t[r.first + 1].punct('(')) return false;
    const Tok& f = t[r.first];
    if (!(f.is("mmul") || f.is("mdiv") || f.is("mround") || f.is("mvalue"))) return false;
    const size_t close = closing(t, r.first + 1);
    if (close >= r.second) return false;
    size_t k = close + 1;
    if (k < r.second && t[k].is("as")) ++k;
    if (k < r.second && t[k].kind == Tok::Word) ++k;
    return k == r.second;
}

bool isStarItem(const Toks& t, Range r)
{
    if (r.second == r.first + 1) return t[r.first].punct('*');
    return r.second == r.first + 3 && t[r.first + 1].punct('.') && t[r.first + 2].punct('*');
}

// Index of the first token at depth 0 that is one of the words, or t.size().
size_t firstWord(const Toks& t, std::initializer_list<const char*> words, size_t from = 0)
{
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i].depth != 0) continue;
        for (const char* w : words)
            if (t[i].is(w)) return i;
    }
    return t.size();
}
// A result column computed from money columns (a sum, a case, a
// difference ...) comes back as a plain integer of scaled units unless the
// statement says it is money. Such a column is refused when the statement is
// prepared, so that it cannot be read as whole units: the statement writes it
// as mvalue(...) (or mmul/mdiv/mround), or as cast(... as integer) when it
// is a count or a flag.
void refuseUnmarkedMoney(const StatementFacts& f, const Toks& t, const std::vector<Range>& items, size_t firstStar,
                         size_t lastStar, const QString& sql)
{
    QStringList tables;
    for (size_t k = 0; k + 1 < t.size(); ++k)
        if ((t[k].is("from") || t[k].is("join")) && t[k + 1].kind == Tok::Word) tables << t[k + 1].text;
    if (tables.isEmpty()) return;
    auto isMoney = [&](const QString& col) {
        for (const QString& table : std::as_const(tables))
            if (f.isMoneyColumn(QString(), table, col)) return true;
        return false;
    };
    const int ncol = f.columnCount();
    for (size_t i = 0; i < items.size(); ++i) {
        const Range r = items[i];
        if (isStarItem(t, r) || isMoneyItem(t, r) || (i > firstStar && i < lastStar)) continue;
        const int c = i < firstStar ? int(i) : ncol - int(items.size() - i);
        if (c < 0 || c >= ncol || f.plainColumn(c)) continue;  // a plain column keeps its own type
        if (t[r.first].is("count") || t[r.first].is("cast") || t[r.first].is("exists") || t[r.first].is("length") ||
            t[r.first].is("typeof")) continue;
        for (size_t k = r.first; k < r.second; ++k) {
            if (t[k].kind != Tok::Word || (k > r.first && t[k - 1].is("as"))) continue;
            if (k + 1 < r.second && t[k + 1].punct('(')) continue;  // a function's name
            if (!isMoney(t[k].text)) continue;
            throw DbError(QStringLiteral("金额表达式未标明类型（第%1列，请写作 mvalue(...)）：%2").arg(c + 1).arg(sql));
        }
    }
}

// What the money rules ask of a prepared statement, from SQLite.
class SqliteFacts : public StatementFacts {
public:
    SqliteFacts(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    int columnCount() const override { return sqlite3_column_count(st_); }
    bool plainColumn(int c) const override { return sqlite3_column_decltype(st_, c) != nullptr; }
    int paramCount() const override { return sqlite3_bind_parameter_count(st_); }
    int paramIndex(const QString& token) const override { return sqlite3_bind_parameter_index(st_, token.toUtf8().constData()); }
    bool isMoneyColumn(const QString& schema, const QString& table, const QString& col) const override
    {
        const char* type = nullptr;
        const QByteArray sc = schema.toUtf8(), tb = table.toUtf8(), cl = col.toUtf8();
        if (sqlite3_table_column_metadata(db_, schema.isEmpty() ? nullptr : sc.constData(), tb.constData(), cl.constData(), &type,
                                          nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        return type && QString::fromUtf8(type).compare(QLatin1String("MONEY"), Qt::CaseInsensitive) == 0;
    }
    QStringList tableColumns(const QString& schema, const QString& table) const override
    {
        QStringList cols;
        sqlite3_stmt* info = nullptr;
        auto quoted = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
        const QByteArray q = (QStringLiteral("pragma ") + (schema.isEmpty() ? QString() : quoted(schema) + QLatin1Char('.')) +
                              QStringLiteral("table_info(") + quoted(table) + QLatin1Char(')')).toUtf8();
        if (sqlite3_prepare_v2(db_, q.constData(), -1, &info, nullptr) == SQLITE_OK)
            while (sqlite3_step(info) == SQLITE_ROW) cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        sqlite3_finalize(info);
        return cols;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_;
};

// The same from the server's catalog: parameters are numbered in order of
// first appearance, the result columns are known once the statement ran.
class PgFacts : public StatementFacts {
public:
    PgFacts(const PgEngine& pg, const QStringList& params, const PgEngine::Outcome* result = nullptr)
        : pg_(pg), params_(params), result_(result) {}
    int columnCount() const override { return result_ ? result_->ncol : -1; }
    bool plainColumn(int c) const override { return result_ && size_t(c) < result_->plain.size() && result_->plain[size_t(c)]; }
    int paramCount() const override { return int(params_.size()); }
    int paramIndex(const QString& token) const override
    {
        if (!token.startsWith(QLatin1Char(':'))) return 0;
        const QString name = token.mid(1);
        for (qsizetype k = 0; k < params_.size(); ++k)
            if (params_[k].compare(name, Qt::CaseInsensitive) == 0) return int(k + 1);
        return 0;
    }
    bool isMoneyColumn(const QString&, const QString& table, const QString& col) const override
    {
        return pg_.isMoneyColumn(table, col);
    }
    QStringList tableColumns(const QString&, const QString& table) const override { return pg_.columns(table); }

private:
    const PgEngine& pg_;
    const QStringList& params_;
    const PgEngine::Outcome* result_;
};

}  // namespace

namespace {

// The names SQLite gives the result columns of a select (the server folds
// unquoted names to lower case and names an expression by its function):
// an alias, a column's name as written, or the expression's text. Counted
// from the start up to the first star and from the end after the last one.
void resultNames(const Toks& t, const QString& sql, std::vector<QString>& head, std::vector<QString>& tail)
{
    head.clear();
    tail.clear();
    if (t.empty()) return;
    size_t verb = 0;
    if (t[0].is("with")) verb = firstWord(t, {"select", "insert", "update", "delete"});
    if (verb >= t.size() || !t[verb].is("select")) return;
    const std::vector<Range> items = selectList(t, verb);
    size_t firstStar = items.size(), lastStar = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (isStarItem(t, items[i])) {
            if (firstStar == items.size()) firstStar = i;
            lastStar = i;
        }
    std::vector<QString> names(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Range r = items[i];
        if (r.second <= r.first || isStarItem(t, r)) continue;
        const Tok& last = t[r.second - 1];
        if (r.second - r.first >= 2 && t[r.second - 2].is("as") && last.kind == Tok::Word) names[i] = last.text;
        else if (r.second - r.first == 1 && last.kind == Tok::Word) names[i] = last.text;
        else if (r.second - r.first == 3 && t[r.first + 1].punct('.') && last.kind == Tok::Word) names[i] = last.text;
        else if (r.second - r.first >= 2 && last.kind == Tok::Word && !last.is("end") &&
                 (t[r.second - 2].punct(')') || t[r.second - 2].kind == Tok::Word || t[r.second - 2].kind == Tok::Literal))
            names[i] = last.text;  // an alias without "as"
        else names[i] = sql.mid(t[r.first].at, t[r.second - 1].end - t[r.first].at);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (i < firstStar) head.push_back(names[i]);
        else if (i > lastStar) tail.insert(tail.begin(), names[i]);
    }
}

// The names a table text defines: the table's and its columns'.
QStringList definedNames(const Toks& t)
{
    QStringList out;
    if (t.size() < 3) return out;
    size_t i = 1;
    while (i < t.size() && (t[i].is("temp") || t[i].is("temporary"))) ++i;
    if (t[0].is("create") && i < t.size() && t[i].is("table")) {
        ++i;
        if (i + 2 < t.size() && t[i].is("if")) i += 3;  // if not exists
        if (i >= t.size() || t[i].kind != Tok::Word) return out;
        out << t[i].text;
        if (i + 1 >= t.size() || !t[i + 1].punct('(')) return out;
        const size_t close = closing(t, i + 1);
        for (const Range& r : splitItems(t, i + 2, close, t[i + 1].depth + 1)) {
            if (r.second <= r.first || t[r.first].kind != Tok::Word) continue;
            const Tok& w = t[r.first];
            if (w.is("constraint") || w.is("primary") || w.is("unique") || w.is("check") || w.is("foreign")) continue;
            out << w.text;
        }
    } else if (t[0].is("alter") && t[1].is("table") && t.size() > 4) {
        out << t[2].text;
        size_t k = 3;
        if (t[k].is("add")) ++k;
        if (k < t.size() && t[k].is("column")) ++k;
        if (k < t.size() && t[k].kind == Tok::Word) out << t[k].text;
    }
    return out;
}

// SQLite lets a grouped select show a column it does not group by (the
// columns of the row a group joins to); the server wants them grouped too.
QString groupBareColumns(const QString& sql)
{
    const Toks t = tokenize(sql);
    if (t.empty() || !t[0].is("select")) return sql;
    const size_t g = firstWord(t, {"group"});
    if (g + 1 >= t.size() || !t[g + 1].is("by")) return sql;
    const size_t end = firstWord(t, {"having", "order", "limit", "union", "window"}, g + 2);
    QStringList grouped;
    for (const Range& r : splitItems(t, g + 2, end, 0)) grouped << sql.mid(t[r.first].at, t[r.second - 1].end - t[r.first].at).simplified().toLower();
    QStringList add;
    for (const Range& r0 : selectList(t, 0)) {
        Range r = r0;
        if (r.second - r.first >= 3 && t[r.second - 2].is("as")) r.second -= 2;
        QString col;
        if (r.second == r.first + 1 && t[r.first].kind == Tok::Word) col = t[r.first].text;
        else if (r.second == r.first + 3 && t[r.first].kind == Tok::Word && t[r.first + 1].punct('.') && t[r.first + 2].kind == Tok::Word)
            col = t[r.first].text + QLatin1Char('.') + t[r.first + 2].text;
        if (col.isEmpty() || grouped.contains(col.toLower()) || add.contains(col)) continue;
        // A bare name equal to a grouped qualified one is the same column.
        bool same = false;
        for (const QString& gcol : std::as_const(grouped)) same = same || gcol.endsWith(QLatin1Char('.') + col.toLower());
        if (!same) add << col;
    }
    if (add.isEmpty()) return sql;
    QString out = sql;
    out.insert(t[end - 1].end, QStringLiteral(", ") + add.join(QStringLiteral(", ")));
    return out;
}

// The server wants a name for every subquery in a from clause.
QString aliasSubqueries(const QString& sql)
{
    const Toks t = tokenize(sql);
    std::vector<qsizetype> at;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        if (!((t[k].is("from") || t[k].is("join") || t[k].punct(',')) && t[k + 1].punct('('))) continue;
        if (k + 2 >= t.size() || !(t[k + 2].is("select") || t[k + 2].is("with"))) continue;
        if (t[k].punct(',')) {  // a comma counts only inside a from clause
            bool inFrom = false;
            for (size_t b = k; b-- > 0;) {
                if (t[b].depth != t[k].depth) continue;
                if (t[b].is("from")) { inFrom = true; break; }
                if (t[b].is("select") || t[b].is("where")) break;
            }
            if (!inFrom) continue;
        }
        const size_t close = closing(t, k + 1);
        if (close >= t.size()) continue;
        const bool named = close + 1 < t.size() && (t[close + 1].is("as") ||
            (t[close + 1].kind == Tok::Word && !t[close + 1].is("where") && !t[close + 1].is("group") &&
             !t[close + 1].is("order") && !t[close + 1].is("limit") && !t[close + 1].is("join") &&
             !t[close + 1].is("left") && !t[close + 1].is("inner") && !t[close + 1].is("cross") &&
             !t[close + 1].is("union") && !t[close + 1].is("on") && !t[close + 1].is("having")));
        if (!named) at.push_back(t[close].end);
    }
    if (at.empty()) return sql;
    QString out = sql;
    for (size_t k = at.size(); k-- > 0;) out.insert(at[k], QStringLiteral(" as qsub%1").arg(k + 1));
    return out;
}

}  // namespace

struct DbConnection::Statement {
    sqlite3_stmt* st = nullptr;
    // Money result columns named by the select list: positions counted
    // from the start (before any star) and from the end (after the last one).
    std::vector<int> headMoney, tailMoney;
    // Parameters stored into money columns: bind index and "table.column".
    std::vector<std::pair<int, QString>> moneyParams;
    // On the server: the translated text and its parameters in $n order.
    QByteArray pgSql;
    QStringList pgParams;
    std::vector<QString> pgHeadNames, pgTailNames;  // result column names as SQLite gives them
    QByteArray pgSyncKey;  // run after an insert that gave the identity column
    bool pgHideRowid = false;  // a star that would show the server's row number
    bool pgNoop = false, pgDdl = false, pgUtility = false, pgReturnsKey = false, pgColumnsDone = false;
    // BEGIN, SAVEPOINT or RELEASE: sent with the next request that is waited for.
    bool pgControl = false, pgBegin = false, pgRelease = false;
    bool pgOneRow = false;  // an insert of one row of values: changes one row or fails
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { if (st) sqlite3_finalize(st); }
    bool moneyColumn(int c, int ncol) const
    {
        for (int h : headMoney) if (h == c) return true;
        for (int k : tailMoney) if (ncol - 1 - k == c) return true;
        return false;
    }
};

std::shared_ptr<DbConnection::Statement> DbConnection::describe(sqlite3_stmt* st, const QString& sql)
{
    auto s = std::make_shared<Statement>();
    s->st = st;
    const SqliteFacts f(db_, st);
    describeColumns(*s, f, sql);
    describeParams(*s, f, sql);
    return s;
}

void DbConnection::describeColumns(Statement& stmt, const StatementFacts& f, const QString& sql)
{
    Statement* s = &stmt;
    s->headMoney.clear();
    s->tailMoney.clear();
    const Toks t = tokenize(sql);
    if (t.empty()) return;
    size_t verb = 0;
    if (t[0].is("with")) verb = firstWord(t, {"select", "insert", "replace", "update", "delete"});
    if (verb >= t.size()) return;

    if (f.columnCount() != 0) {  // below 0: not known before the statement ran
        const size_t sel = t[verb].is("select") ? verb : firstWord(t, {"select"}, verb);
        if (sel < t.size()) {
            const std::vector<Range> items = selectList(t, sel);
            size_t firstStar = items.size(), lastStar = items.size();
            for (size_t i = 0; i < items.size(); ++i)
                if (isStarItem(t, items[i])) {
                    if (firstStar == items.size()) firstStar = i;
                    lastStar = i;
                }
            for (size_t i = 0; i < items.size(); ++i) {
                if (!isMoneyItem(t, items[i])) continue;
                if (i < firstStar) s->headMoney.push_back(int(i));
                else if (i > lastStar) s->tailMoney.push_back(int(items.size() - 1 - i));
            }
            if (f.columnCount() > 0) refuseUnmarkedMoney(f, t, items, firstStar, lastStar, sql);
        }
    }
}

void DbConnection::describeParams(Statement& stmt, const StatementFacts& f, const QString& sql)
{
    Statement* s = &stmt;
    if (f.paramCount() == 0) return;
    const Toks t = tokenize(sql);
    if (t.empty()) return;
    size_t verb = 0;
    if (t[0].is("with")) verb = firstWord(t, {"select", "insert", "replace", "update", "delete"});
    if (verb >= t.size()) return;
    // Where the parameters are stored: the table and its target columns.
    auto isMoneyCol = [&](const QString& schema, const QString& table, const QString& col) {
        return f.isMoneyColumn(schema, table, col);
    };
    auto addParam = [&](const Tok& p, const QString& table, const QString& col) {
        const int idx = f.paramIndex(p.text);
        if (idx > 0) s->moneyParams.push_back({idx, QStringLiteral("金额列 ") + table + QLatin1Char('.') + col});
    };
    // The arguments of the money functions are money wherever they stand
    // (mround's second one is a number of decimals).
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        const bool all = t[k].is("mmul") || t[k].is("mdiv") || t[k].is("mvalue");
        if (!(all || t[k].is("mround")) || !t[k + 1].punct('(')) continue;
        const std::vector<Range> args = splitItems(t, k + 2, closing(t, k + 1), t[k + 1].depth + 1);
        for (size_t n = 0; n < args.size() && (all || n == 0); ++n) {
            if (!single(t, args[n], Tok::Param)) continue;
            const int idx = f.paramIndex(inner(t, args[n]).text);
            if (idx > 0) s->moneyParams.push_back({idx, QStringLiteral("金额函数 ") + t[k].text.toLower()});
        }
    }
    auto tableAt = [&](size_t& i, QString& schema, QString& table) {
        if (i >= t.size() || t[i].kind != Tok::Word) return false;
        table = t[i++].text;
        if (i + 1 < t.size() && t[i].punct('.') && t[i + 1].kind == Tok::Word) {
            schema = table;
            table = t[i + 1].text;
            i += 2;
        }
        return true;
    };
    size_t i = verb;
    QString schema, table;
    if (t[i].is("insert") || t[i].is("replace")) {
        ++i;
        if (i < t.size() && t[i].is("or")) i += 2;
        if (i < t.size() && t[i].is("into")) ++i;
        if (!tableAt(i, schema, table)) return;
        if (i < t.size() && t[i].is("as")) i += 2;
        QStringList cols;
        if (i < t.size() && t[i].punct('(')) {
            const size_t close = closing(t, i);
            for (const Range& r : splitItems(t, i + 1, close, t[i].depth + 1))
                cols << (single(t, r, Tok::Word) ? t[r.first].text : QString());
            i = close + 1;
        } else {
            cols = f.tableColumns(schema, table);
        }
        std::vector<bool> money;
        for (const QString& c : std::as_const(cols)) money.push_back(!c.isEmpty() && isMoneyCol(schema, table, c));
        auto mapItems = [&](const std::vector<Range>& items) {
            for (size_t k = 0; k < items.size() && k < money.size(); ++k)
                if (money[k] && single(t, items[k], Tok::Param)) addParam(inner(t, items[k]), table, cols[int(k)]);
        };
        if (i < t.size() && t[i].is("values")) {
            for (++i; i < t.size() && t[i].punct('(') && t[i].depth == 0;) {
                const size_t close = closing(t, i);
                mapItems(splitItems(t, i + 1, close, 1));
                i = close + 1;
                if (i < t.size() && t[i].punct(',')) ++i;
            }
        } else if (i < t.size() && t[i].is("select")) {
            mapItems(selectList(t, i));
        }
    } else if (t[i].is("update")) {
        ++i;
        if (i < t.size() && t[i].is("or")) i += 2;
        if (!tableAt(i, schema, table)) return;
        if (i < t.size() && t[i].is("as")) i += 2;
        if (i >= t.size() || !t[i].is("set")) return;
        const size_t end = firstWord(t, {"where", "from", "returning"}, i + 1);
        for (const Range& r : splitItems(t, i + 1, end, 0)) {
            if (r.second < r.first + 3 || t[r.first].kind != Tok::Word || !t[r.first + 1].punct('=')) continue;
            const QString col = t[r.first].text;
            if (!isMoneyCol(schema, table, col)) continue;
            // The value, or an added or subtracted term of it.
            size_t termStart = r.first + 2;
            for (size_t k = termStart; k <= r.second; ++k) {
                if (k == r.second || (t[k].depth == 0 && (t[k].punct('+') || t[k].punct('-')))) {
                    if (single(t, {termStart, k}, Tok::Param)) addParam(inner(t, {termStart, k}), table, col);
                    termStart = k + 1;
                }
            }
        }
    }
}

namespace {

// After a commit: the log is folded back on the checkpointer's thread once
// it passes the bound. Setting this hook replaces SQLite's own checkpoint,
// which would run inside the commit that passes 1000 pages.
// The log is reused from its start only when a write begins after a fold
// that copied all of it; writes that follow each other faster than the
// thread's folds (an import, a generator) would keep it growing, so past
// the limit the writer folds the rest (what the thread has not copied yet)
// itself, as SQLite would.
int walHook(void* checkpointer, sqlite3* db, const char* schema, int pages)
{
    if (std::strcmp(schema, "main") != 0) return SQLITE_OK;
    static_cast<WalCheckpointer*>(checkpointer)->committed(db, pages);
    return SQLITE_OK;
}

// Once for the process: the heap keeps what it has grown to instead of
// giving the top back to the system after each statement (and growing it
// again on the next), and large blocks stay on the heap.
void settleHeap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    });
}

}  // namespace

DbConnection::DbConnection(const QString& path, Mode mode) : path_(path)
{
    if (PgDialect::isServerPath(path)) {
        pg_ = std::make_unique<PgEngine>(path.mid(int(qstrlen(PgDialect::kPrefix))));
        return;
    }
    settleHeap();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::OpenOrCreate) flags |= SQLITE_OPEN_CREATE;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(EngineFaults::describe(EngineFaults::ofSqlite(rc), QStringLiteral("无法打开数据库 %1: %2").arg(path, msg)), rc);
    }
    // The set's files are its owner's alone (the log files take the mode
    // of the database file); the file's identity is what begin() checks.
    rememberFile();
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    registerFunctions();
    char* err = nullptr;
    const char* pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;";
    if (sqlite3_exec(db_, pragmas, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_free(err);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(EngineFaults::describe(EngineFaults::ofSqlite(code), QStringLiteral("无法打开数据库 %1: %2").arg(path, msg)), code);
    }
    checkpointer_ = std::make_unique<WalCheckpointer>(path, kWalCheckpointPages, kWalLimitPages);
    sqlite3_wal_hook(db_, walHook, checkpointer_.get());
}

void DbConnection::reopen() { reopenOn(path_); }

void DbConnection::reopenOn(const QString& path)
{
    DbConnection next(path, Mode::OpenExisting);
    // Login markers lived as long as the old connection.
    LoginMarker::releaseAll(*this);
    std::swap(db_, next.db_);
    std::swap(pg_, next.pg_);
    cache_.swap(next.cache_);
    calls_.swap(next.calls_);
    std::swap(checkpointer_, next.checkpointer_);
    std::swap(file_, next.file_);
    path_ = path;
    savepointDepth_ = 0;
    // `next` now closes the old connection with its statements.
}

int64_t DbConnection::walCheckpoints() const { return checkpointer_ ? checkpointer_->runs() : 0; }
int64_t DbConnection::walCheckpointsInCommit() const { return checkpointer_ ? checkpointer_->foldsHere() : 0; }

DbConnection::~DbConnection()
{
    // Login markers live as long as the connection that claimed them.
    LoginMarker::releaseAll(*this);
    clearCache();
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();  // waits for a fold under way
    if (db_) sqlite3_close_v2(db_);
    pg_.reset();
}

void DbConnection::registerFunctions()
{
    const int f = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db_, "mmul", 2, f, nullptr, moneyMul, nullptr, nullptr);
    sqlite3_create_function(db_, "mdiv", 2, f, nullptr, moneyDiv, nullptr, nullptr);
    sqlite3_create_function(db_, "mround", 2, f, nullptr, moneyRound, nullptr, nullptr);
    sqlite3_create_function(db_, "mvalue", 1, f, nullptr, moneyValue, nullptr, nullptr);
    sqlite3_create_collation(db_, "GBK", SQLITE_UTF8, nullptr, gbkCollate);
}

void DbConnection::clearCache() { cache_.clear(); }

void DbConnection::fail(const QString& sql)
{
    const int code = sqlite3_extended_errcode(db_);
    QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    Q_UNUSED(sql);
    throw DbError(EngineFaults::describe(EngineFaults::ofSqlite(code), msg), code);
}

void DbConnection::rememberFile()
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path_);
    file_ = {};
    if (path_.isEmpty() || path_.startsWith(QLatin1Char(':')) || ::stat(p.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        struct stat f {};
        const QByteArray one = p + side;
        if (::stat(one.constData(), &f) == 0 && (f.st_mode & (S_IRWXG | S_IRWXO))) ::chmod(one.constData(), f.st_mode & S_IRWXU);
    }
    file_.known = true;
    file_.device = uint64_t(st.st_dev);
    file_.inode = uint64_t(st.st_ino);
}

void DbConnection::checkFile() const
{
    if (!file_.known) return;
    struct stat st {};
    const QByteArray p = QFile::encodeName(path_);
    if (::stat(p.constData(), &st) != 0 || uint64_t(st.st_dev) != file_.device || uint64_t(st.st_ino) != file_.inode)
        throw DbError(QStringLiteral("账套文件已经被删除或替换，请重新登录。"));
}

std::shared_ptr<DbConnection::Statement> DbConnection::prepare(const QString& sql)
{
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd()) return it.value();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail) != SQLITE_OK)
        fail(sql);
    if (!st) {  // empty statement
        return nullptr;
    }
    if (tail && *tail) {
        // Only blanks and a trailing ';' may follow one statement.
        const QByteArray rest = QByteArray(tail).trimmed();
        if (!rest.isEmpty() && rest != ";") {
            sqlite3_finalize(st);
            throw DbError(QStringLiteral("一次只能执行一条语句"));
        }
    }
    if (cache_.size() >= kCacheLimit) {
        clearCache();
        ++cacheFlushes_;
    }
    std::shared_ptr<Statement> s = describe(st, sql);
    cache_.insert(sql, s);
    return s;
}

namespace {
const char* typeName(Value::Type t)
{
    switch (t) {
    case Value::Type::Int: return "整数";
    case Value::Type::Real: return "浮点数";
    case Value::Type::Text: return "文字";
    case Value::Type::Blob: return "二进制数据";
    default: return "";
    }
}
}  // namespace

void DbConnection::bind(const Statement& s, const Params& positional, const NamedParams& named)
{
    sqlite3_stmt* st = s.st;
    const int n = sqlite3_bind_parameter_count(st);
    auto valueOf = [&](int i) -> const Value* {
        if (!named.empty()) {
            const char* nm = sqlite3_bind_parameter_name(st, i);
            if (nm) {
                const QString name = QString::fromUtf8(nm + 1);
                for (const auto& [k, val] : named)
                    if (k.compare(name, Qt::CaseInsensitive) == 0) return &val;
            }
        }
        return size_t(i - 1) < positional.size() ? &positional[size_t(i - 1)] : nullptr;
    };
    // Refused before anything is bound, in every build: a money column
    // takes Money (or null) and nothing that would have to be guessed at.
    for (const auto& [i, target] : s.moneyParams) {
        const Value* v = valueOf(i);
        if (v && !v->isNull() && v->type() != Value::Type::Money) {
            const char* nm = sqlite3_bind_parameter_name(st, i);
            throw DbError(QStringLiteral("%1 只接受金额值: 参数 %2 是%3 (%4)")
                              .arg(target, QString::fromUtf8(nm ? nm : "?"), QString::fromUtf8(typeName(v->type())), v->toString()));
        }
    }
    for (int i = 1; i <= n; ++i) {
        const Value* v = valueOf(i);
        int rc = SQLITE_OK;
        if (!v || v->isNull()) {
            rc = sqlite3_bind_null(st, i);
        } else {
            switch (v->type()) {
            case Value::Type::Int: rc = sqlite3_bind_int64(st, i, std::get<int64_t>(v->raw())); break;
            case Value::Type::Money: rc = sqlite3_bind_int64(st, i, std::get<Money>(v->raw()).raw()); break;
            case Value::Type::Real: rc = sqlite3_bind_double(st, i, std::get<double>(v->raw())); break;
            case Value::Type::Text: {
                const QByteArray u = std::get<QString>(v->raw()).toUtf8();
                rc = sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            case Value::Type::Blob: {
                const QByteArray& b = std::get<QByteArray>(v->raw());
                rc = sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case Value::Type::Null: rc = sqlite3_bind_null(st, i); break;
            }
        }
        if (rc != SQLITE_OK) fail(QString());
    }
}

void DbConnection::countStatement(const QString& sql)
{
    ++statementCount_;
    if (failAt_ > 0 && --failAt_ == 0)
        throw DbError(QStringLiteral("测试故障: 语句执行失败 (%1)").arg(sql.left(60)));
}

void DbConnection::failAtStatement(int n) { failAt_ = n < 0 ? 0 : n; }

namespace {

// One SQLite cell as the Value a result set holds: a money column's stored
// form becomes Money, texts are made by `text` (shared or plain).
template <typename MakeText>
Value cellValue(sqlite3_value* v, bool money, MakeText&& text)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const int64_t n = sqlite3_value_int64(v);
        return money ? Value(Money::fromRaw(n)) : Value(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return money ? Value(Money::fromRaw(int64_t(std::llround(d)))) : Value(d);
    }
    case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Value(text(t, sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
        const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
        return Value(QByteArray(b, sqlite3_value_bytes(v)));
    }
    default: return Value();
    }
}

QString plainText(const char* t, int n) { return QString::fromUtf8(t, n); }

}  // namespace

// The result columns of a statement that has been stepped once (the step
// that compiles it anew after a schema change comes first).
std::vector<Column> DbConnection::resultColumns(const Statement& s) const
{
    sqlite3_stmt* st = s.st;
    const int ncol = sqlite3_column_count(st);
    std::vector<Column> cols;
    cols.reserve(size_t(ncol));
    for (int c = 0; c < ncol; ++c) {
        Column col;
        col.name = QString::fromUtf8(sqlite3_column_name(st, c));
        const char* dt = sqlite3_column_decltype(st, c);
        if (dt) col.declType = QString::fromUtf8(dt).toUpper();
        if (s.moneyColumn(c, ncol)) col.declType = QStringLiteral("MONEY");
        cols.push_back(std::move(col));
    }
    return cols;
}

DbOutcome DbConnection::step(const Statement& s, const QString& sql)
{
    sqlite3_stmt* st = s.st;
    DbOutcome out;
    // The first step comes before the columns are read: a statement kept
    // from before a table was dropped and made again is compiled anew by
    // that step, and only then names the table's present columns.
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(st);
        fail(sql);
    }
    const int ncol = sqlite3_column_count(st);
    if (ncol == 0) {
        out.rowsAffected = sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes(db_);
        sqlite3_reset(st);
        return out;
    }
    std::vector<Column> cols = resultColumns(s);
    std::vector<char> money(static_cast<size_t>(ncol), 0);
    for (int c = 0; c < ncol; ++c) money[size_t(c)] = cols[size_t(c)].isMoney();
    ResultSet rs(std::move(cols));
    TextCells texts(ncol);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        auto& row = rs.newRow();
        for (int c = 0; c < ncol; ++c) {
            // One column call per cell; the connection is never shared
            // between threads (NOMUTEX), so the value is read directly.
            row.push_back(cellValue(sqlite3_column_value(st, c), money[size_t(c)], [&](const char* t, int n) {
                return texts.text(c, t, n);
            }));
        }
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        fail(sql);
    }
    out.hasRows = ncol > 0;
    out.rowsAffected = (ncol > 0 || sqlite3_stmt_readonly(st)) ? 0 : sqlite3_changes(db_);
    out.rows = std::move(rs);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

// An exec text as parsed: the call and its distinct parameter names in
// order of first appearance. Kept by text like the prepared statements, so
// that a posting's calls are parsed once and not on every line.
struct DbConnection::ParsedCall {
    bool isCall = false;
    ExecCall call;
    QStringList order;
};

DbOutcome DbConnection::run(const QString& sql, const Params& positional, const NamedParams& named)
{
    // Cheap test first: only texts that begin with "exec" can be calls.
    qsizetype k = 0;
    while (k < sql.size() && sql[k].isSpace()) ++k;
    if (k + 4 < sql.size() && (sql[k] == QLatin1Char('e') || sql[k] == QLatin1Char('E'))) {
        const ParsedCall& c = parsedCall(sql);
        if (c.isCall) return runProcedure(c.call, c.order, positional, named);
    }
    if (pg_) return runOnServer(sql, positional, named);
    const std::shared_ptr<Statement> st = prepare(sql);
    if (!st) return {};
    bind(*st, positional, named);
    countStatement(sql);
    return step(*st, sql);
}

void DbConnection::eachRow(const QString& sql, const Params& params, const std::function<void(const RowCursor&)>& fn)
{
    RowCursor cur;
    if (pg_ || sql.trimmed().startsWith(QLatin1String("exec"), Qt::CaseInsensitive)) {
        // The server's rows (and a procedure's) arrive as one result.
        const ResultSet rs = select(sql, params);
        cur.ncol_ = rs.columnCount();
        for (int r = 0; r < rs.rowCount(); ++r) {
            cur.row_ = &rs.row(r);
            fn(cur);
        }
        return;
    }
    const std::shared_ptr<Statement> s = prepare(sql);
    if (!s) return;
    bind(*s, params, {});
    countStatement(sql);
    sqlite3_stmt* st = s->st;
    struct Reset {
        sqlite3_stmt* st;
        ~Reset()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(sql);
    const int ncol = sqlite3_column_count(st);
    const std::vector<Column> cols = resultColumns(*s);
    std::vector<char> money(size_t(ncol), 0);
    for (int c = 0; c < ncol; ++c) money[size_t(c)] = cols[size_t(c)].isMoney();
    cur.st_ = st;
    cur.money_ = &money;
    cur.ncol_ = ncol;
    cur.scratch_.resize(size_t(ncol));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) fn(cur);
    if (rc != SQLITE_DONE) fail(sql);
}

// One column call per reader: the connection is never shared between
// threads (NOMUTEX), so the statement's value is read directly, as step()
// reads it.
bool RowCursor::isNull(int c) const
{
    if (row_) return row_->at(size_t(c)).isNull();
    return sqlite3_value_type(sqlite3_column_value(st_, c)) == SQLITE_NULL;
}

bool RowCursor::isText(int c) const
{
    if (row_) return row_->at(size_t(c)).type() == Value::Type::Text;
    return sqlite3_value_type(sqlite3_column_value(st_, c)) == SQLITE_TEXT;
}

int64_t RowCursor::integer(int c) const
{
    if (st_ && !(*money_)[size_t(c)]) {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    }
    return value(c).toInt();
}

double RowCursor::real(int c) const
{
    if (st_ && !(*money_)[size_t(c)]) {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) return sqlite3_value_double(v);
    }
    return value(c).toDouble();
}

Money RowCursor::money(int c) const
{
    if (st_) {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            const int64_t n = sqlite3_value_int64(v);
            return (*money_)[size_t(c)] ? Money::fromRaw(n) : Money::fromUnits(n);
        }
    }
    return value(c).toMoney();
}

QString RowCursor::text(int c) const
{
    if (st_) {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        if (sqlite3_value_type(v) == SQLITE_TEXT)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
    return value(c).toString();
}

QByteArrayView RowCursor::utf8(int c) const
{
    if (st_) {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        if (sqlite3_value_type(v) == SQLITE_TEXT)
            return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
    if (scratch_.size() < size_t(ncol_)) scratch_.resize(size_t(ncol_));
    QByteArray& b = scratch_[size_t(c)];
    const Value v = value(c);
    b = v.isNull() ? QByteArray() : v.toString().toUtf8();
    return QByteArrayView(b);
}

Value RowCursor::value(int c) const
{
    if (row_) return row_->at(size_t(c));
    if (c < 0 || c >= ncol_) throw std::out_of_range("列号超出范围");
    return cellValue(sqlite3_column_value(st_, c), (*money_)[size_t(c)], plainText);
}

// SQLite's rowid of a table with an integer key is that key: on the server
// the table's identity column (the server's own row address otherwise).
QString DbConnection::rowidAsKey(const QString& sql) const
{
    if (!sql.contains(QLatin1String("rowid"), Qt::CaseInsensitive)) return sql;
    const Toks t = tokenize(sql);
    QString key;
    for (size_t k = 0; k + 1 < t.size(); ++k)
        if ((t[k].is("update") || t[k].is("from") || t[k].is("into")) && t[k + 1].kind == Tok::Word) {
            key = pg_->identityColumn(t[k + 1].text);  // the statement's own table
            break;
        }
    if (key.isEmpty()) return sql;
    QString out = sql;
    for (size_t k = t.size(); k-- > 0;)
        if (t[k].is("rowid") && t[k].end - t[k].at == 5) out.replace(t[k].at, 5, key);
    return out;
}

namespace {

// "insert into T(...) values (...)" of one row, without a select, a
// returning clause or a conflict clause that may leave the row out.
bool oneRowInsert(const Toks& t)
{
    if (t.empty() || !t[0].is("insert")) return false;
    for (const Tok& k : t)
        if (k.is("select") || k.is("returning") || k.is("nothing") || k.is("where") || k.is("ignore") || k.is("replace"))
            return false;
    const size_t v = firstWord(t, {"values"});
    if (v + 1 >= t.size() || !t[v + 1].punct('(')) return false;
    const size_t close = closing(t, v + 1);
    return close < t.size() && (close + 1 == t.size() || t[close + 1].is("on") || t[close + 1].punct(';'));
}

}  // namespace

DbOutcome DbConnection::runOnServer(const QString& sql, const Params& positional, const NamedParams& named)
{
    std::shared_ptr<Statement> s = cache_.value(sql);
    if (!s) {
        // One statement at a time, as on SQLite (the server would run a
        // text of several).
        if (PgDialect::splitScript(sql).size() > 1) throw DbError(QStringLiteral("一次只能执行一条语句"));
        s = std::make_shared<Statement>();
        const PgDialect::Text tx = PgDialect::translate(rowidAsKey(groupBareColumns(aliasSubqueries(sql))));
        s->pgSql = tx.sql;
        s->pgParams = tx.params;
        s->pgNoop = tx.noop;
        s->pgDdl = tx.ddl;
        const Toks t = tokenize(sql);
        if (!t.empty()) {
            static const char* const utility[] = {"begin", "commit", "end", "rollback", "savepoint", "release",
                                                  "create", "alter", "drop", "set", "vacuum", "analyze"};
            for (const char* w : utility) s->pgUtility = s->pgUtility || t[0].is(w);
            s->pgUtility = s->pgUtility && tx.params.isEmpty();
            s->pgBegin = s->pgUtility && t[0].is("begin");
            s->pgRelease = s->pgUtility && t[0].is("release");
            s->pgControl = s->pgBegin || s->pgRelease || (s->pgUtility && t[0].is("savepoint"));
            s->pgOneRow = oneRowInsert(t) && !tx.replace;
            // Insert and return the new key: the identity column of the table.
            if ((t[0].is("insert") || t[0].is("replace")) && firstWord(t, {"returning"}) == t.size()) {
                size_t i = 1;
                if (i < t.size() && t[i].is("or")) i += 2;
                if (i < t.size() && t[i].is("into")) ++i;
                if (i + 2 < t.size() && t[i].is("main") && t[i + 1].punct('.')) i += 2;
                if (tx.replace && i < t.size() && t[i].kind == Tok::Word) {
                    // "insert or replace": a row of the same key is overwritten.
                    const QStringList key = pg_->primaryKey(t[i].text);
                    QStringList cols;
                    if (i + 1 < t.size() && t[i + 1].punct('(')) {
                        const size_t close = closing(t, i + 1);
                        for (const Range& r : splitItems(t, i + 2, close, t[i + 1].depth + 1))
                            if (single(t, r, Tok::Word)) cols << t[r.first].text;
                    } else {
                        cols = pg_->columns(t[i].text);
                    }
                    if (!key.isEmpty()) {
                        QStringList sets;
                        for (const QString& c : std::as_const(cols))
                            if (!key.contains(c, Qt::CaseInsensitive)) sets << c + QStringLiteral(" = excluded.") + c;
                        s->pgSql += " on conflict (" + key.join(QLatin1Char(',')).toUtf8() + ") do " +
                                    (sets.isEmpty() ? QByteArray("nothing") : "update set " + sets.join(QStringLiteral(", ")).toUtf8());
                    }
                }
                if (i < t.size() && t[i].kind == Tok::Word) {
                    const QString key = pg_->identityColumn(t[i].text);
                    // A key given by the statement moves the counter past it,
                    // as SQLite takes the highest key plus one.
                    bool given = !key.isEmpty();
                    if (given && i + 1 < t.size() && t[i + 1].punct('(')) {
                        given = false;
                        const size_t close = closing(t, i + 1);
                        for (size_t k = i + 2; k < close; ++k)
                            if (t[k].kind == Tok::Word && t[k].text.compare(key, Qt::CaseInsensitive) == 0) given = true;
                    }
                    if (given) {
                        const QByteArray tb = t[i].text.toLower().toUtf8(), col = key.toLower().toUtf8();
                        s->pgSyncKey = "select setval(pg_get_serial_sequence('" + tb + "', '" + col + "'), coalesce((select max(\"" +
                                       col + "\") from \"" + tb + "\"), 0) + 1, false)";
                    }
                    if (!key.isEmpty()) {
                        s->pgSql += " returning \"" + key.toLower().toUtf8() + '"';
                        s->pgReturnsKey = true;
                    }
                }
            }
        }
        if (!s->pgNoop && !s->pgUtility) describeParams(*s, PgFacts(*pg_, s->pgParams), sql);
        if (!s->pgReturnsKey && !s->pgUtility) {
            describeColumns(*s, PgFacts(*pg_, s->pgParams), sql);
            resultNames(t, sql, s->pgHeadNames, s->pgTailNames);
            bool star = false, named = false;
            for (size_t k = 0; k < t.size(); ++k) {
                star = star || (t[k].punct('*') && (k == 0 || !t[k - 1].punct('(')));
                named = named || t[k].is("rowid");
            }
            s->pgHideRowid = star && !named;
        }
        if (cache_.size() >= kCacheLimit) {
            clearCache();
            ++cacheFlushes_;
        }
        cache_.insert(sql, s);
    }
    std::vector<const Value*> values(size_t(s->pgParams.size()), nullptr);
    for (qsizetype k = 0; k < s->pgParams.size(); ++k) {
        for (const auto& [name, val] : named)
            if (name.compare(s->pgParams[k], Qt::CaseInsensitive) == 0) { values[size_t(k)] = &val; break; }
        if (!values[size_t(k)] && size_t(k) < positional.size()) values[size_t(k)] = &positional[size_t(k)];
    }
    for (const auto& [i, target] : s->moneyParams) {
        const Value* v = size_t(i - 1) < values.size() ? values[size_t(i - 1)] : nullptr;
        if (v && !v->isNull() && v->type() != Value::Type::Money)
            throw DbError(QStringLiteral("%1 只接受金额值: 参数 :%2 是%3 (%4)")
                              .arg(target, s->pgParams[i - 1], QString::fromUtf8(typeName(v->type())), v->toString()));
    }
    countStatement(sql);
    if (s->pgNoop) return {};
    DbOutcome out;
    if (s->pgUtility) {
        if (s->pgDdl) {
            pg_->ensureDomains(s->pgSql);
            pg_->rememberSpelling(definedNames(tokenize(sql)));
        }
        // Transaction control whose answer nobody reads waits for the next
        // request; a RELEASE after waiting writes goes with them at once, so
        // that their failure is raised inside the unit they belong to.
        if (s->pgControl && pg_->inTransaction() != s->pgBegin && !(s->pgRelease && pg_->writesWaiting()))
            pg_->later(s->pgSql);
        else
            pg_->simple(s->pgSql.constData());
        if (s->pgDdl) {
            pg_->reloadCatalog();
            pg_->forgetPrepared();
            clearCache();
        }
        return out;
    }
    // Inside a transaction a one-row insert is not waited for: its failure
    // is raised by the next request that is, and ends the unit of work.
    const bool later = s->pgOneRow && pg_->inTransaction();
    PgEngine::Outcome r = pg_->run(s->pgSql, values, s->headMoney, s->tailMoney, s->pgHeadNames, s->pgTailNames, s->pgHideRowid,
                                   s->pgReturnsKey, later);
    if (!s->pgSyncKey.isEmpty()) {
        if (later) pg_->later(s->pgSyncKey);
        else pg_->simple(s->pgSyncKey.constData());
    }
    if (s->pgReturnsKey) {
        out.rowsAffected = r.affected;
        return out;
    }
    if (r.hasRows && !s->pgColumnsDone) {
        describeColumns(*s, PgFacts(*pg_, s->pgParams, &r), sql);
        s->pgColumnsDone = true;
    }
    out.hasRows = r.hasRows;
    out.rowsAffected = r.hasRows ? 0 : r.affected;
    out.rows = std::move(r.rows);
    return out;
}

const DbConnection::ParsedCall& DbConnection::parsedCall(const QString& sql)
{
    auto it = calls_.constFind(sql);
    if (it != calls_.constEnd()) return *it.value();
    auto p = std::make_shared<ParsedCall>();
    p->isCall = parseExecCall(sql, p->call);  // a malformed call throws and is not kept
    if (p->isCall) p->order = parseParamNames(sql);
    if (calls_.size() >= kCacheLimit) calls_.clear();
    return *calls_.insert(sql, p).value();
}

namespace {

// How many procedure calls are under way on this thread (a procedure that
// calls another one through its connection).
thread_local int procedureDepth = 0;

struct ProcedureNesting {
    ProcedureNesting() { ++procedureDepth; }
    ~ProcedureNesting() { --procedureDepth; }
    ProcedureNesting(const ProcedureNesting&) = delete;
    ProcedureNesting& operator=(const ProcedureNesting&) = delete;
    bool inProcedure() const { return procedureDepth > 1; }
};

}  // namespace

DbOutcome DbConnection::runProcedure(const ExecCall& call, const QStringList& order, const Params& positional,
                                     const NamedParams& named)
{
    const Procedure* proc = ProcedureRegistry::instance().find(call.procedure);
    if (!proc) throw DbError(QStringLiteral("找不到存储过程 '%1'").arg(call.procedure));
    const int given = int(call.args.size());
    if (given > proc->params.size() || given < proc->required)
        throw DbError(QStringLiteral("存储过程 '%1' 需要 %2 个参数，给出了 %3 个")
                          .arg(proc->name)
                          .arg(proc->params.size())
                          .arg(given));
    // Distinct parameter names in order of first appearance take the
    // positional values, as in a plain statement.
    Params args;
    args.reserve(size_t(proc->params.size()));
    for (size_t i = 0; i < call.args.size(); ++i) {
        const ExecCall::Arg& a = call.args[i];
        if (!a.isParam) {
            args.push_back(a.literal);
            continue;
        }
        const Value* v = nullptr;
        // Callers mostly name the arguments in the call's own order: the
        // name at the argument's place is tried before the others.
        if (i < named.size() && named[i].first.compare(a.param, Qt::CaseInsensitive) == 0) v = &named[i].second;
        if (!v)
            for (const auto& [k, val] : named) {
                if (k.compare(a.param, Qt::CaseInsensitive) == 0) {
                    v = &val;
                    break;
                }
            }
        if (!v) {
            const qsizetype idx = order.indexOf(a.param, 0);
            if (idx >= 0 && size_t(idx) < positional.size()) v = &positional[size_t(idx)];
        }
        args.push_back(v ? *v : Value());
    }
    while (args.size() < size_t(proc->params.size())) args.emplace_back();
    // A reading procedure outside a transaction takes no write lock, so
    // that a lookup never waits for another program's writing.
    if (proc->reads && !inTransaction()) return proc->fn(*this, args);
    try {
        // Inside a caller's transaction a procedure runs without a savepoint
        // of its own, as part of the caller's unit: the C++ callers there
        // (the postings, corrections, imports) run it within a unit of
        // their own (asUnit) and let a failure end that unit, whose
        // rollback takes the procedure's part with it. It keeps one only
        // where only its own part is to be undone on a failure:
        //   - called by another procedure: that procedure may catch the
        //     failure and go on with its own work kept;
        //   - outside any transaction: it is a unit of work of its own.
        const ProcedureNesting nested;
        if (inTransaction() && !nested.inProcedure()) return proc->fn(*this, args);
        Savepoint sp(*this);
        DbOutcome out = proc->fn(*this, args);
        sp.release();
        return out;
    } catch (const DbError& e) {
        // Another program kept the set's write lock beyond the wait.
        if (!pg_ && (e.code() & 0xff) == SQLITE_BUSY)
            throw DbError(QStringLiteral("账套正被其他程序写入，请稍后再试"), e.code());
        throw;
    }
}

Value DbConnection::scalar(const QString& sql, const Params& params)
{
    const ResultSet rs = select(sql, params);
    if (rs.rowCount() == 0 || rs.columnCount() == 0) return Value();
    return rs.at(0, 0);
}

DbOutcome DbConnection::executeScript(const QString& sql)
{
    if (pg_) {
        DbOutcome last;
        for (const QString& one : PgDialect::splitScript(sql)) last = run(one);
        return last;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    DbOutcome last;
    while (p < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, p, int(end - p), &st, &tail) != SQLITE_OK) fail(sql);
        if (st) {
            const QString one = QString::fromUtf8(p, int(tail - p));
            const std::shared_ptr<Statement> s = describe(st, one);  // finalizes the statement
            countStatement(one);
            last = step(*s, one);
        }
        p = tail;
    }
    return last;
}

void DbConnection::begin()
{
    // A unit of work never goes into a file that was deleted or replaced
    // under the open connection.
    checkFile();
    run(QStringLiteral("BEGIN IMMEDIATE"));
}
void DbConnection::commit()
{
    // The server only warns of a commit without a transaction; SQLite refuses it.
    if (pg_ && !inTransaction()) throw DbError(QStringLiteral("cannot commit - no transaction is active"));
    run(QStringLiteral("COMMIT"));
}
void DbConnection::rollback()
{
    // A rollback must never be stopped by the test seam.
    if (!inTransaction()) throw DbError(QStringLiteral("没有活动的事务"));
    if (pg_) {
        pg_->simple("ROLLBACK");
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw DbError(msg);
    }
}
bool DbConnection::inTransaction() const { return pg_ ? pg_->inTransaction() : sqlite3_get_autocommit(db_) == 0; }
QString DbConnection::lockRows() const
{
    return pg_ && pg_->inTransaction() ? QString::fromLatin1(PgDialect::kLockRows) : QString();
}
int64_t DbConnection::lastInsertRowId() const { return pg_ ? pg_->lastInsertId() : sqlite3_last_insert_rowid(db_); }
int DbConnection::changes() const { return pg_ ? pg_->lastChanges() : sqlite3_changes(db_); }

void DbConnection::rawExec(const char* sql) noexcept
{
    if (pg_) pg_->quiet(sql);
    else sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

DbConnection::Savepoint::Savepoint(DbConnection& c) : c_(c)
{
    if (!c_.inTransaction()) {
        c_.begin();
        return;
    }
    c_.run(QStringLiteral("SAVEPOINT sp%1").arg(c_.savepointDepth_ + 1));
    depth_ = ++c_.savepointDepth_;
}

DbConnection::Savepoint::~Savepoint()
{
    if (done_) return;
    if (depth_ == 0) {
        if (c_.inTransaction()) c_.rawExec("ROLLBACK");
        return;
    }
    const QByteArray n = "sp" + QByteArray::number(depth_);
    c_.rawExec(("ROLLBACK TO " + n + "; RELEASE " + n).constData());
    --c_.savepointDepth_;
}

void DbConnection::Savepoint::release()
{
    if (depth_ == 0) {
        c_.commit();
    } else {
        c_.run(QStringLiteral("RELEASE sp%1").arg(depth_));
        --c_.savepointDepth_;
    }
    done_ = true;
}

void DbConnection::backupTo(const QString& targetPath, int pagesPerStep, const std::function<void(int, int)>& progress)
{
    if (pg_) throw DbError(QStringLiteral("服务器上的账套不能复制为文件，请用服务器的备份工具"));
    sqlite3* dst = nullptr;
    const QByteArray p = targetPath.toUtf8();
    if (sqlite3_open_v2(p.constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QString();
        if (dst) sqlite3_close(dst);
        throw DbError(QStringLiteral("无法创建文件 %1: %2").arg(targetPath, msg));
    }
    // A copy of a set is its owner's alone, before any page is in it.
    ::chmod(p.constData(), S_IRUSR | S_IWUSR);
    // Copied in steps, the source keeps one read transaction from the first
    // step to the last: others' commits in between are not in the copy and
    // do not make it start again.
    const bool stepped = pagesPerStep > 0;
    const bool ownRead = stepped && sqlite3_get_autocommit(db_);
    if (ownRead) {
        rawExec("BEGIN");
        sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    const auto endRead = [&] {
        if (ownRead) rawExec("ROLLBACK");
    };
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_, "main");
    if (!b) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(dst));
        sqlite3_close(dst);
        endRead();
        throw DbError(msg);
    }
    int rc;
    do {
        rc = sqlite3_backup_step(b, stepped ? pagesPerStep : -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
        else if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(b);
            progress(total - sqlite3_backup_remaining(b), total);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(dst);
    endRead();
    if (rc != SQLITE_DONE) throw DbError(EngineFaults::describe(EngineFaults::ofSqlite(rc), QStringLiteral("备份失败: %1").arg(msg)), rc);
}

void DbConnection::replaceFrom(const QString& sourcePath, int pagesPerStep, const std::function<bool(int, int)>& progress,
                               const std::function<bool()>& beforeLastStep)
{
    if (pg_) throw DbError(QStringLiteral("服务器上的账套不能从文件恢复"));
    if (inTransaction()) throw DbError(QStringLiteral("事务进行中，不能恢复数据库"));
    sqlite3* src = nullptr;
    const QByteArray uri = DbFile::readOnlyUri(sourcePath);
    if (sqlite3_open_v2(uri.constData(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        const QString msg = src ? QString::fromUtf8(sqlite3_errmsg(src)) : QString();
        if (src) sqlite3_close(src);
        throw DbError(msg);
    }
    sqlite3_backup* b = sqlite3_backup_init(db_, "main", src, "main");
    if (!b) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close(src);
        throw DbError(msg);
    }
    int rc = SQLITE_OK;
    int busy = 0;
    bool stopped = false;
    // A step of no pages takes the locks and learns the page count, so
    // that the last step is known before it runs.
    bool counted = !beforeLastStep;
    for (;;) {
        if (!counted) {
            rc = sqlite3_backup_step(b, 0);
            if (rc == SQLITE_OK) counted = true;
        } else {
            if (beforeLastStep && (pagesPerStep <= 0 || sqlite3_backup_remaining(b) <= pagesPerStep)) {
                const bool go = beforeLastStep();
                if (!go) {
                    stopped = true;
                    break;
                }
            }
            rc = sqlite3_backup_step(b, pagesPerStep > 0 ? pagesPerStep : -1);
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Another connection writes: the busy timeout has passed once;
            // wait a little longer before giving up.
            if (++busy > 3) break;
            sqlite3_sleep(200);
            continue;
        }
        if (rc != SQLITE_OK) break;
        if (progress) {
            const int total = sqlite3_backup_pagecount(b);
            if (!progress(total - sqlite3_backup_remaining(b), total)) {
                stopped = true;
                break;
            }
        }
    }
    QString msg = QString::fromUtf8(sqlite3_errstr(rc));
    if (rc != SQLITE_DONE && !stopped) msg = QString::fromUtf8(sqlite3_errmsg(db_));
    // Finishing an unfinished copy rolls this connection's write back.
    sqlite3_backup_finish(b);
    sqlite3_close(src);
    clearCache();
    if (stopped) throw DbError(QStringLiteral("恢复已中止"));
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw DbError(QStringLiteral("账套正被其他程序写入，请稍后再试"), rc);
    if (rc != SQLITE_DONE) throw DbError(msg, rc);
    if (progress) progress(1, 1);
}

QStringList parseParamNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n && sql[i] != close; ++i) {}
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c != QLatin1Char(':')) continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(sql[j])) ++j;
        if (j > i + 1) {
            const QString name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const auto& s : std::as_const(names))
                if (s.compare(name, Qt::CaseInsensitive) == 0) { seen = true; break; }
            if (!seen) names << name;
            i = j - 1;
        }
    }
    return names;
}

bool parseExecCall(const QString& sqlIn, ExecCall& out)
{
    const QString sql = sqlIn.trimmed();
    if (sql.size() < 5 || !sql.startsWith(QLatin1String("exec"), Qt::CaseInsensitive)) return false;
    qsizetype i = 4;
    if (sql.size() >= 7 && sql.mid(0, 7).compare(QLatin1String("execute"), Qt::CaseInsensitive) == 0) i = 7;
    if (i >= sql.size() || !sql[i].isSpace()) return false;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    const qsizetype nameStart = i;
    while (i < sql.size() && (isNameChar(sql[i]) || sql[i] == QLatin1Char('.'))) ++i;
    if (i == nameStart) throw DbError(QStringLiteral("exec 语句缺少存储过程名"));
    out.procedure = sql.mid(nameStart, i - nameStart);
    if (out.procedure.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) out.procedure = out.procedure.mid(4);
    out.args.clear();
    auto bad = [&](const QString& why) {
        return DbError(QStringLiteral("存储过程 '%1' 的参数格式错误: %2").arg(out.procedure, why));
    };
    auto skipSpace = [&] { while (i < sql.size() && sql[i].isSpace()) ++i; };
    skipSpace();
    if (i < sql.size() && sql[i] == QLatin1Char(';') && i + 1 == sql.size()) return true;
    if (i >= sql.size()) return true;
    for (;;) {
        skipSpace();
        ExecCall::Arg arg;
        if (i >= sql.size()) throw bad(QStringLiteral("缺少参数"));
        const QChar c = sql[i];
        if (c == QLatin1Char(':')) {
            const qsizetype s = ++i;
            while (i < sql.size() && isNameChar(sql[i])) ++i;
            if (i == s) throw bad(QStringLiteral("参数名为空"));
            arg.isParam = true;
            arg.param = sql.mid(s, i - s);
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\''))) {
            if (c != QLatin1Char('\'')) ++i;
            ++i;
            QString text;
            for (;;) {
                if (i >= sql.size()) throw bad(QStringLiteral("字符串未结束"));
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            arg.literal = Value(text);
        } else {
            const qsizetype s = i;
            while (i < sql.size() && !sql[i].isSpace() && sql[i] != QLatin1Char(',') && sql[i] != QLatin1Char(';')) ++i;
            const QString tok = sql.mid(s, i - s);
            bool ok = false;
            const qlonglong n = tok.toLongLong(&ok);
            if (ok) {
                arg.literal = Value(int64_t(n));
            } else if (tok.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                arg.literal = Value();
            } else {
                Money m;
                if (!Money::tryParse(tok, m, false)) throw bad(QStringLiteral("无法识别 '%1'").arg(tok));
                arg.literal = Value(m);
            }
        }
        out.args.push_back(std::move(arg));
        skipSpace();
        if (i >= sql.size()) break;
        if (sql[i] == QLatin1Char(';')) {
            ++i;
            skipSpace();
            if (i < sql.size()) throw bad(QStringLiteral("多余的文字"));
            break;
        }
        if (sql[i] != QLatin1Char(',')) throw bad(QStringLiteral("参数之间应以逗号分隔"));
        ++i;
    }
    return true;
}
