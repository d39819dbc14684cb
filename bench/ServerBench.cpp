// The server engine on the generated shop history (1,000,000 movements), in
// one run: the 10-line serial sale through the posting service on
// PostgreSQL beside the same statements sent directly through libpq
// (prepared once, one transaction a sale) and beside the same posting on
// SQLite; and the stock list over all goods on both engines. Ratios:
// pg_vs_libpq and pg_vs_sqlite. And the sales per second of 1, 2, 4 and 8
// counters posting at once, on goods of their own or sharing one.
//
// The server is QUTOVU_BENCH_PG (or QUTOVU_TEST_PG), a libpq connection text
// without a database name; without one the bench starts a private server
// with scripts/pg-test-server.sh for the run and stops it at the end. The
// history is generated once, into SQLite, through the posting services
// (ShopHistory); the same rows are then copied into a template database of
// the server in bulk (COPY, the tables' triggers off while copying, since
// the running totals are copied with them), and the bench works on a
// database made from that template.

#include "ShopHistory.h"
#include "db/PgEngine.h"
#include "db/ProcedureCalls.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "ProcTables.h"
#include "db/PostingContract.h"
#include "sales/SalePosting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QMutex>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Generated purchases and sales are posted in this warehouse, and Shelf looks for its stock here.
// A different name would need serials in stock under it, or Shelf would find no handsets to draw
// from.
const QString kWare = QStringLiteral("仓库1");
const QString kWhen = QStringLiteral("2030-01-01 10:00:00");

// The server of the run.
struct Server {
    // Text in key=value form, since dbPath and libpqText append " dbname=..." to it. An empty
    // value means that server() has not settled on a server yet.
    QString conninfo;  // without a database name
    // Set just when this run starts a server of its own. The destructor stops a server and deletes
    // a directory by this field alone, so a server named by the environment is left running.
    QString privateDir;
    ~Server()
    {
        if (!privateDir.isEmpty())
        {
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(QUTOVU_PG_SCRIPT), QStringLiteral("stop"), privateDir});
            QDir(privateDir).removeRecursively();
        }
    }
};

// Settles the server on the first call and hands back the same object afterwards. QUTOVU_BENCH_PG
// wins over QUTOVU_TEST_PG, and a private server is started when both are unset or empty.
Server& server()
{
    static Server s;
    if (!s.conninfo.isEmpty()) return s;
    for (const char* var : {"QUTOVU_BENCH_PG", "QUTOVU_TEST_PG"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty()) {
            s.conninfo = QString::fromUtf8(v).trimmed();
            return s;
        }
    }
    // The process id keeps two runs at the same time out of each other's directory. The field is
    // filled before the script runs, so the destructor also cleans up after a start that failed
    // halfway.
    s.privateDir = QStringLiteral("/tmp/qutovu-bench-pg-%1").arg(QCoreApplication::applicationPid());
    // QProcess::execute waits for the script to end and returns its exit code, so the conninfo
    // file is not read before the start script has finished.
    if (QProcess::execute(QStringLiteral("bash"), {QStringLiteral(QUTOVU_PG_SCRIPT), QStringLiteral("start"), s.privateDir}) != 0)
        throw std::runtime_error("the PostgreSQL server for the bench did not start");
    QFile f(s.privateDir + QStringLiteral("/conninfo"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no conninfo of the bench server");
    s.conninfo = QString::fromUtf8(f.readAll()).trimmed();
    return s;
}

// The path form DbConnection takes for a PostgreSQL database: the dialect's prefix, then the libpq
// text. With "host=/tmp/x" and the name "postgres" the part after the prefix is "host=/tmp/x
// dbname=postgres".
QString dbPath(const QString& name) { return QLatin1String(PgDialect::kPrefix) + server().conninfo + QStringLiteral(" dbname=") + name; }
QByteArray libpqText(const QString& name) { return (server().conninfo + QStringLiteral(" dbname=") + name).toUtf8(); }

// Opens a plain libpq session beside DbConnection, for COPY and for the baseline. The caller owns
// the handle and has to end it with PQfinish.
PGconn* connect(const QString& name)
{
    PGconn* c = PQconnectdb(libpqText(name).constData());
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
    return c;
}

// Runs one statement for its effect and drops any rows, which is why a select such as setval
// passes too. The message is copied before PQclear, because it belongs to the result that PQclear
// frees.
void pgExec(PGconn* c, const QByteArray& sql)
{
    PGresult* r = PQexec(c, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(sql.toStdString() + ": " + err);
}

// One value of COPY's text form.
void copyValue(QByteArray& out, sqlite3_stmt* st, int col)
{
    // The type is asked before the text, since sqlite3_column_text may convert the value and the
    // type is undefined after that. NULL goes out as \N, which keeps it apart from an empty
    // string.
    if (sqlite3_column_type(st, col) == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    for (const char* p = t; *p; ++p) {
        // Tab and newline separate columns and rows in COPY's text, and the backslash starts an
        // escape, so inside a value they must be escaped. The value a<tab>b leaves here as a\tb
        // and stays one column.
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += *p;
        }
    }
}

// The SQLite history's rows copied into the server database `name`, whose
// tables the schema code made.
void copyHistory(DbConnection& source, const QString& name)
{
    PGconn* c = connect(name);
    // In this role ordinary triggers do not fire, so the copied running totals are not added to a
    // second time. The setting holds for this session alone and needs a role that is allowed to
    // change it.
    pgExec(c, "set session_replication_role = replica");
    PGresult* cols = PQexec(c, "select c.table_name, c.column_name, c.is_identity from information_schema.columns c"
                               " join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name"
                               " where c.table_schema = 'public' and t.table_type = 'BASE TABLE'"
                               " order by c.table_name, c.ordinal_position");
    // Table name to its columns in table order, each with a flag for identity columns. is_identity
    // reads YES or NO, so the first letter decides.
    std::map<std::string, std::vector<std::pair<std::string, bool>>> tables;
    for (int r = 0; r < PQntuples(cols); ++r)
        tables[PQgetvalue(cols, r, 0)].emplace_back(PQgetvalue(cols, r, 1), PQgetvalue(cols, r, 2)[0] == 'Y');
    PQclear(cols);
    sqlite3* lite = source.handle();
    for (const auto& [table, columns] : tables) {
        // The table's columns on SQLite, by their names without case.
        QSet<QString> liteCols;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(lite, ("pragma table_info(" + table + ")").c_str(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW)
            liteCols.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))).toLower());
        sqlite3_finalize(info);
        // A table known to the server alone keeps whatever rows the schema code gave it, because
        // the truncate comes later.
        if (liteCols.isEmpty()) continue;
        // Columns missing on SQLite are left out and take their server default. rowid is let
        // through although table_info does not list SQLite's implicit one; it can still be
        // selected by that name, which carries the row numbers over.
        QStringList names;
        for (const auto& [col, identity] : columns)
            if (liteCols.contains(QString::fromStdString(col)) || col == "rowid") names << QString::fromStdString(col);
        // One list serves both the select and the copy, so the values arrive in the order in which
        // COPY expects its columns.
        const QByteArray list = names.join(QLatin1Char(',')).toUtf8();
        // Rows already put in by the schema code would otherwise stand beside the copied ones or
        // clash with their keys.
        pgExec(c, "truncate " + QByteArray::fromStdString(table));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(lite, ("select " + list + " from " + QByteArray::fromStdString(table)).constData(), -1, &st, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(lite));
        {
            const QByteArray copy = "copy " + QByteArray::fromStdString(table) + "(" + list + ") from stdin";
            PGresult* r = PQexec(c, copy.constData());
            // PGRES_COPY_IN means the server now waits for data. From here until PQputCopyEnd the
            // connection takes no other command.
            const bool ready = PQresultStatus(r) == PGRES_COPY_IN;
            const std::string err = PQresultErrorMessage(r);
            PQclear(r);
            if (!ready) throw std::runtime_error(copy.toStdString() + ": " + err);
        }
        QByteArray buf;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < names.size(); ++i) {
                if (i) buf += '\t';
                copyValue(buf, st, i);
            }
            buf += '\n';
            // Full rows are gathered and sent about every 1 MiB (1 << 20 bytes), so a large table
            // is neither held in memory whole nor sent in one call per row. The rest goes out
            // after the loop.
            if (buf.size() > (1 << 20)) {
                PQputCopyData(c, buf.constData(), int(buf.size()));
                buf.clear();
            }
        }
        sqlite3_finalize(st);
        if (!buf.isEmpty()) PQputCopyData(c, buf.constData(), int(buf.size()));
        // A null message ends the data as a success; a text here would make the server fail the
        // COPY. Whether the rows were accepted is known from PQgetResult, and results have to be
        // read until null before the next command.
        PQputCopyEnd(c, nullptr);
        PGresult* r = PQgetResult(c);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string err = PQresultErrorMessage(r);
        PQclear(r);
        while ((r = PQgetResult(c))) PQclear(r);
        if (!ok) throw std::runtime_error(table + ": " + err);
        // COPY writes the keys itself and does not advance the sequence. With a highest key of 41
        // the sequence is set to 42 with is_called false, so the next insert gets 42; an empty
        // table gives 0 + 1 and starts at 1.
        for (const auto& [col, identity] : columns)
            if (identity)
                pgExec(c, QByteArray::fromStdString("select setval(pg_get_serial_sequence('" + table + "','" + col + "'), coalesce(max(" +
                                                     col + "),0) + 1, false) from " + table));
    }
    // Gives the planner statistics for the freshly loaded rows. They are stored in the database
    // itself, so the working database made from this template has them too.
    pgExec(c, "analyze");
    PQfinish(c);
}

// The server's copy of the history this run works on.
struct PgHistory {
    QString name;
    // The connection of the posting service and the stock list, while raw is the baseline's. Both
    // point at the same database, so both sales work on the same tables.
    std::unique_ptr<DbConnection> db;
    PGconn* raw = nullptr;
    // Both connections are closed first, then the databases are dropped from the postgres
    // database, as a database cannot be dropped from a session inside it.
    ~PgHistory()
    {
        if (raw) PQfinish(raw);
        db.reset();
        if (qEnvironmentVariableIsSet("QUTOVU_BENCH_KEEP")) return;  // to look into afterwards
        // An exception leaving a destructor would end the program, so a failed drop is swallowed
        // and the databases stay on the server.
        try {
            DbConnection admin(dbPath(QStringLiteral("postgres")));
            admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(name));
            admin.execute(QStringLiteral("drop database if exists %1_tpl with (force)").arg(name));
        } catch (const std::exception&) {
        }
    }
};

// Builds the working database on the first call and returns the same one afterwards: a template
// with schema and rows, then a copy of it. A set h.db marks the work as done.
PgHistory& pgHistory()
{
    static PgHistory h;
    if (h.db) return h;
    // QUTOVU_BENCH_PG_DB: a history database of the server made by an earlier
    // run (kept with QUTOVU_BENCH_KEEP), used as it is.
    const QString existing = qEnvironmentVariable("QUTOVU_BENCH_PG_DB");
    if (!existing.isEmpty()) {
        h.name = existing;
        h.db = std::make_unique<DbConnection>(dbPath(h.name));
        h.raw = connect(h.name);
        return h;
    }
    h.name = QStringLiteral("qutovu_bench_%1").arg(QCoreApplication::applicationPid());
    const QString tpl = h.name + QStringLiteral("_tpl");
    // Called before the timer starts, so generating the history is not part of the reported copy
    // time. The benchmarks ask for the working copy under the same name.
    DbConnection& lite = ShopHistory::workingCopy(QStringLiteral("server"));
    QElapsedTimer t;
    t.start();
    {
        // Creating and dropping databases goes through a short connection to postgres. The block
        // closes it before the template is filled.
        DbConnection admin(dbPath(QStringLiteral("postgres")));
        admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(tpl));
        admin.execute(QStringLiteral("create database %1").arg(tpl));
    }
    {
        // Tables and schema come from the same code the program uses, so copyHistory has just rows
        // to bring. The block matters: PostgreSQL refuses to copy a template while another session
        // is connected to it.
        DbConnection pg(dbPath(tpl));
        ProcTables::create(pg);
        Schema::upgrade(pg);
    }
    copyHistory(lite, tpl);
    const double copyS = double(t.elapsed()) / 1000;
    t.restart();
    {
        DbConnection admin(dbPath(QStringLiteral("postgres")));
        // Copies the template inside the server, with rows, indexes and statistics, without
        // sending the rows again. The template itself stays untouched by the sales.
        admin.execute(QStringLiteral("create database %1 template %2").arg(h.name, tpl));
    }
    const double templateS = double(t.elapsed()) / 1000;
    h.db = std::make_unique<DbConnection>(dbPath(h.name));
    h.raw = connect(h.name);
    const int64_t movements = h.db->scalar(QStringLiteral("select count(*) from StockChange")).toInt();
    fprintf(stderr, "server history: %lld movements copied in %.1f s, working database from the template in %.1f s\n",
            static_cast<long long>(movements), copyS, templateS);
    return h;
}

// The baseline on libpq: the statements of the SQLite baseline
// (PostingBaseline::serialSale), prepared once, in one transaction, the
// stock row and the serial's batch taken with "for update".
struct Prepared {
    PGconn* c;
    // SQL text to the name of its prepared statement: b0, b1 and so on, by the size of the map. A
    // new Prepared starts at b0 again, so one connection can serve just one of them.
    std::map<std::string, std::string> names;
    int64_t trips = 0;  // requests that waited for the server's answer
    // Prepares the text if it is new, then executes it with text parameters whose types the server
    // works out. A first use costs two trips, later ones one. The caller must PQclear the result;
    // a failure throws.
    PGresult* run(const std::string& sql, const std::vector<QByteArray>& values)
    {
        auto it = names.find(sql);
        if (it == names.end()) {
            const std::string n = "b" + std::to_string(names.size());
            PGresult* r = PQprepare(c, n.c_str(), sql.c_str(), 0, nullptr);
            ++trips;
            if (PQresultStatus(r) != PGRES_COMMAND_OK) throw std::runtime_error(sql + ": " + PQresultErrorMessage(r));
            PQclear(r);
            it = names.emplace(sql, n).first;
        }
        // The pointers lead into the caller's byte arrays, which outlive the call. constData is
        // not null even for an empty array, so an empty value is sent as '' and not as SQL NULL.
        std::vector<const char*> v;
        for (const QByteArray& b : values) v.push_back(b.constData());
        PGresult* r = PQexecPrepared(c, it->second.c_str(), int(v.size()), v.data(), nullptr, nullptr, 0);
        ++trips;
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string err = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(sql + ": " + err);
        }
        return r;
    }
    void exec(const std::string& sql, const std::vector<QByteArray>& values) { PQclear(run(sql, values)); }
};

QByteArray u(const QString& s) { return s.toUtf8(); }
// Amounts travel as the raw integer of Money, not as decimals; Money::fromRaw reads them back
// below. Mixing the two forms would put a figure of another scale into the tables.
QByteArray m(Money v) { return QByteArray::number(static_cast<long long>(v.raw())); }

// Posts one sale in one transaction. Ten lines with money paid and money owed take 67 trips once
// prepared: begin, six for each line, five for the document and commit. The first sale adds 13 for
// preparing.
void libpqSerialSale(Prepared& p, const ShopHistory::Document& doc)
{
    // "for update" locks the batch row until commit, so two sales cannot take the same serial. The
    // in-stock condition comes from StockBatches, and the lowest Auto_ID wins.
    static const std::string batchSql = "select Auto_ID, Cb from StockChange where ch = $1 and P_ID = $2 and W_Name = $3 and "
                                        + StockBatches::inStockSql().toStdString() + " order by Auto_ID limit 1 for update";
    p.exec("begin", {});
    try {
        Money due, cost;
        for (const ShopHistory::Line& l : doc.lines) {
            due += l.price * l.dzl;
            // Locks the stock row, so the quantity read here still holds when it is lowered below.
            // A missing row counts as zero.
            PGresult* s = p.run("select Part_SL, Part_CB from Stock where P_ID = $1 and W_Name = $2 for update", {u(l.goods), u(doc.warehouse)});
            const Money sl = PQntuples(s) ? Money::fromRaw(std::atoll(PQgetvalue(s, 0, 0))) : Money();
            PQclear(s);
            PGresult* b = p.run(batchSql, {u(l.serial), u(l.goods), u(doc.warehouse)});
            // The query has limit 1, so anything but one row means that the serial is not there.
            // The throw leads to the rollback, which also undoes the lines already written.
            if (PQntuples(b) != 1) throw std::runtime_error("serial not in stock");
            const QByteArray autoId = PQgetvalue(b, 0, 0);
            const Money cb = Money::fromRaw(std::atoll(PQgetvalue(b, 0, 1)));
            PQclear(b);
            cost += cb;
            // The batch holds a single piece with a serial, so selling it leaves nothing and the
            // rest is set to 0 instead of being reduced.
            p.exec("update StockChange set T_SL = 0 where Auto_ID = $1", {autoId});
            // The thirteenth value is the stock after this line. With 12 in stock it is 11; the
            // update below then lowers the stock row, so a second line of the same goods reads 11
            // and writes 10.
            p.exec("insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, Settlement, DW_ID,"
                   " KC_sl, T_SL, Unit_SL, dzl, ch, ys, pz) values($1, 4, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14,"
                   " $15, $16, $17, '', '')",
                   {u(doc.id), u(QStringLiteral("商品销售")), u(l.goods), m(l.price), m(Money(1)), m(cb), u(doc.dateTime),
                    u(doc.operatorName), u(doc.warehouse), u(doc.partnerName), u(doc.settlement), u(doc.partnerId),
                    m(sl - Money(1)), m(Money(1)), m(Money(1)), m(l.dzl), u(l.serial)});
            p.exec("update Stock set Part_SL = Part_SL - $1 where P_ID = $2 and W_Name = $3", {m(Money(1)), u(l.goods), u(doc.warehouse)});
            // Keeps one row for each customer and goods: a repeat sale overwrites the last price
            // instead of adding a row.
            p.exec("insert into khxsje(C_id, P_id, je, dzl) values($1, $2, $3, $4)"
                   " on conflict(C_id, P_id) do update set je = excluded.je, dzl = excluded.dzl",
                   {u(doc.partnerId), u(l.goods), m(l.price), m(l.dzl)});
        }
        // Written after the lines, because due and cost are summed in the loop. $7, $8 and the
        // like are used more than once, so eleven values fill fifteen columns.
        p.exec("insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, dj_zt, Settlement, SS, YH, FK_xj,"
               " U_Name, XS_CB) values($1, $2, $3, $4, $5, $6, $7, $8, 1, $9, $7, $8, $7, $10, $11)",
               {u(doc.id), u(doc.dateTime), u(doc.partnerId), u(doc.partnerName), u(doc.warehouse), m(due), m(doc.paid),
                m(doc.discount), u(doc.settlement), u(doc.operatorName), m(cost)});
        // What is neither paid nor discounted is added to the customer's balance; at zero the
        // update is left out. For 19990 due, 19891 paid and no discount it is 99.
        const Money owed = due - doc.paid - doc.discount;
        if (!owed.isZero())
            p.exec("update CustomerBasic set C_Money = coalesce(C_Money, 0) + $1 where C_id = $2", {m(owed), u(doc.partnerId)});
        if (!doc.paid.isZero())
            p.exec("insert into KhFk(Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, C_id, C_Name, Yh_je)"
                   " values($1, $2, $3, $4, $1, 1, $5, $6, $7)",
                   {u(doc.id), u(doc.dateTime), m(doc.paid), u(doc.settlement), u(doc.partnerId), u(doc.partnerName), m(doc.discount)});
        p.exec("insert into UseLog(Date_Time, U_Name, Content) values($1, $2, $3)",
               {u(doc.dateTime), u(doc.operatorName), u(QStringLiteral("操作员:%1;商品销售;单据号:%2").arg(doc.operatorName, doc.id))});
        p.exec("delete from T_Table where id = $1", {u(doc.id)});
        p.exec("commit", {});
    } catch (...) {
        // The transaction must end before the connection is used again, since PostgreSQL refuses
        // further statements in a failed one. This call goes past the trip counter.
        pgExec(p.c, "rollback");
        throw;
    }
}

// The serial handsets in stock in 仓库1 of one database, drawn at random.
struct Shelf {
    std::vector<std::pair<QString, QString>> serials;
    std::vector<QString> handsets;
    // A fixed seed makes the draws the same from run to run on the same stock.
    std::mt19937 rng{11};
    int sheet = 0, serial = 0;

    // Reads the stock once. After that the list is kept by sale() alone, so other code selling
    // serials from this warehouse would leave it stale. At least one serial has to be in stock, or
    // handsets stays empty.
    explicit Shelf(DbConnection& db)
    {
        const ResultSet rs = db.select(QStringLiteral("select P_ID, ch from StockChange where W_Name = :v0 and ") + StockBatches::inStockSql()
                                           + QStringLiteral(" and ch <> '' order by Auto_ID"),
                                       {kWare});
        QSet<QString> goods;
        for (int r = 0; r < rs.rowCount(); ++r) {
            serials.emplace_back(rs.at(r, 0).toString(), rs.at(r, 1).toString());
            goods.insert(rs.at(r, 0).toString());
        }
        handsets.assign(goods.begin(), goods.end());
        // QSet gives its entries in no fixed order, which would undo the fixed seed when a goods
        // is picked by index.
        std::sort(handsets.begin(), handsets.end());
    }
    ShopHistory::Document document(const QString& prefix)
    {
        ShopHistory::Document d;
        // One counter serves all prefixes, so numbers do not repeat within a shelf: a sale
        // PG000001 may be followed by LP000002.
        d.id = QStringLiteral("%1%2").arg(prefix).arg(++sheet, 6, 10, QLatin1Char('0'));
        d.dateTime = kWhen;
        d.warehouse = kWare;
        return d;
    }
    // Ten serials; buys more in (untimed) when the shelf runs low.
    ShopHistory::Document sale(DbConnection& db, const QString& prefix)
    {
        // Ten serials are bought at a time until 40 or more are there: with 35 left, one purchase
        // brings 45 and the sale takes it back to 35. The purchase is really posted, so the new
        // serials exist in the database.
        while (serials.size() < 40) {
            ShopHistory::Document p = document(QStringLiteral("RKSHELF"));
            p.partnerId = QStringLiteral("00001");
            p.partnerName = QStringLiteral("供货商1");
            for (int i = 0; i < 10; ++i) {
                const QString goods = handsets[rng() % handsets.size()];
                // The shelf's own serials are 98 and a 13-digit count, the first being
                // 980000000000001, so each one bought here differs from the others bought here.
                p.lines.push_back({goods, Money(1), Money(1200), Money(1), QStringLiteral("98%1").arg(++serial, 13, 10, QLatin1Char('0'))});
            }
            ShopHistory::postPurchase(db, p);
            for (const auto& l : p.lines) serials.emplace_back(l.goods, l.serial);
        }
        ShopHistory::Document d = document(prefix);
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("客户1");
        for (int i = 0; i < 10; ++i) {
            const size_t k = rng() % serials.size();
            d.lines.push_back({serials[k].first, Money(1), Money(1999), Money(1), serials[k].second});
            // The drawn entry is overwritten by the last one and the list shortened, so a serial
            // is sold once and removal costs the same at any size. The line has to be built before
            // this.
            serials[k] = serials.back();
            serials.pop_back();
        }
        // Ten lines at 1999 make 19990, and 19891 is paid. The gap of 99 makes the sale touch both
        // the payment and the customer's balance.
        d.paid = Money(1999 * 10 - 99);
        return d;
    }
};

// Works on its own copy, so the caller's order is kept. With an even count it takes the upper
// middle: of 100 values, the 51st smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The history on the server, or the benchmark is skipped with the reason.
PgHistory* history(benchmark::State& state)
{
    // The first failure is remembered, so later benchmarks are skipped at once with the same
    // reason instead of trying the server again. The caller has to return on null.
    static std::string failed;
    if (failed.empty()) {
        try {
            return &pgHistory();
        } catch (const std::exception& e) {
            failed = e.what();
        }
    }
    state.SkipWithError(failed.c_str());
    return nullptr;
}

// Posts three equal-sized sales in each round, one by each way, and reports medians. The
// framework's own time also covers warm-up and restocking, so the counters are the figures to
// read.
void BM_ServerSerialSale10Lines(benchmark::State& state)
{
    PgHistory* hp = history(state);
    if (!hp) return;
    PgHistory& h = *hp;
    DbConnection& lite = ShopHistory::workingCopy(QStringLiteral("server"));
    // Static, so the numbering and the stock lists carry on if the function is entered again. The
    // service and the libpq sale draw from one shelf because they share a database; a serial
    // handed to one is gone for the other.
    static Shelf pgShelf(*h.db), liteShelf(lite);
    Prepared base{h.raw, {}};
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> ours, libpq, sqlite;
    int64_t ourTrips = 0, baseTrips = 0;
    try {
    for (auto _ : state) {
        // The first ten rounds are warm-up, in which statements get prepared and caches fill;
        // their figures are dropped below and a hundred remain.
        for (int i = 0; i < 10 + 100; ++i) {
            const ShopHistory::Document a = pgShelf.sale(*h.db, QStringLiteral("PG"));
            const ShopHistory::Document b = pgShelf.sale(*h.db, QStringLiteral("LP"));
            const ShopHistory::Document c = liteShelf.sale(lite, QStringLiteral("SL"));
            double tA = 0, tB = 0, tC = 0;
            int64_t nA = 0, nB = 0;
            // The three in turns, so that none always goes first.
            for (int k = 0; k < 3; ++k) {
                // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so over
                // three rounds each way has had each place.
                const int which = (i + k) % 3;
                // Both counters keep growing, so the value before the sale is subtracted
                // afterwards. They are read outside the measured span.
                const int64_t ours0 = PgEngine::roundTrips(), base0 = base.trips;
                const auto t0 = Clock::now();
                if (which == 0) ShopHistory::postSale(*h.db, a);
                else if (which == 1) libpqSerialSale(base, b);
                else ShopHistory::postSale(lite, c);
                (which == 0 ? tA : which == 1 ? tB : tC) = ms(Clock::now() - t0);
                if (which == 0) nA = PgEngine::roundTrips() - ours0;
                if (which == 1) nB = base.trips - base0;
            }
            if (i < 10) continue;
            ourTrips += nA;
            baseTrips += nB;
            ours.push_back(tA);
            libpq.push_back(tB);
            sqlite.push_back(tC);
        }
    }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const double a = median(ours), b = median(libpq), c = median(sqlite);
    state.counters["pg_ms"] = a;
    state.counters["libpq_ms"] = b;
    state.counters["sqlite_ms"] = c;
    state.counters["pg_vs_libpq"] = b > 0 ? a / b : 0;
    // Round trips a sale, after the first ten (statements prepared).
    state.counters["pg_trips"] = ours.empty() ? 0 : double(ourTrips) / double(ours.size());
    // Should come to 67 for these sales as long as no discount is set, which makes it a check on
    // the statement list of libpqSerialSale.
    state.counters["libpq_trips"] = ours.empty() ? 0 : double(baseTrips) / double(ours.size());
    state.counters["pg_vs_sqlite"] = c > 0 ? a / c : 0;
}
BENCHMARK(BM_ServerSerialSale10Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

// The stock list over all goods (p_S_Stock1), on both engines.
void BM_ServerStockQuery(benchmark::State& state)
{
    PgHistory* hp = history(state);
    if (!hp) return;
    PgHistory& h = *hp;
    DbConnection& lite = ShopHistory::workingCopy(QStringLiteral("server"));
    const QString sql = QStringLiteral("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID");
    // Zero and null texts for every argument, so the list is not narrowed to a warehouse or goods.
    const Params args{0, QString(), QString(), QString(), QString()};
    std::vector<double> pg, sq;
    int rowsPg = 0, rowsLite = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2 + 10; ++i) {
            QElapsedTimer t;
            t.start();
            rowsPg = h.db->select(sql, args).rowCount();
            const double a = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            rowsLite = lite.select(sql, args).rowCount();
            const double b = double(t.nsecsElapsed()) / 1e6;
            // Two warm-up rounds are dropped. Of the ten kept, the median is the sixth smallest.
            if (i < 2) continue;
            pg.push_back(a);
            sq.push_back(b);
        }
    }
    state.counters["rows_pg"] = rowsPg;
    state.counters["rows_sqlite"] = rowsLite;
    state.counters["pg_ms"] = median(pg);
    state.counters["sqlite_ms"] = median(sq);
    state.counters["pg_vs_sqlite"] = median(sq) > 0 ? median(pg) / median(sq) : 0;
}
BENCHMARK(BM_ServerStockQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counters posting at once on the server: `counters` threads, each on its
// own connection, post 2-line sales (one piece of each goods, no serial)
// through the sale posting service for a while; arg 1 = 0: every counter
// sells goods of its own, 1: the second line of every sale is one goods
// all counters share. Sales per second over all counters, and the postings
// that failed (none should).
void BM_ServerCounters(benchmark::State& state)
{
    PgHistory* hp = history(state);
    if (!hp) return;
    PgHistory& h = *hp;
    const int counters = int(state.range(0));
    const bool shared = state.range(1) != 0;
    constexpr int kSales = 25;
    // Becomes part of each document number, so the argument sets, which all work on one database,
    // do not post the same number twice.
    static int run = 0;
    ++run;
    // Goods without serials (every fifth goods is a handset), bought in
    // plenty first (untimed).
    const auto accessory = [](int i) { return QStringLiteral("P%1").arg(5 * i + 1, 6, 10, QLatin1Char('0')); };
    ShopHistory::Document in;
    in.id = QStringLiteral("RKCNT%1").arg(run);
    in.dateTime = kWhen;
    in.warehouse = kWare;
    in.partnerId = QStringLiteral("00001");
    in.partnerName = QStringLiteral("供货商1");
    // Goods 0 is the shared one, and counter c owns 1 + 2c and 2 + 2c, so eight counters need 17
    // goods. At most 200 pieces of one goods are sold in a set, far below the 10000 bought.
    for (int i = 0; i <= 2 * counters; ++i) in.lines.push_back({accessory(i), Money(10000), Money(10), Money(1), QString()});
    ShopHistory::postPurchase(*h.db, in);
    const QString path = h.db->path();
    std::atomic<int> failed{0};
    QString firstFailure;
    QMutex failureMutex;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<DbConnection>> conns;
        // Opened before the threads start, so that connecting is not measured. The vector outlives
        // the threads, which hold references into it.
        for (int c = 0; c < counters; ++c) conns.push_back(std::make_unique<DbConnection>(path));
        // One place for each counter and one for the main thread, so that nobody posts until all
        // are ready and the clock has started.
        std::barrier start(counters + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < counters; ++c)
            threads.emplace_back([&, c] {
                DbConnection& db = *conns[size_t(c)];
                // With shared set, all counters take goods 0 as the second line and so meet on its
                // stock row; otherwise no two counters have a goods in common.
                const QString own = accessory(1 + 2 * c), second = shared ? accessory(0) : accessory(2 + 2 * c);
                start.arrive_and_wait();
                for (int k = 0; k < kSales; ++k) {
                    Sales::SaleSheet sheet;
                    sheet.id = QStringLiteral("CKCNT%1-%2-%3").arg(run).arg(c).arg(k);
                    sheet.date = QDate(2030, 1, 1);
                    sheet.time = QStringLiteral("10:00:00");
                    sheet.customerId = QStringLiteral("00001");
                    sheet.customerName = QStringLiteral("客户1");
                    sheet.warehouse = kWare;
                    sheet.settlement = QStringLiteral("现金");
                    sheet.operatorName = QStringLiteral("admin");
                    // Two lines of one piece at 20 each, paid in full, so nothing is left owing.
                    sheet.due = sheet.received = Money(40);
                    Posting::PostResult r;
                    try {
                        // The lines are entered under the sheet's number first, since postSale is
                        // given the sheet without them.
                        for (const QString& g : {own, second})
                            db.run(ProcedureCalls::insertTable(), {sheet.id, g, Money(1), Money(20), sheet.operatorName, QString(),
                                                                   QString(), QString(), QString(), Money(1), QString(), QString(),
                                                                   QString(), 0});
                        r = Sales::postSale(db, sheet, {}, {});
                    } catch (const std::exception& e) {
                        r.error = QString::fromUtf8(e.what());
                    }
                    if (!r.posted) {
                        ++failed;
                        // The count is atomic, but the text is not and needs the lock. The first
                        // reason is kept, as later ones may just follow from it.
                        QMutexLocker lock(&failureMutex);
                        if (firstFailure.isEmpty()) firstFailure = r.refusal + r.error;
                    }
                }
            });
        const auto t0 = std::chrono::steady_clock::now();
        start.arrive_and_wait();
        for (std::thread& t : threads) t.join();
        // Measured up to the last join, so the slowest counter sets the time. Eight counters post
        // 200 sales; in half a second that would be 400 a second.
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["sales_per_s"] = seconds > 0 ? counters * kSales / seconds : 0;
    state.counters["failed"] = failed.load();
    // Read without the lock, as all threads have been joined. A single failed sale marks the whole
    // argument set as an error.
    if (failed > 0) state.SkipWithError(firstFailure.toUtf8().constData());
}
// Eight sets: each number of counters with own and with shared goods. Real time is used because
// the work is done in other threads, which the main thread's processor time would not show.
BENCHMARK(BM_ServerCounters)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
