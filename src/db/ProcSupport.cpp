/*
 * Builds pieces of SQL text and their bound values for the stored procedures, and registers those
 * procedures. The filter helpers append to the caller's statement and parameter list together,
 * numbering each placeholder by the list's current size, so the values already in the list must
 * match :v0 onwards without gaps.
 */
#include "ProcSupport.h"

namespace proc {

bool isOutboundKind(int zt)
{
    switch (zt) {
    case 3: case 4: case 6: case 7: case 9: case 11: case 14: case 15: return true;
    default: return false;
    }
}

QString containsPattern(const QString& typed)
{
    QString p;
    p.reserve(typed.size() + 4);
    p += QLatin1Char('%');
    for (const QChar c : typed) {
        // The backslash is escaped too, being the escape character itself: 5%_a becomes %5\%\_a%.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) p += QLatin1Char('\\');
        p += c;
    }
    p += QLatin1Char('%');
    return p;
}

QString dayAfter(const QString& d)
{
    const QDate date = QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd"));
    // The result is an exclusive upper bound: 2024-02-28 gives 2024-02-29, while a partial 2024-05
    // gets a high last character.
    if (!date.isValid()) return d + QChar(0xFFFF);  // no valid date: compare as a prefix
    return date.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

void addContains(QString& sql, Params& params, const QStringList& columns, const QString& typed)
{
    if (typed.isEmpty()) return;
    const QString pattern = containsPattern(typed);
    // The parentheses keep the or terms from escaping the caller's other conditions.
    sql += QStringLiteral(" and (");
    for (int i = 0; i < columns.size(); ++i) {
        if (i) sql += QStringLiteral(" or ");
        // The number is taken before the push: with two values already bound, two columns get :v2
        // and :v3.
        sql += columns[i] + QStringLiteral(" like :v%1 escape '\\'").arg(params.size());
        params.push_back(pattern);
    }
    sql += QLatin1Char(')');
}

void addCodeList(QString& sql, Params& params, const QString& column, const QString& list)
{
    QStringList codes;
    for (QString c : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c = c.trimmed();
        // The size test keeps a lone quote from counting as both opening and closing; '' becomes
        // empty and is dropped.
        if (c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\'')) && c.size() >= 2) c = c.mid(1, c.size() - 2);
        if (!c.isEmpty()) codes << c;
    }
    if (codes.isEmpty()) return;
    sql += QStringLiteral(" and ") + column + QStringLiteral(" in (");
    for (int i = 0; i < codes.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral(":v%1").arg(params.size());
        params.push_back(codes[i]);
    }
    sql += QLatin1Char(')');
}

}  // namespace proc

namespace proc {

namespace {
// Splits the comma-separated names, trimmed and in order; add and addReading differ only in the
// reads flag.
void addProcedure(ProcedureRegistry& reg, const char* name, const char* params, ProcedureFn fn, int required, bool reads)
{
    QStringList names;
    for (const QString& p : QString::fromLatin1(params).split(QLatin1Char(','), Qt::SkipEmptyParts)) names << p.trimmed();
    reg.add({QString::fromLatin1(name), names, required, std::move(fn), reads});
}
}  // namespace

void add(ProcedureRegistry& reg, const char* name, const char* params, ProcedureFn fn, int required)
{
    addProcedure(reg, name, params, std::move(fn), required, false);
}

void addReading(ProcedureRegistry& reg, const char* name, const char* params, ProcedureFn fn, int required)
{
    addProcedure(reg, name, params, std::move(fn), required, true);
}

}  // namespace proc
