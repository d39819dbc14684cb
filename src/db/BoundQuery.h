#pragma once
// A statement assembled from the program's own fragments, every value bound.
// Each value gets the next positional name (":v0", ":v1" ...) in the order
// the text is written (bind while appending, left to right), so optional
// filters can be added in any order; a list of values becomes a list of
// placeholders (the same text on both engines), never a pasted list.

#include "DbConnection.h"
#include "ProcSupport.h"

#include <QDate>
#include <QStringList>

class BoundQuery {
public:
    BoundQuery() = default;
    explicit BoundQuery(const QString& head) : text_(head) {}

    // Program text only.
    BoundQuery& sql(const QString& fragment)
    {
        text_ += fragment;
        return *this;
    }
    // The placeholder of a new bound value.
    QString bind(const Value& v)
    {
        params_.push_back(v);
        return QStringLiteral(":v%1").arg(params_.size() - 1);
    }
    // Placeholders for every value, comma separated ("null" for none, so
    // that "x in (null)" keeps nothing).
    QString bindList(const QStringList& values)
    {
        if (values.isEmpty()) return QStringLiteral("null");
        QStringList names;
        for (const QString& v : values) names << bind(Value(v));
        return names.join(QLatin1Char(','));
    }
    const QString& text() const { return text_; }
    const Params& params() const { return params_; }
    ResultSet select(DbConnection& db) const { return db.select(text_, params_); }

    // A "contains" pattern for LIKE ... ESCAPE with a backslash: a typed %, _
    // or backslash matches itself.
    static QString containsPattern(const QString& typed) { return proc::containsPattern(typed); }
    // " and <column> >= from and <column> < the day after to": a period on a
    // date-time text that an index on the column can serve.
    BoundQuery& period(const QString& column, const QDate& from, const QDate& to)
    {
        // Bound one after the other: the names must follow the text's order.
        const QString a = bind(Value(from));
        const QString b = bind(Value(to.addDays(1)));
        text_ += QStringLiteral(" and %1 >= %2 and %1 < %3").arg(column, a, b);
        return *this;
    }
    // " and (a like p escape '\' or b like p ...)" when the text is not blank.
    BoundQuery& contains(const QStringList& columns, const QString& typed)
    {
        const QString t = typed.trimmed();
        if (t.isEmpty()) return *this;
        const QString p = bind(Value(containsPattern(t)));
        QStringList parts;
        for (const QString& c : columns) parts << QStringLiteral("%1 like %2 escape '\\'").arg(c, p);
        text_ += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
        return *this;
    }
    // " and column = value" when the value is not empty.
    BoundQuery& equalsIfSet(const QString& column, const QString& value)
    {
        if (!value.isEmpty()) text_ += QStringLiteral(" and %1 = %2").arg(column, bind(Value(value)));
        return *this;
    }

private:
    QString text_;
    Params params_;
};
