/*
 * Lets statements written for SQLite run on a PostgreSQL server through libpq. PgDialect rewrites
 * a text (parameters, types, collations, upserts, triggers) and cuts scripts into statements;
 * PgEngine prepares a text once per parameter signature, runs it and turns the answer into a
 * ResultSet. Requests collect in waiting_, and flush sends them in order, as one pipeline when
 * there are several, so code that talks to the server directly has to flush first. Refused
 * statements end in fail, which throws DbError. The constructor installs the server objects before
 * it reads the catalog caches by which run recognises money columns.
 */
#include "PgEngine.h"

#include "DbConnection.h"
#include "EngineFaults.h"

#include "PqLibrary.h"

#include <QRegularExpression>

#include <atomic>
#include <cstring>
#include <cmath>

namespace PgDialect {

bool isServerPath(const QString& path) { return path.startsWith(QLatin1String(kPrefix)); }

namespace {

// isLetterOrNumber accepts letters of every script, so a Chinese parameter name is read whole.
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Replaces the ":name" parameters by $n outside quotes and comments.
QString numberParams(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text is copied as one piece, so the colon in '12:30' starts no parameter. A
        // doubled quote belongs to the text: in 'it''s' the scan steps over both marks and ends at
        // the last one. If the closing quote is missing, the rest of the text is taken and the
        // loop ends.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // A quoted name means the same name as unquoted, as on SQLite.
            out += c == QLatin1Char('"') ? sql.mid(i, j + 1 - i).toLower() : sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('[')) {  // a quoted name in the SQL Server manner
            qsizetype j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0) j = n;
            // PostgreSQL folds unquoted names to lower case, so [P_Name] is written as "p_name" to
            // meet a column that was created without quotes.
            out += QLatin1Char('"') + sql.mid(i + 1, j - i - 1).toLower() + QLatin1Char('"');
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            out += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // A cast is copied as a pair; otherwise the second colon of x::text would start a
        // parameter named text.
        if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        // A colon directly after a name character is left alone, so a:b stays as it is.
        if (c == QLatin1Char(':') && i + 1 < n && nameChar(sql[i + 1]) && (i == 0 || !nameChar(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && nameChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype k = 0;
            // A name used again, in whatever case, gets its first number: "x=:id or y=:ID" becomes
            // "x=$1 or y=$1" with one entry in names. The caller therefore passes one value for
            // each entry, in the order of names.
            for (; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0) break;
            if (k == names.size()) names << name;
            out += QLatin1Char('$') + QString::number(k + 1);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QRegularExpression rx(const char* p)
{
    // The callers keep the result in function statics, so each pattern is compiled once and not
    // per statement.
    return QRegularExpression(QString::fromLatin1(p), QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

namespace {

// A SQLite trigger becomes a PL/pgSQL function and a trigger that calls it.
bool translateTrigger(const QString& s, Text& t)
{
    // The groups are 1 name, 2 before or after, 3 event, 4 table, 5 the when condition (may be
    // empty) and 6 the body. The dot matches line breaks too, and the pattern is anchored at the
    // end, so the body runs to the final end and not to the end of a case inside it.
    static const QRegularExpression create(
        QStringLiteral("^\\s*create\\s+trigger\\s+(?:if\\s+not\\s+exists\\s+)?(\\w+)\\s+(before|after)\\s+"
                       "(insert|delete|update(?:\\s+of\\s+[\\w\\s,]+?)?)\\s+on\\s+(\\w+)\\s+(?:for\\s+each\\s+row\\s+)?"
                       "(?:when\\s+(.*?)\\s+)?begin\\s+(.*?);?\\s*end\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression drop(QStringLiteral("^\\s*drop\\s+trigger\\s+(?:if\\s+exists\\s+)?(\\w+)\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch d = drop.match(s);
    if (d.hasMatch()) {
        const QString name = d.captured(1).toLower();
        // SQLite drops a trigger by its name alone, PostgreSQL wants the table as well, so the
        // block looks up each table that carries a trigger of this name. With none found the loop
        // does nothing and the statement still succeeds.
        t.sql = QStringLiteral("do $qt$ declare r record; begin"
                               " for r in select tgrelid::regclass::text as tbl from pg_trigger where tgname = '%1' loop"
                               " execute format('drop trigger %I on %s', '%1', r.tbl); end loop; end $qt$")
                    .arg(name)
                    .toUtf8();
        return true;
    }
    const QRegularExpressionMatch m = create.match(s);
    if (!m.hasMatch()) return false;
    const QString name = m.captured(1).toLower();
    QString body;
    // Each statement of the body goes through translate by itself, because rewrites such as
    // "insert or ignore" look only at the start of a text.
    for (const QString& one : splitScript(m.captured(6))) body += QString::fromUtf8(translate(one).sql) + QStringLiteral(";\n");
    const QString when = m.captured(5).trimmed();
    QString cond;
    // The condition is no statement, so it is translated behind a "select " whose 7 characters are
    // then cut off again.
    if (!when.isEmpty()) cond = QStringLiteral(" when (") + QString::fromUtf8(translate(QStringLiteral("select ") + when).sql).mid(7) + QLatin1Char(')');
    // The arg call with several arguments fills all the markers in one pass, so a percent sign and
    // digit inside the body is not taken for a marker. The function has to return the row: in a
    // before trigger a null result would make the server skip the operation. For a delete there is
    // no new row, hence old.
    t.sql = QStringLiteral("create or replace function qtrg_%1() returns trigger language plpgsql as $qt$ begin\n%2"
                           "if tg_op = 'DELETE' then return old; end if; return new; end $qt$;\n"
                           "drop trigger if exists %1 on %3;\n"
                           "create trigger %1 %4 %5 on %3 for each row%6 execute function qtrg_%1()")
                .arg(name, body, m.captured(4), m.captured(2), m.captured(3), cond)
                .toUtf8();
    return true;
}

}  // namespace

// Rewrites one SQLite statement. Parameters are numbered first, so the later steps see $n; a
// trigger is then handled wholly by translateTrigger, which calls back here for the statements of
// its body. Besides the text, the result tells the caller the parameter names in order and whether
// the statement is a no-op, a table or view definition, or a replace.
Text translate(const QString& sqlIn)
{
    Text t;
    QString s = numberParams(sqlIn, t.params);
    if (translateTrigger(s, t)) return t;
    static const QRegularExpression pragma = rx("^\\s*pragma\\b");
    if (pragma.match(s).hasMatch()) {
        t.noop = true;
        return t;
    }
    static const QRegularExpression ddl = rx("^\\s*(create|alter|drop)\\s+(table|temp|temporary|view)\\b");
    // Type names are exchanged in definitions only; in a query a word such as money or bit may be
    // the name of a column.
    t.ddl = ddl.match(s).hasMatch();
    if (t.ddl) {
        static const QRegularExpression nocaseType = rx("\\b(varchar\\s*\\(\\s*\\d+\\s*\\)|nvarchar\\s*\\(\\s*\\d+\\s*\\)|text|char\\s*\\(\\s*\\d+\\s*\\))\\s+collate\\s+nocase\\b");
        // An integer key is the row's number on SQLite, given when none is.
        static const QRegularExpression autoKey = rx("\\binteger\\s+primary\\s+key(\\s+autoincrement)?\\b");
        static const QRegularExpression money = rx("\\bmoney\\b");
        static const QRegularExpression integer = rx("\\b(integer|int)\\b");
        static const QRegularExpression bit = rx("\\bbit\\b");
        static const QRegularExpression real = rx("\\b(real|float|double)\\b");
        static const QRegularExpression blob = rx("\\bblob\\b");
        static const QRegularExpression datetime = rx("\\bdatetime\\b");
        static const QRegularExpression withoutRowid = rx("\\)\\s*without\\s+rowid\\s*$");
        static const QRegularExpression nocaseWidth = rx("\\b(?:n?varchar|char)\\s*\\(\\s*(\\d+)\\s*\\)\\s+collate\\s+nocase\\b");
        // "varchar(20) collate nocase" becomes qv20, a domain over citext that ensureDomains
        // creates. The width survives in the name, from which qutovu_sqlite_type spells the old
        // type again. This has to run before nocaseType, which matches the same text and would
        // lose the width.
        s.replace(nocaseWidth, QStringLiteral("qv\\1"));
        s.replace(nocaseType, QStringLiteral("citext"));
        // The key is parked under a placeholder. Replacing integer by bigint first would hide it
        // from this pattern, and the placeholder also shows the test below that the table already
        // numbers its rows.
        s.replace(autoKey, QStringLiteral("QKEY_IDENTITY"));
        s.replace(money, QStringLiteral("qmoney"));
        s.replace(integer, QStringLiteral("bigint"));
        s.replace(bit, QStringLiteral("qbit"));
        s.replace(real, QStringLiteral("double precision"));
        s.replace(blob, QStringLiteral("bytea"));
        s.replace(datetime, QStringLiteral("text"));
        s.replace(withoutRowid, QStringLiteral(")"));
        // A table without an integer key still numbers its rows, as
        // SQLite's rowid does (the column is left out of "select *"), and
        // finds a row by its number through an index, as SQLite does
        // (postings and triggers update the row they just wrote by it).
        static const QRegularExpression createTable = rx("^\\s*create\\s+(temp\\s+|temporary\\s+)?table\\b[^(]*\\(");
        // The column goes in before the last closing bracket: "create table T(a int)" ends as
        // "create table T(a bigint, rowid bigint generated by default as identity unique)". That
        // is why a "without rowid" after the bracket has been removed already.
        if (!s.contains(QStringLiteral("QKEY_IDENTITY")) && createTable.match(s).hasMatch()) {
            const qsizetype close = s.lastIndexOf(QLatin1Char(')'));
            if (close > 0) s.insert(close, QStringLiteral(", rowid bigint generated by default as identity unique"));
        }
        s.replace(QStringLiteral("QKEY_IDENTITY"), QStringLiteral("bigint generated by default as identity primary key"));
    }
    static const QRegularExpression nocase = rx("\\s+collate\\s+nocase\\b");
    static const QRegularExpression gbk = rx("\\bcollate\\s+\"?gbk\"?");
    static const QRegularExpression immediate = rx("^\\s*begin\\s+(immediate|exclusive|deferred)\\b");
    static const QRegularExpression ifnull = rx("\\bifnull\\s*\\(");
    static const QRegularExpression mainSchema = rx("\\bmain\\.(?=[A-Za-z_\"])");
    // SQLite calls its principal database main. The prefix is removed so that the table is found
    // through the search path.
    s.replace(mainSchema, QString());
    static const QRegularExpression orIgnore = rx("^\\s*insert\\s+or\\s+ignore\\s+into\\b");
    static const QRegularExpression orReplace = rx("^\\s*(insert\\s+or\\s+replace|replace)\\s+into\\b");
    // Only the wording changes here: what remains is a plain insert, which fails on an existing
    // key. The replace flag tells the caller that existing rows were meant to give way.
    if (orReplace.match(s).hasMatch()) {
        s.replace(orReplace, QStringLiteral("insert into"));
        t.replace = true;
    }
    // In a group by the texts are grouped as they are selected (the
    // columns compare without regard to case already).
    {
        static const QRegularExpression groupBy = rx("\\bgroup\\s+by\\b");
        static const QRegularExpression clause = rx("\\b(having|order|limit|union|select|where|from)\\b");
        QString out;
        qsizetype from = 0;
        auto it = nocase.globalMatch(s);
        while (it.hasNext()) {
            // For each "collate nocase" the nearest "group by" before it is looked up; it counts
            // only if no other clause began in between. So "group by a collate nocase order by a
            // collate nocase" becomes "group by a order by a::citext". Matches are found in the
            // unchanged s and the new text is built in out, which keeps the positions valid.
            const QRegularExpressionMatch m = it.next();
            const QString before = s.left(m.capturedStart());
            const qsizetype g = before.lastIndexOf(groupBy);
            const bool inGroup = g >= 0 && !before.mid(g + 8).contains(clause);
            out += s.mid(from, m.capturedStart() - from);
            out += inGroup ? QString() : QStringLiteral("::citext");
            from = m.capturedEnd();
        }
        out += s.mid(from);
        s = out;
    }
    s.replace(gbk, QStringLiteral("collate gbk"));
    s.replace(immediate, QStringLiteral("BEGIN"));
    s.replace(ifnull, QStringLiteral("coalesce("));
    // In "on conflict ... do update set", a bare column is the stored row's
    // (the server would not tell it from the new row's).
    static const QRegularExpression upsert = rx("^\\s*insert\\s+into\\s+(\\w+)[\\s\\S]*?\\bdo\\s+update\\s+set\\b");
    // Example for table Stock: "set n = n + excluded.n, t = $3" becomes "set n = Stock.n +
    // excluded.n, t = $3". The first n is the assigned column and stays bare, the second is
    // qualified. The word pattern passes over excluded.n, since a name next to a dot is qualified
    // already, and over $3 and function names.
    const QRegularExpressionMatch um = upsert.match(s);
    if (um.hasMatch()) {
        static const QRegularExpression word(QStringLiteral("(?<![\\w.$:'])([A-Za-z_]\\w*)(?![\\w.(])"));
        static const QStringList keywords = {"excluded", "case", "when", "then", "else", "end", "null", "and", "or", "not",
                                             "is", "in", "where", "true", "false", "between", "like", "cast", "as"};
        const QString table = um.captured(1);
        QString tail = s.mid(um.capturedEnd());
        QString out;
        qsizetype from = 0;
        bool lhs = true;  // the column before '=' is the one assigned
        auto it = word.globalMatch(tail);
        while (it.hasNext()) {
            const QRegularExpressionMatch w = it.next();
            out += tail.mid(from, w.capturedStart() - from);
            const QString between = tail.mid(from, w.capturedStart() - from);
            if (between.contains(QLatin1Char(','))) lhs = true;
            const QString name = w.captured(1);
            // The server does not accept a table name in front of the assigned column, so this one
            // word must be left as it is.
            if (lhs) {
                out += name;
                lhs = false;
            } else if (keywords.contains(name.toLower())) {
                out += name;
            } else {
                out += table + QLatin1Char('.') + name;
            }
            from = w.capturedEnd();
        }
        out += tail.mid(from);
        s = s.left(um.capturedEnd()) + out;
    }
    if (orIgnore.match(s).hasMatch()) {
        s.replace(orIgnore, QStringLiteral("insert into"));
        // The clause must stand inside the statement, so trailing blanks and one final semicolon
        // go first.
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(';'))) s.chop(1);
        s += QStringLiteral(" on conflict do nothing");
    }
    t.sql = s.toUtf8();
    return t;
}

namespace {

// Inside the body of a trigger the text so far opened: its begin (and any
// case) not yet closed by end.
bool inTrigger(const QString& cur)
{
    static const QRegularExpression head = rx("^\\s*create\\s+(temp\\s+|temporary\\s+)?trigger\\b");
    // Other statements end at their first semicolon, so the words are counted only for a trigger.
    if (!head.match(cur).hasMatch()) return false;
    static const QRegularExpression word = rx("\\b(begin|case|end)\\b");
    // begin and case open a level and end closes one. In "create trigger t after insert on x begin
    // update y set a=1; end;" the depth at the first semicolon is 1, so the text goes on; at the
    // second it is 0 and the statement is complete. Before the first begin the text counts as
    // unfinished too.
    int depth = 0;
    bool opened = false;
    auto it = word.globalMatch(cur);
    while (it.hasNext()) {
        const QString w = it.next().captured(1).toLower();
        if (w == QLatin1String("end")) --depth;
        else ++depth;
        if (w == QLatin1String("begin")) opened = true;
    }
    return !opened || depth > 0;
}

}  // namespace

// Cuts a script at the semicolons that end a statement and returns the pieces trimmed, without
// empty ones. The semicolon is not part of a piece, comments are removed, and the last statement
// needs no semicolon.
QStringList splitScript(const QString& script)
{
    QStringList out;
    QString cur;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        // A doubled quote needs no case of its own: 'a;''b' is read as two literals side by side,
        // both copied unchanged, and the semicolon stays inside.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && script[j] != c) ++j;
            cur += script.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$')) {  // $tag$ ... $tag$
            qsizetype j = i + 1;
            while (j < n && nameChar(script[j])) ++j;
            // $$ and $qt$ open a body that is copied up to the same tag, with its semicolons. A
            // tag cannot begin with a digit, so $1 is left to the ordinary path as a parameter
            // number. An unclosed body takes the rest of the script.
            if (j < n && script[j] == QLatin1Char('$') && (j == i + 1 || !script[i + 1].isDigit())) {
                const QString tag = script.mid(i, j + 1 - i);
                const qsizetype e = script.indexOf(tag, j + 1);
                const qsizetype end = e < 0 ? n : e + tag.size();
                cur += script.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype e = script.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            cur += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';') && inTrigger(cur)) {
            cur += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

}  // namespace PgDialect

namespace {

// The server side of the money functions. Arguments are taken as whole
// scaled units (a fraction is rounded first, as the SQLite functions do
// with a real), and every quotient is rounded half away from zero.
const char* const kServerObjects = R"SQL(
create extension if not exists citext;
do $$ begin
  if not exists (select 1 from pg_type where typname = 'qmoney') then create domain qmoney as bigint; end if;
  if not exists (select 1 from pg_type where typname = 'qbit') then create domain qbit as integer; end if;
end $$;
-- One expression in SQL, so that the server inlines it (and the money
-- functions over it) into the statement instead of calling a function per
-- row; a zero divisor fails as a division by zero.
create or replace function qutovu_rounddiv(n numeric, d numeric) returns bigint
  language sql immutable strict parallel safe as $$
  select (sign(n) * sign(d) * div(2 * abs(n) + abs(d), 2 * abs(d)))::bigint $$;
create or replace function mmul(a numeric, b numeric) returns bigint
  language sql immutable strict parallel safe as $$ select qutovu_rounddiv(round(a) * round(b), 10000) $$;
create or replace function mdiv(a numeric, b numeric) returns bigint
  language sql immutable strict parallel safe as $$ select qutovu_rounddiv(round(a) * 10000, round(b)) $$;
create or replace function mround(a numeric, d bigint) returns bigint
  language sql immutable parallel safe as $$
  select case when a is null then null
              when coalesce(d, 0) >= 4 then round(a)::bigint
              else qutovu_rounddiv(round(a), power(10::numeric, 4 - greatest(coalesce(d, 0), 0)))
                   * power(10::numeric, 4 - greatest(coalesce(d, 0), 0))::bigint end $$;
create or replace function mvalue(a numeric) returns bigint
  language sql immutable strict parallel safe as $$ select round(a)::bigint $$;
-- Names as the table texts spell them (the server keeps them in lower case).
create table if not exists qutovu_spelling(k text primary key, name text not null);
create or replace function qutovu_spelled(n name) returns text language sql stable as $$
  select coalesce((select s.name from qutovu_spelling s where s.k = n::text), n::text) $$;
create or replace function qutovu_spelled(t name, n name) returns text language sql stable as $$
  select coalesce((select s.name from qutovu_spelling s where s.k = t::text || '.' || n::text), n::text) $$;
-- The few SQLite functions and catalog views the program's texts use.
create or replace function qutovu_concat(acc text, v text, sep text) returns text
  language sql immutable parallel safe as $$
  select case when v is null then acc when acc is null then v else acc || sep || v end $$;
create or replace function qutovu_concat(acc text, v text) returns text
  language sql immutable parallel safe as $$ select qutovu_concat(acc, v, ',') $$;
create or replace aggregate group_concat(text) (sfunc = qutovu_concat, stype = text);
create or replace aggregate group_concat(text, text) (sfunc = qutovu_concat, stype = text);
create or replace function typeof(v anyelement) returns text language sql immutable parallel safe as $$
  select case when v is null then 'null'
              when pg_typeof(v)::text in ('bigint','integer','smallint','qmoney','qbit','boolean') then 'integer'
              when pg_typeof(v)::text in ('double precision','real','numeric') then 'real'
              when pg_typeof(v)::text = 'bytea' then 'blob' else 'text' end $$;
create or replace function qutovu_sqlite_type(t oid, m integer) returns text language sql stable as $$
  select case when t = to_regtype('qmoney') then 'MONEY'
              when t = to_regtype('qbit') then 'bit'
              when format_type(t, m) ~ '^qv[0-9]+$' then 'varchar(' || substr(format_type(t, m), 3) || ') collate nocase'
              when format_type(t, m) = 'citext' then 'text collate nocase'
              when format_type(t, m) in ('bigint','integer','smallint') then 'INTEGER'
              when format_type(t, m) = 'double precision' then 'REAL'
              when format_type(t, m) = 'bytea' then 'BLOB'
              else format_type(t, m) end $$;
create or replace function pragma_table_info(tbl text)
  returns table(cid integer, name citext, type text, "notnull" integer, dflt_value text, pk integer)
  language sql stable as $$
  select (a.attnum - 1)::integer, qutovu_spelled(c.relname, a.attname)::citext, qutovu_sqlite_type(a.atttypid, a.atttypmod),
         case when a.attnotnull then 1 else 0 end, pg_get_expr(d.adbin, d.adrelid),
         coalesce((select array_position(i.indkey::int2[], a.attnum) from pg_index i
                   where i.indrelid = c.oid and i.indisprimary), 0)::integer
    from pg_class c join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'
    join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid'
    left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum
   where c.relname = lower(tbl) and c.relkind in ('r','v','p')
   order by a.attnum $$;
create or replace function pragma_index_info(idx text)
  returns table(seqno integer, cid integer, name citext) language sql stable as $$
  select (k.n - 1)::integer, (k.att - 1)::integer, qutovu_spelled(t.relname, a.attname)::citext
    from pg_class c join pg_namespace ns on ns.oid = c.relnamespace and ns.nspname = 'public'
    join pg_index i on i.indexrelid = c.oid
    cross join lateral unnest(i.indkey::int2[]) with ordinality as k(att, n)
    join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.att
    join pg_class t on t.oid = i.indrelid
   where c.relname = lower(idx) or 'sqlite_autoindex_' || t.relname || '_' || c.oid::text = lower(idx) order by k.n $$;
create or replace view sqlite_master as
  select case c.relkind when 'i' then 'index' when 'v' then 'view' else 'table' end::citext as type,
         -- an index that backs a key is the table's own, as SQLite names it
         case when exists (select 1 from pg_constraint k where k.conindid = c.oid)
              then 'sqlite_autoindex_' || t.relname || '_' || c.oid::text
              else qutovu_spelled(c.relname) end::citext as name, qutovu_spelled(coalesce(t.relname, c.relname))::citext as tbl_name,
         null::text as sql
    from pg_class c join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'
    left join pg_index x on x.indexrelid = c.oid left join pg_class t on t.oid = x.indrelid
   where c.relkind in ('r','v','i','p') and c.relname not in ('sqlite_master', 'qutovu_spelling', 'qutovu_spelling_pkey')
     -- an integer key is the row number itself on SQLite, without an index
     and not exists (select 1 from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
                      where i.indexrelid = c.oid and i.indisprimary and i.indnatts = 1 and a.attidentity <> '')
  union all
  select 'trigger'::citext, qutovu_spelled(g.tgname)::citext, qutovu_spelled(c.relname)::citext, null::text
    from pg_trigger g join pg_class c on c.oid = g.tgrelid where not g.tgisinternal;
create or replace function public.substr(s text, start integer) returns text language sql immutable parallel safe as $$
  select case when start < 0 then pg_catalog.right(s, -start) when start = 0 then s else pg_catalog.substr(s, start) end $$;
create or replace function public.substr(s text, start integer, len integer) returns text language sql immutable parallel safe as $$
  select case when start < 0 then pg_catalog.substr(s, greatest(pg_catalog.length(s) + start + 1, 1),
                                                    len + least(pg_catalog.length(s) + start, 0))
              when start = 0 then pg_catalog.substr(s, 1, greatest(len - 1, 0))
              else pg_catalog.substr(s, start, len) end $$;
create or replace function qutovu_objects_version() returns integer language sql immutable as $$ select 3 $$;
)SQL";
constexpr const char* kObjectsVersion = "4";

constexpr unsigned kText = 25;
// Writes kept unsent at most (their answers must not fill the socket
// before they are read).
constexpr size_t kMostWaiting = 64;
// The server's type numbers as PQftype reports them. The same numbers declare the parameter types
// when a statement is prepared.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
                   kNumeric = 1700;

}  // namespace

namespace {
// One counter serves all engines of the process. It only counts and orders no other data between
// threads, so relaxed access is enough.
std::atomic<int64_t> tripCount{0};
void roundTrip() { tripCount.fetch_add(1, std::memory_order_relaxed); }
}  // namespace
int64_t PgEngine::roundTrips() { return tripCount.load(std::memory_order_relaxed); }

PgEngine::PgEngine(const QString& conninfo)
{
    const QByteArray ci = conninfo.toUtf8();
    conn_ = pq().PQconnectdb(ci.constData());
    if (pq().PQstatus(conn_) != CONNECTION_OK) {
        // The message lives in the connection object, so it is copied before PQfinish frees it.
        // The destructor does not run for a constructor that throws, so the connection is closed
        // here.
        const QString msg = QString::fromUtf8(pq().PQerrorMessage(conn_)).trimmed();
        pq().PQfinish(conn_);
        conn_ = nullptr;
        const EngineFaults::Fault f = EngineFaults::ofServer(nullptr, false, msg);
        throw DbError(f == EngineFaults::Fault::None ? QStringLiteral("无法连接数据库服务器: %1").arg(msg) : EngineFaults::describe(f, msg));
    }
    // Texts are decoded as UTF-8 and sent as UTF-8 everywhere below, whatever the encoding of the
    // database.
    pq().PQsetClientEncoding(conn_, "UTF8");
    // Statements with "if not exists" otherwise report a notice for each object already there.
    quiet("set client_min_messages = warning");
    // The program's few SQLite functions of the same name as the server's
    // (substr from the end) come first.
    quiet("set search_path = public, pg_catalog");
    // The catalog query calls qutovu_spelled, so the server objects have to exist before it.
    ensureServerObjects();
    reloadCatalog();
}

PgEngine::~PgEngine()
{
    if (conn_) pq().PQfinish(conn_);
}

// Takes over r, frees it and always throws. Without a result the message comes from the
// connection, as when it was lost. The numeric code is 1 unless the state is one of the two groups
// below.
void PgEngine::fail(pg_result* r)
{
    QString msg = QString::fromUtf8(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(conn_)).trimmed();
    // Callers get the bare first line: "ERROR:  deadlock detected" with DETAIL lines after it
    // becomes "deadlock detected".
    if (msg.startsWith(QLatin1String("ERROR:"))) msg = msg.mid(6).trimmed();
    const int nl = msg.indexOf(QLatin1Char('\n'));
    if (nl > 0) msg = msg.left(nl);
    const char* state = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // SQLite's codes for the two faults callers tell apart.
    int code = 1;
    if (state && (qstrcmp(state, "23505") == 0 || qstrcmp(state, "23502") == 0)) code = 19;  // constraint
    if (state && (qstrcmp(state, "40P01") == 0 || qstrcmp(state, "55P03") == 0 || qstrcmp(state, "40001") == 0))
        code = 5;  // busy: a deadlock, a lock time-out, a serialisation failure
    // state points into the result, so the fault has to be worked out before PQclear.
    const EngineFaults::Fault fault = EngineFaults::ofServer(state, pq().PQstatus(conn_) == CONNECTION_BAD, msg);
    if (r) pq().PQclear(r);
    throw DbError(EngineFaults::describe(fault, msg), code);
}

// True for the end of a whole transaction only. "rollback to gbk" returns to a savepoint and
// leaves the transaction open, so what waits must not be dropped for it.
bool PgEngine::isRollback(const char* sql)
{
    const QByteArray t = QByteArray(sql).trimmed().toLower();
    return t.startsWith("rollback") && !t.contains(" to ");
}

// Sends one statement at once, behind whatever still waits, and throws when it is refused. For a
// rollback, requests from a waiting BEGIN on are discarded and refusals of the others are ignored,
// since they must not keep the rollback from being sent. The rollback itself always goes; outside
// a transaction the server merely warns.
void PgEngine::simple(const char* sql)
{
    if (isRollback(sql)) {
        // Nothing of a transaction whose BEGIN still waits has reached the
        // server: it is dropped unsent.
        for (size_t i = 0; i < waiting_.size(); ++i)
            if (waiting_[i].begin) {
                waiting_.resize(i);
                break;
            }
        flush(false);
    }
    // A script of several statements goes alone (a pipeline takes one
    // statement a request).
    if (std::strchr(sql, ';')) flush();
    Request q;
    q.sql = sql;
    waiting_.push_back(std::move(q));
    // A failure of an earlier request is thrown by flush. The answer to this statement comes back
    // even when it failed, and is judged and freed here.
    PGresult* r = flush(true, true);
    const ExecStatusType st = pq().PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(r);
    pq().PQclear(r);
}

// Queues a statement without sending it; a refusal shows only when a later flush reads the answer.
// The begin mark lets simple, inTransaction and run know of a transaction the server has not seen
// yet.
void PgEngine::later(const QByteArray& sql)
{
    Request q;
    q.sql = sql;
    q.begin = sql.trimmed().toLower().startsWith("begin");
    waiting_.push_back(std::move(q));
}

// Runs a statement whose failure does not matter to the caller: refusals and exceptions are both
// swallowed. Waiting requests still go first to keep the order, and a full rollback takes the way
// through simple so that an unsent transaction is dropped.
void PgEngine::quiet(const char* sql) noexcept
{
    if (!conn_) return;
    try {
        if (isRollback(sql)) {
            simple(sql);
            return;
        }
        flush(false);
    } catch (...) {
        return;
    }
    roundTrip();
    pq().PQclear(pq().PQexec(conn_, sql));
}

bool PgEngine::writesWaiting() const
{
    // Only requests made by run carry the write mark; a waiting BEGIN or savepoint does not count.
    for (const Request& q : waiting_)
        if (q.write) return true;
    return false;
}

int64_t PgEngine::lastInsertId()
{
    // The key of an unawaited insert is known only when its answer has been read, so the queue is
    // emptied first. The flush may throw the failure of an earlier write.
    flush();
    return lastInsertId_;
}

int PgEngine::lastChanges()
{
    flush();
    return lastChanges_;
}

void PgEngine::account(const Request& q, pg_result* r)
{
    if (!q.write || !r) return;
    lastChanges_ = QByteArray(pq().PQcmdTuples(r)).toInt();
    // The key is the first column of the first returned row. An insert that returned no row, as
    // after "on conflict do nothing", leaves the former key in place.
    if (q.returnsKey && pq().PQntuples(r) > 0 && pq().PQnfields(r) > 0) lastInsertId_ = QByteArray(pq().PQgetvalue(r, 0, 0)).toLongLong();
}

// Sends all that waits and reads every answer. With raise, the first failure is thrown; without
// it, failures are dropped. With keepLast, the result of the last request goes to the caller, who
// must free it, and its own failure is returned and not thrown. Null comes back when nothing
// waited or no result was asked for.
PGresult* PgEngine::flush(bool raise, bool keepLast)
{
    if (waiting_.empty()) return nullptr;
    std::vector<Request> q;
    // The queue is emptied before sending, so a request that fails is not sent a second time by
    // the next flush.
    q.swap(waiting_);
    // Called directly, it waits and returns the server's result. In a pipeline it only hands the
    // request to libpq and returns null for success; the answers are read further down.
    const auto send = [&](const Request& one, bool pipelined) -> PGresult* {
        const int n = int(one.values.size());
        std::vector<const char*> ptrs(size_t(n), nullptr);
        std::vector<int> lengths(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            // A null pointer is how libpq is told of SQL NULL. An empty text has a valid pointer
            // and length 0, so the two stay distinct.
            if (one.isNull[size_t(i)]) continue;
            ptrs[size_t(i)] = one.values[size_t(i)].constData();
            lengths[size_t(i)] = int(one.values[size_t(i)].size());
        }
        if (one.prepare) {
            const int nt = int(one.types.size());
            const Oid* types = nt ? reinterpret_cast<const Oid*>(one.types.data()) : nullptr;
            if (!pipelined) {
                roundTrip();
                return pq().PQprepare(conn_, one.name.constData(), one.sql.constData(), nt, types);
            }
            // The value 1 only marks a failed send. It is compared with null and must never be
            // read or freed as a result.
            return pq().PQsendPrepare(conn_, one.name.constData(), one.sql.constData(), nt, types) ? nullptr
                                                                                            : reinterpret_cast<PGresult*>(1);
        }
        if (!pipelined) {
            roundTrip();
            return one.name.isEmpty()
                       ? pq().PQexec(conn_, one.sql.constData())
                       : pq().PQexecPrepared(conn_, one.name.constData(), n, ptrs.data(), lengths.data(), one.formats.data(), 0);
        }
        // In a pipeline a text without a prepared name goes out as a parameterised query with no
        // parameters, a form that takes exactly one statement.
        const int ok = one.name.isEmpty()
                           ? pq().PQsendQueryParams(conn_, one.sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                           : pq().PQsendQueryPrepared(conn_, one.name.constData(), n, ptrs.data(), lengths.data(), one.formats.data(), 0);
        return ok ? nullptr : reinterpret_cast<PGresult*>(1);
    };
    const auto failed = [](PGresult* r) {
        const ExecStatusType st = r ? pq().PQresultStatus(r) : PGRES_FATAL_ERROR;
        return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK;
    };
    // A single request gains nothing from a pipeline and goes by the plain calls. This is also the
    // path that lets simple run a script of several statements.
    if (q.size() == 1) {
        PGresult* r = send(q[0], false);
        if (keepLast && failed(r)) return r;
        if (failed(r)) {
            if (!raise) {
                pq().PQclear(r);
                return nullptr;
            }
            if (qEnvironmentVariableIsSet("QUTOVU_PG_TRACE")) qWarning("server refused: %s", q[0].sql.constData());
            fail(r);
        }
        account(q[0], r);
        if (keepLast) return r;
        pq().PQclear(r);
        return nullptr;
    }
    // One round trip for all: the server runs them in order and, after a
    // failure, skips the rest up to the sync.
    roundTrip();
    if (!pq().PQenterPipelineMode(conn_)) fail(nullptr);
    bool sent = true;
    // After the first request that cannot be handed over, sent stays false and no further one is
    // tried.
    for (const Request& one : q) sent = sent && send(one, true) == nullptr;
    sent = sent && pq().PQpipelineSync(conn_);
    PGresult* error = nullptr;
    size_t errorAt = 0;
    PGresult* last = nullptr;
    for (size_t i = 0; i < q.size() && sent; ++i) {
        PGresult* r = nullptr;
        // Each request's results are followed by a null. The last one is kept and earlier ones are
        // freed; PQclear accepts the initial null.
        for (PGresult* x; (x = pq().PQgetResult(conn_));) {
            pq().PQclear(r);
            r = x;
        }
        if (!r) {
            sent = false;  // the connection is gone
            break;
        }
        // These requests were skipped because an earlier one failed. They are no errors of their
        // own and must not hide the first.
        if (pq().PQresultStatus(r) == PGRES_PIPELINE_ABORTED) {
            pq().PQclear(r);
            continue;
        }
        // The last request's own failure goes back to the caller. run depends on this to retry a
        // refused preparation.
        if (failed(r) && keepLast && i + 1 == q.size() && !error) {
            last = r;
            continue;
        }
        if (failed(r)) {
            if (!error) {
                error = r;
                errorAt = i;
            } else {
                pq().PQclear(r);
            }
            continue;
        }
        account(q[i], r);
        if (keepLast && i + 1 == q.size()) last = r;
        else pq().PQclear(r);
    }
    // The sync's own answer.
    for (PGresult* x; sent && (x = pq().PQgetResult(conn_));) {
        const bool sync = pq().PQresultStatus(x) == PGRES_PIPELINE_SYNC;
        pq().PQclear(x);
        if (sync) break;
    }
    pq().PQexitPipelineMode(conn_);
    // Here the connection broke without the server naming an error, so there is no result to
    // report and fail takes the connection's message.
    if (!sent && !error) {
        pq().PQclear(last);
        if (!raise) return nullptr;
        fail(nullptr);
    }
    if (error) {
        pq().PQclear(last);
        if (!raise) {
            pq().PQclear(error);
            return nullptr;
        }
        if (qEnvironmentVariableIsSet("QUTOVU_PG_TRACE")) qWarning("server refused: %s", q[errorAt].sql.constData());
        fail(error);
    }
    return last;
}

// In this state the server refuses further statements until a rollback, to a savepoint or of the
// whole transaction.
bool PgEngine::inTransactionError() const { return pq().PQtransactionStatus(conn_) == PQTRANS_INERROR; }

bool PgEngine::inTransaction() const
{
    // A queued BEGIN counts already, although the server's status still says idle. A failed
    // transaction counts too, as it still has to be rolled back.
    for (const Request& q : waiting_)
        if (q.begin) return true;
    const PGTransactionStatusType s = pq().PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Creates the types, functions and views that the translated texts use. The script runs in one
// transaction, so a failure undoes all of it and is passed on to the constructor.
void PgEngine::ensureServerObjects()
{
    const char* probe = "select qutovu_objects_version()";
    // The function is looked up in the catalog first, so a database without it is recognised by a
    // count and not by a failing call.
    PGresult* r = pq().PQexec(conn_, "select count(*) from pg_proc where proname = 'qutovu_objects_version'");
    bool have = pq().PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(pq().PQgetvalue(r, 0, 0)) == "1";
    pq().PQclear(r);
    if (have) {
        r = pq().PQexec(conn_, probe);
        have = pq().PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(pq().PQgetvalue(r, 0, 0)) == kObjectsVersion;
        pq().PQclear(r);
    }
    if (have) return;
    // Two connections may arrive here together: the second waits for the first.
    simple("begin");
    try {
        // The lock belongs to the transaction and is released by the commit or rollback, so no
        // unlock is needed.
        simple("select pg_advisory_xact_lock(74410001)");
        simple(kServerObjects);
        // The collation needs a server with ICU support. A refusal would spoil the whole
        // transaction, so it is tried under a savepoint: on failure only the collation is undone
        // and the commit keeps the other objects.
        quiet("savepoint gbk");
        PGresult* g = pq().PQexec(conn_, "create collation if not exists gbk (provider = icu, locale = 'zh-u-co-gb2312')");
        const bool ok = pq().PQresultStatus(g) == PGRES_COMMAND_OK;
        pq().PQclear(g);
        quiet(ok ? "release gbk" : "rollback to gbk");
        simple("commit");
    } catch (...) {
        quiet("rollback");
        throw;
    }
}

// Fills the caches of columns, keys, identities and money columns from the server's catalog.
// Tables are keyed by lower-case name. It has to be called again after a table definition changes,
// because the lookups below read the caches alone.
void PgEngine::reloadCatalog()
{
    columns_.clear();
    identity_.clear();
    key_.clear();
    money_.clear();
    moneyByOid_.clear();
    // Waiting statements may still change the tables, so they are sent before the catalog is read.
    flush();
    roundTrip();
    PGresult* r = pq().PQexec(conn_,
                         "select c.oid, lower(c.relname), qutovu_spelled(c.relname, a.attname), a.attnum, a.atttypid = coalesce(to_regtype('qmoney')::oid, 0),"
                         " a.attidentity <> '' or coalesce(pg_get_expr(d.adbin, d.adrelid), '') like 'nextval(%',"
                         " coalesce((select a.attnum = any(i.indkey::int2[]) from pg_index i"
                         "           where i.indrelid = c.oid and i.indisprimary), false)"
                         " from pg_attribute a join pg_class c on c.oid = a.attrelid"
                         " join pg_namespace n on n.oid = c.relnamespace"
                         " left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
                         " where c.relkind in ('r','v','p') and a.attnum > 0 and not a.attisdropped"
                         " and n.nspname not in ('pg_catalog','information_schema') and n.nspname not like 'pg_toast%'"
                         " order by c.oid, a.attnum");
    if (pq().PQresultStatus(r) != PGRES_TUPLES_OK) fail(r);
    for (int i = 0; i < pq().PQntuples(r); ++i) {
        const unsigned oid = QByteArray(pq().PQgetvalue(r, i, 0)).toUInt();
        const QString table = QString::fromUtf8(pq().PQgetvalue(r, i, 1));
        const QString col = QString::fromUtf8(pq().PQgetvalue(r, i, 2));
        const int attnum = QByteArray(pq().PQgetvalue(r, i, 3)).toInt();
        // The added rowid column is left out, so callers see the columns the table was defined
        // with.
        if (col != QLatin1String("rowid")) columns_[table] << col;
        if (pq().PQgetvalue(r, i, 4)[0] == 't') {
            money_.insert(table + QLatin1Char('.') + col.toLower(), true);
            // Table number and column number share one key: table 16400, column 3 gives 16400 *
            // 65536 + 3 = 1074790403. Column numbers are positive and fit the lower 16 bits.
            moneyByOid_.insert((quint64(oid) << 16) | quint64(attnum), true);
        }
        // Rows come in column order and the first identity is kept. For a table without an integer
        // key of its own that is the added rowid, so an insert can still report a row number.
        if (pq().PQgetvalue(r, i, 5)[0] == 't' && !identity_.contains(table)) identity_.insert(table, col);
        if (pq().PQgetvalue(r, i, 6)[0] == 't') key_[table] << col;
    }
    pq().PQclear(r);
}

// Server and map must forget together: a name left in prepared_ would be run although the server
// no longer knows it. quiet first sends what waits, which may still use the old statements.
// nextName_ goes on counting.
void PgEngine::forgetPrepared()
{
    quiet("DEALLOCATE ALL");
    prepared_.clear();
}

bool PgEngine::isMoneyColumn(const QString& table, const QString& column) const
{
    return money_.contains(table.toLower() + QLatin1Char('.') + column.toLower());
}

bool PgEngine::isMoneyColumn(unsigned tableOid, int attnum) const
{
    return moneyByOid_.contains((quint64(tableOid) << 16) | quint64(attnum));
}

QStringList PgEngine::columns(const QString& table) const { return columns_.value(table.toLower()); }
QStringList PgEngine::primaryKey(const QString& table) const { return key_.value(table.toLower()); }

// Stores the mixed-case spelling of names, which the server itself folds to lower case. For
// {"PartBasic", "P_ID"} the keys are "partbasic" and "partbasic.p_id"; qutovu_spelled looks them
// up in the same form.
void PgEngine::rememberSpelling(const QStringList& names)
{
    // The first name is the table's, the rest its columns'.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& n = names[i];
        const QString key = i == 0 ? n.toLower() : names[0].toLower() + QLatin1Char('.') + n.toLower();
        // A name already in lower case needs no entry, since qutovu_spelled falls back to the name
        // as the server has it. If the table holds a spelling from before, that one stays.
        if (n.isEmpty() || n == n.toLower() || spelled_.contains(key)) continue;
        const QByteArray k = key.toUtf8(), v = n.toUtf8();
        const char* values[2] = {k.constData(), v.constData()};
        flush();
        roundTrip();
        PGresult* r = pq().PQexecParams(conn_, "insert into qutovu_spelling(k, name) values($1, $2) on conflict (k) do nothing", 2,
                                   nullptr, values, nullptr, nullptr, 0);
        if (pq().PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
        pq().PQclear(r);
        spelled_.insert(key);
    }
}

// Creates the qvN domains a translated definition mentions, so it has to run before that
// definition. The domain gives comparison without regard to case; it does not limit the length.
void PgEngine::ensureDomains(const QByteArray& sql)
{
    static const QRegularExpression width(QStringLiteral("\\bqv(\\d+)\\b"));
    auto it = width.globalMatch(QString::fromUtf8(sql));
    while (it.hasNext()) {
        const int n = it.next().captured(1).toInt();
        if (domains_.contains(n)) continue;
        const QByteArray name = "qv" + QByteArray::number(n);
        // "create domain" has no "if not exists", so a block asks for the type first. domains_
        // spares the question for a width already seen by this engine.
        simple(("do $$ begin if to_regtype('" + name + "') is null then create domain " + name +
                " as citext; end if; end $$").constData());
        domains_.insert(n);
    }
}
QString PgEngine::identityColumn(const QString& table) const { return identity_.value(table.toLower()); }

// Runs one translated statement, preparing it on first use. The head lists count result columns
// from the left and the tail lists from the right. With unawaited the write is only queued and one
// changed row is reported; a refusal is then thrown by whichever later call flushes, so it suits
// only statements that change one row.
PgEngine::Outcome PgEngine::run(const QByteArray& sql, const std::vector<const Value*>& values,
                                const std::vector<int>& headMoney, const std::vector<int>& tailMoney,
                                const std::vector<QString>& headNames, const std::vector<QString>& tailNames, bool hideRowid,
                                bool returnsKey, bool unawaited)
{
    const int n = int(values.size());
    std::vector<unsigned> types(size_t(n), 0);
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<const char*> ptrs(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0), formats(size_t(n), 0);
    // The key is the text plus one letter per value, since a prepared statement fixes its
    // parameter types. An integer and a text give "i0". Text and null share '0', their type being
    // left to the server, so a column that is sometimes null needs no second statement.
    QByteArray key = sql;
    key += '\x01';
    for (int i = 0; i < n; ++i) {
        const Value* v = values[size_t(i)];
        char sig = '0';
        if (v && !v->isNull()) {
            switch (v->type()) {
            case Value::Type::Int:
                types[size_t(i)] = kInt8;
                texts[size_t(i)] = QByteArray::number(qlonglong(std::get<int64_t>(v->raw())));
                sig = 'i';
                break;
            case Value::Type::Money:
                types[size_t(i)] = kInt8;
                // Money travels as its raw scaled whole number, the form the qmoney columns store.
                texts[size_t(i)] = QByteArray::number(qlonglong(std::get<Money>(v->raw()).raw()));
                sig = 'i';
                break;
            case Value::Type::Real:
                types[size_t(i)] = kFloat8;
                // Seventeen significant digits bring a double back exactly.
                texts[size_t(i)] = QByteArray::number(std::get<double>(v->raw()), 'g', 17);
                sig = 'r';
                break;
            case Value::Type::Text: texts[size_t(i)] = std::get<QString>(v->raw()).toUtf8(); break;
            case Value::Type::Blob:
                types[size_t(i)] = kBytea;
                texts[size_t(i)] = std::get<QByteArray>(v->raw());
                // Blob bytes go in binary form and need no escaping; the other values are sent as
                // text.
                formats[size_t(i)] = 1;
                sig = 'b';
                break;
            case Value::Type::Null: break;
            }
            ptrs[size_t(i)] = texts[size_t(i)].constData();
            lengths[size_t(i)] = int(texts[size_t(i)].size());
        }
        key += sig;
    }
    QByteArray name = prepared_.value(key);
    if (name.isEmpty()) {
        name = "q" + QByteArray::number(++nextName_);
        // A failed preparation must not end the caller's transaction: it
        // is tried under a savepoint of its own. What waits goes first, in
        // the same round trip, and raises its own failure.
        bool guarded = pq().PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        for (const Request& w : waiting_) guarded = guarded || w.begin;
        if (guarded) later("SAVEPOINT qutovu_prepare");
        {
            Request pr;
            pr.sql = sql;
            pr.name = name;
            pr.prepare = true;
            pr.types = types;
            waiting_.push_back(std::move(pr));
        }
        PGresult* p = flush(true, true);
        // Null means prepared, or failed without a state from the server, as with a lost
        // connection; in the second case no rollback or retry is tried and the status test below
        // throws.
        const char* state = pq().PQresultStatus(p) == PGRES_COMMAND_OK ? nullptr : pq().PQresultErrorField(p, PG_DIAG_SQLSTATE);
        if (guarded && state) quiet("ROLLBACK TO SAVEPOINT qutovu_prepare");
        // The server reports this state when it finds conflicting types for an untyped parameter.
        // The retry needs a usable transaction, which the savepoint has restored if there was one.
        if (state && qstrcmp(state, "42P08") == 0 && (guarded || !inTransactionError())) {
            // A text used where two types meet (a text column and a name
            // column): it is taken as text.
            pq().PQclear(p);
            for (int i = 0; i < n; ++i)
                if (types[size_t(i)] == 0 && values[size_t(i)] && !values[size_t(i)]->isNull()) types[size_t(i)] = kText;
            roundTrip();
            p = pq().PQprepare(conn_, name.constData(), sql.constData(), n, reinterpret_cast<const Oid*>(types.data()));
            if (guarded && pq().PQresultStatus(p) != PGRES_COMMAND_OK) quiet("ROLLBACK TO SAVEPOINT qutovu_prepare");
        }
        // Released with the statement that follows.
        if (guarded) later("RELEASE SAVEPOINT qutovu_prepare");
        if (pq().PQresultStatus(p) != PGRES_COMMAND_OK) {
            if (qEnvironmentVariableIsSet("QUTOVU_PG_TRACE")) qWarning("server refused: %s", sql.constData());
            fail(p);
        }
        pq().PQclear(p);
        prepared_.insert(key, name);
    }
    Request q;
    q.sql = sql;
    q.name = name;
    q.values = std::move(texts);
    q.isNull.resize(size_t(n));
    // texts has been moved away, so only whether a pointer is null is read here. flush takes fresh
    // addresses from the request.
    for (int i = 0; i < n; ++i) q.isNull[size_t(i)] = ptrs[size_t(i)] == nullptr;
    q.formats = formats;
    q.write = true;
    q.returnsKey = returnsKey;
    waiting_.push_back(std::move(q));
    if (unawaited) {
        // A write of one row: its outcome is known unless it fails.
        if (waiting_.size() >= kMostWaiting) flush();
        Outcome out;
        out.affected = 1;
        return out;
    }
    PGresult* r = flush(true, true);
    const ExecStatusType st = pq().PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        if (qEnvironmentVariableIsSet("QUTOVU_PG_TRACE")) qWarning("server refused: %s", sql.constData());
        fail(r);
    }
    Outcome out;
    const int allCols = pq().PQnfields(r);
    std::vector<int> src;  // the columns shown, in order
    for (int c = 0; c < allCols; ++c) {
        // Only a column that comes from a table is hidden; a calculated column named rowid is
        // kept. src maps shown columns to the server's, and each access to a cell has to go
        // through it.
        if (hideRowid && pq().PQftable(r, c) != 0 && qstrcmp(pq().PQfname(r, c), "rowid") == 0) continue;
        src.push_back(c);
    }
    const int ncol = int(src.size());
    out.ncol = ncol;
    // Without columns there are no rows to build: the outcome carries the number of affected rows
    // alone.
    if (st == PGRES_COMMAND_OK || allCols == 0) {
        out.affected = QByteArray(pq().PQcmdTuples(r)).toInt();
        pq().PQclear(r);
        return out;
    }
    std::vector<Column> cols(static_cast<size_t>(ncol));
    std::vector<char> money(size_t(ncol), 0);
    std::vector<unsigned> ctypes(static_cast<size_t>(ncol));
    out.plain.assign(size_t(ncol), false);
    for (int c = 0; c < ncol; ++c) {
        cols[size_t(c)].name = QString::fromUtf8(pq().PQfname(r, src[size_t(c)]));
        if (size_t(c) < headNames.size() && !headNames[size_t(c)].isEmpty()) cols[size_t(c)].name = headNames[size_t(c)];
        // With 5 columns, column 4 has fromEnd 0 and takes tailNames[0]. Where the head list
        // reaches a column, the tail list is not asked, and an empty entry keeps the server's
        // name.
        const size_t fromEnd = size_t(ncol - 1 - c);
        if (fromEnd < tailNames.size() && size_t(c) >= headNames.size() && !tailNames[fromEnd].isEmpty())
            cols[size_t(c)].name = tailNames[fromEnd];
        const unsigned table = pq().PQftable(r, src[size_t(c)]);
        const int att = pq().PQftablecol(r, src[size_t(c)]);
        // The server names a table and column only for values taken straight from one; for a
        // calculated value both are 0.
        out.plain[size_t(c)] = table != 0 && att > 0;
        // The server reports a domain by its base type, so a qmoney column looks like any bigint
        // and must be recognised by table and column. Calculated amounts have no table and are
        // marked through the head and tail lists.
        bool m = out.plain[size_t(c)] && isMoneyColumn(table, att);
        for (int h : headMoney) m = m || h == c;
        for (int k : tailMoney) m = m || ncol - 1 - k == c;
        money[size_t(c)] = m;
        ctypes[size_t(c)] = pq().PQftype(r, src[size_t(c)]);
        if (m) cols[size_t(c)].declType = QStringLiteral("MONEY");
        else if (ctypes[size_t(c)] == kInt8 || ctypes[size_t(c)] == kInt4 || ctypes[size_t(c)] == kInt2) cols[size_t(c)].declType = QStringLiteral("INTEGER");
        else if (out.plain[size_t(c)] && (ctypes[size_t(c)] == kFloat8 || ctypes[size_t(c)] == kFloat4)) cols[size_t(c)].declType = QStringLiteral("REAL");
        else if (out.plain[size_t(c)] && ctypes[size_t(c)] == kBytea) cols[size_t(c)].declType = QStringLiteral("BLOB");
        else if (out.plain[size_t(c)]) cols[size_t(c)].declType = QStringLiteral("TEXT");
        // A calculated column carries no declared type, as on SQLite, unless it is money. This
        // also clears the INTEGER set above, which did not ask for a plain column.
        if (!out.plain[size_t(c)] && !m) cols[size_t(c)].declType.clear();
    }
    ResultSet rs(std::move(cols));
    const int rows = pq().PQntuples(r);
    rs.reserve(size_t(rows));
    TextCells cells(ncol);
    for (int i = 0; i < rows; ++i) {
        auto& row = rs.newRow();
        for (int c = 0; c < ncol; ++c) {
            const int at = src[size_t(c)];
            if (pq().PQgetisnull(r, i, at)) {
                row.emplace_back();
                continue;
            }
            const char* txt = pq().PQgetvalue(r, i, at);
            const int len = pq().PQgetlength(r, i, at);
            switch (ctypes[size_t(c)]) {
            case kInt8: case kInt4: case kInt2: case kOid: {
                const qlonglong v = QByteArray::fromRawData(txt, len).toLongLong();
                if (money[size_t(c)]) row.emplace_back(Money::fromRaw(v));
                else row.emplace_back(int64_t(v));
                break;
            }
            case kNumeric: case kFloat4: case kFloat8: {
                const QByteArray b = QByteArray::fromRawData(txt, len);
                bool ok = false;
                // Sums of bigint arrive as numeric. A whole one such as "12500" is read as an
                // integer without passing through a double, while "2.50" fails the conversion and
                // becomes 2.5. For money a fraction of a raw unit is rounded: "12345.67" gives
                // 12346.
                const qlonglong iv = ctypes[size_t(c)] == kNumeric ? b.toLongLong(&ok) : 0;
                if (money[size_t(c)]) row.emplace_back(Money::fromRaw(ok ? iv : int64_t(std::llround(b.toDouble()))));
                else if (ok) row.emplace_back(int64_t(iv));
                else row.emplace_back(b.toDouble());
                break;
            }
            // SQLite has no boolean type, so comparisons come back as 1 or 0.
            case kBool: row.emplace_back(int64_t(txt[0] == 't' ? 1 : 0)); break;
            case kBytea: {
                size_t blen = 0;
                // Results are asked for in text form, so the bytes arrive escaped. libpq allocates
                // the decoded copy, which has to be released with PQfreemem after it is copied
                // into the row.
                unsigned char* raw = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(txt), &blen);
                row.emplace_back(QByteArray(reinterpret_cast<const char*>(raw), qsizetype(blen)));
                pq().PQfreemem(raw);
                break;
            }
            default: row.emplace_back(cells.text(c, txt, len)); break;
            }
        }
    }
    out.affected = QByteArray(pq().PQcmdTuples(r)).toInt();
    out.hasRows = true;
    out.rows = std::move(rs);
    pq().PQclear(r);
    return out;
}
