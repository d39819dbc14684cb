#include "PgTools.h"

#include "DbConnection.h"
#include "PgEngine.h"

#include <QFile>
#include <QProcess>

#include <libpq-fe.h>

namespace PgTools {

namespace {

QString quotedValue(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The connection text without its password, and the password.
void splitConnection(const QString& connPath, QString& conninfo, QString& password)
{
    QString text = connPath;
    if (text.startsWith(QLatin1String(PgDialect::kPrefix))) text = text.mid(int(qstrlen(PgDialect::kPrefix)));
    char* err = nullptr;
    const QByteArray raw = text.toUtf8();
    PQconninfoOption* opts = PQconninfoParse(raw.constData(), &err);
    if (!opts) {
        const QString msg = QString::fromUtf8(err ? err : "");
        PQfreemem(err);
        throw DbError(QStringLiteral("服务器连接设置有误：") + msg);
    }
    QStringList parts;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val) continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString val = QString::fromUtf8(o->val);
        if (key == QLatin1String("password")) password = val;
        else parts << key + QLatin1Char('=') + quotedValue(val);
    }
    PQconninfoFree(opts);
    conninfo = parts.join(QLatin1Char(' '));
}

QProcessEnvironment childEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    c.environment = childEnvironment(QString());
    return c;
}

void run(const ToolCall& call, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(call.environment);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(call.program, call.arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) throw DbError(QStringLiteral("无法运行 %1").arg(call.program));
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        throw DbError(QStringLiteral("%1 超时").arg(call.program));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw DbError(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
}

void dump(const QString& connPath, const QString& file) { run(dumpCall(connPath, file)); }

bool isServerBackup(const QString& file)
{
    try {
        run(listCall(file), 600000);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace PgTools
