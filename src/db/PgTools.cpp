/*
 * Turns a server connection path into command lines for pg_dump and pg_restore and runs them as
 * child processes. The call builders that need a connection first take the path apart with libpq's
 * own parser, so that the password goes into the child's environment and the other settings are
 * quoted anew into one conninfo argument. run() starts such a call, waits for it, and turns a
 * failed start, a timeout or a bad exit into DbError. dump, restore and the listing functions only
 * pair a builder with run(), and no state is kept between calls.
 */
#include "PgTools.h"

#include "DbConnection.h"
#include "PgEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "PqLibrary.h"

namespace PgTools {

namespace {

// Backslashes are doubled before the quotes are escaped; the other way round, the backslash just
// put before a quote would be doubled too. Example: a'b\c becomes 'a\'b\\c'.
QString quotedValue(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The connection text without its password (and without its dbname when
// `database` is given: that is told apart), and the password.
void splitConnection(const QString& connPath, QString& conninfo, QString& password, QString* database = nullptr)
{
    QString text = connPath;
    if (text.startsWith(QLatin1String(PgDialect::kPrefix))) text = text.mid(int(qstrlen(PgDialect::kPrefix)));
    char* err = nullptr;
    const QByteArray raw = text.toUtf8();
    PQconninfoOption* opts = pq().PQconninfoParse(raw.constData(), &err);
    // libpq allocates the message, so its text is copied before PQfreemem releases it.
    if (!opts) {
        const QString msg = QString::fromUtf8(err ? err : "");
        pq().PQfreemem(err);
        throw DbError(QStringLiteral("服务器连接设置有误：") + msg);
    }
    QStringList parts;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        // An option the text does not name has a null value. Leaving it out lets the child process
        // apply its own default.
        if (!o->val) continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString val = QString::fromUtf8(o->val);
        // password and *database are written only when the text names them; otherwise the caller's
        // strings stay as they were.
        if (key == QLatin1String("password")) password = val;
        else if (database && key == QLatin1String("dbname")) *database = val;
        else parts << key + QLatin1Char('=') + quotedValue(val);
    }
    pq().PQconninfoFree(opts);
    conninfo = parts.join(QLatin1Char(' '));
}

QProcessEnvironment childEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A PGPASSWORD inherited from this process must not stand in for a password the path does not
    // give.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

}  // namespace

ToolCall dumpCall(const QString& connPath, const QString& file)
{
    QString conninfo, password;
    splitConnection(connPath, conninfo, password);
    ToolCall c;
    c.program = QStringLiteral("pg_dump");
    // --no-password makes the tool fail instead of waiting at a prompt. --dbname takes a whole
    // connection text, and conninfo still holds the dbname because splitConnection got no
    // `database` here.
    c.arguments = {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + file,
                   QStringLiteral("--dbname=") + conninfo};
    c.environment = childEnvironment(password);
    return c;
}

ToolCall listCall(const QString& file)
{
    ToolCall c;
    c.program = QStringLiteral("pg_restore");
    c.arguments = {QStringLiteral("--list"), file};
    // Listing reads only the file and needs no connection; the empty password just drops an
    // inherited PGPASSWORD.
    c.environment = childEnvironment(QString());
    return c;
}

ToolCall restoreCall(const QString& connPath, const QString& file)
{
    QString conninfo, password;
    splitConnection(connPath, conninfo, password);
    ToolCall c;
    c.program = QStringLiteral("pg_restore");
    c.arguments = {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                   QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conninfo, file};
    c.environment = childEnvironment(password);
    return c;
}

QString databaseOf(const QString& connPath)
{
    QString conninfo, password, database;
    splitConnection(connPath, conninfo, password, &database);
    return database;
}

QString withDatabase(const QString& connPath, const QString& database)
{
    QString conninfo, password, old;
    splitConnection(connPath, conninfo, password, &old);
    // The path is rebuilt from its parsed options, not edited as text: "postgresql:host=h
    // dbname=a" with database b gives "postgresql:host='h' dbname='b'".
    QString out = QLatin1String(PgDialect::kPrefix) + conninfo;
    if (!password.isEmpty()) out += QStringLiteral(" password=") + quotedValue(password);
    return out + QStringLiteral(" dbname=") + quotedValue(database);
}

void run(const ToolCall& call, int timeoutMs, QByteArray* output, const std::function<void()>& tick)
{
    QProcess p;
    p.setProcessEnvironment(call.environment);
    // Output nobody asked for goes to the null device, so it does not pile up in this process's
    // memory.
    if (!output) p.setStandardOutputFile(QProcess::nullDevice());
    p.start(call.program, call.arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) throw DbError(QStringLiteral("无法运行 %1").arg(call.program));
    bool finished = false;
    if (tick) {
        // Waits in slices of 100 ms with a tick after each. waitForFinished also gives false for a
        // process that has already ended, hence the look at state() in the loop and after it.
        QElapsedTimer clock;
        clock.start();
        while (!(finished = p.waitForFinished(100)) && p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) tick();
        finished = finished || p.state() == QProcess::NotRunning;
    } else {
        finished = p.waitForFinished(timeoutMs);
    }
    if (!finished) {
        p.kill();
        // Gives the killed child up to 5 seconds to end before QProcess is destroyed.
        p.waitForFinished(5000);
        throw DbError(QStringLiteral("%1 超时").arg(call.program));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw DbError(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    if (output) output->append(p.readAllStandardOutput());
}

void dump(const QString& connPath, const QString& file, const std::function<void()>& tick)
{
    run(dumpCall(connPath, file), 3600000, nullptr, tick);
}

bool isServerBackup(const QString& file)
{
    try {
        run(listCall(file), 600000);
        return true;
    } catch (const DbError&) {
        // A tool that cannot be started or that times out also ends here, not only an unreadable
        // file.
        return false;
    }
}

QStringList backupTables(const QString& file)
{
    QByteArray out;
    run(listCall(file), 600000, &out);
    // A line of the listing: "215; 1259 16390 TABLE public data_ver owner".
    QStringList tables;
    for (const QByteArray& line : out.split('\n')) {
        // Lines that start with ';' are the listing's own header comments.
        if (line.startsWith(';')) continue;
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 6 && w[3] == "TABLE") tables << QString::fromUtf8(w[5]).toLower();
    }
    return tables;
}

void restore(const QString& connPath, const QString& file) { run(restoreCall(connPath, file)); }

}  // namespace PgTools
