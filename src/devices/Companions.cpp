/*
 * Starts helper programs from the program folder and keeps each started process in a list. The
 * lookup by name and the termination by process id search that list, so neither reaches a program
 * started elsewhere. FindProcess stands apart: it scans the system's /proc tree and sees processes
 * whoever started them.
 */
#include "Companions.h"

#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

Companions::~Companions()
{
    // Started programs go on running on their own: the process objects are
    // let go rather than destroyed (destroying one would kill its program).
    for (auto& s : started_)
        if (s.process && s.process->state() != QProcess::NotRunning) (void)s.process.release();
}

QProcess* Companions::start(const QString& program, const QStringList& arguments)
{
    const QString path = AppPaths::file(program);
    if (!QFileInfo(path).isFile()) return nullptr;
    auto p = std::make_unique<QProcess>();
    p->setProgram(path);
    p->setArguments(arguments);
    p->setWorkingDirectory(AppPaths::home());
    p->start();
    if (!p->waitForStarted(3000)) return nullptr;
    // The list owns the process object and keeps the entry after the program ends. The pointer
    // handed out stays valid when the list grows, because only the owning pointers move.
    started_.push_back({program, std::move(p)});
    return started_.back().process.get();
}

QProcess* Companions::running(const QString& program) const
{
    for (const auto& s : started_)
        if (s.program.compare(program, Qt::CaseInsensitive) == 0 && s.process->state() != QProcess::NotRunning)
            return s.process.get();
    return nullptr;
}

void Companions::TerminateApp(qint64 pid, int waitMs)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) return;
    for (auto& s : started_) {
        if (s.process->processId() != pid || s.process->state() == QProcess::NotRunning) continue;
        s.process->terminate();
        // A negative wait is raised to zero, since QProcess would take -1 as waiting without
        // limit.
        if (!s.process->waitForFinished(waitMs > 0 ? waitMs : 0)) {
            s.process->kill();
            s.process->waitForFinished(1000);
        }
        return;
    }
}

bool Companions::FindProcess(const QString& name)
{
    if (name.isEmpty()) return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool ok = false;
        pid.toLongLong(&ok);
        if (!ok) continue;
        const QString exe = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        QString comm;
        QFile f(proc.filePath(pid + QStringLiteral("/comm")));
        if (f.open(QIODevice::ReadOnly)) comm = QString::fromUtf8(f.readAll()).trimmed();
        // The exe link can be unreadable for another user's process; its comm name then stands in,
        // which Linux cuts to 15 characters.
        const QString file = exe.isEmpty() ? comm : QFileInfo(exe).fileName();
        if (file.compare(name, Qt::CaseInsensitive) == 0 || (!exe.isEmpty() && exe.compare(name, Qt::CaseInsensitive) == 0) ||
            comm.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
