/*
 * Turns a template kind into a parsed ReportTemplate, reading the shop's file first and the
 * built-in resource when that fails. load and loadFile go through ReportTemplate::fromJson, log
 * why a file was refused, and then call defaultTemplate, so a caller sees an exception only when
 * the resource itself is missing or broken. Saving and installing write through QSaveFile, where
 * the target changes only at commit. The log sink is the one piece of state kept between calls.
 */
#include "ReportStore.h"

#include "core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace ReportStore {

namespace {

std::function<void(const QString&)>& sink()
{
    // Created on first use and empty until setLogSink fills it, which is why log tests it before
    // calling.
    static std::function<void(const QString&)> s;
    return s;
}

QString resourcePath(const QString& kind) { return QStringLiteral(":/report/") + kind + QStringLiteral(".rmf"); }

}  // namespace

QString templatePath(const QString& kind) { return AppPaths::file(QStringLiteral("report/") + kind + QStringLiteral(".rmf")); }

ReportTemplate defaultTemplate(const QString& kind)
{
    // Resource paths are case-sensitive while ReportKinds compares kinds without case, so "RKD"
    // has to become "rkd" here.
    QFile f(resourcePath(kind.toLower()));
    if (!f.open(QIODevice::ReadOnly)) throw std::logic_error(("no default report template " + kind).toStdString());
    auto t = ReportTemplate::fromJson(f.readAll());
    if (!t) throw std::logic_error(("broken default report template " + kind).toStdString());
    return *t;
}

int installDefaults()
{
    QDir().mkpath(AppPaths::file(QStringLiteral("report")));
    int copied = 0;
    for (const QString& kind : ReportKinds::all()) {
        const QString target = templatePath(kind);
        if (QFile::exists(target)) continue;
        QFile src(resourcePath(kind));
        // A kind that cannot be read or written is skipped and not counted, so one failure does
        // not stop the remaining kinds.
        if (!src.open(QIODevice::ReadOnly)) continue;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) continue;
        out.write(src.readAll());
        if (out.commit()) ++copied;
    }
    return copied;
}

ReportTemplate loadFile(const QString& path, const QString& kind)
{
    QFile f(path);
    QString why;
    if (f.open(QIODevice::ReadOnly)) {
        if (auto t = ReportTemplate::fromJson(f.readAll(), &why)) {
            // Only an empty kind is filled in; a kind stated in the file is kept even when it
            // differs from the one asked for.
            if (t->kind.isEmpty()) t->kind = kind;
            return *t;
        }
    } else {
        why = QStringLiteral("文件不存在或不能读取");
    }
    log(QStringLiteral("报表模板 %1 不能使用（%2），按默认格式打印").arg(QDir::toNativeSeparators(path), why));
    return defaultTemplate(kind);
}

ReportTemplate load(const QString& kind) { return loadFile(templatePath(kind), kind); }

bool save(const ReportTemplate& t, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(t.toJson());
    return out.commit();
}

void setLogSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

void log(const QString& line)
{
    const QString dir = AppPaths::file(QStringLiteral("DebugLog"));
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/report.log"));
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        f.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + QLatin1Char('\n'))
                    .toUtf8());
    }
    // Runs even when the log file could not be opened, on the thread of whoever called log.
    if (sink()) sink()(line);
}

}  // namespace ReportStore
