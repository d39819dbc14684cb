#pragma once
// Programs that work beside this one on the same data (the mobile upload
// tool, the mobile data service, the POS front end): started from the
// program folder when present, and stopped only when this program started
// them.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Companions {
public:
    Companions() = default;
    ~Companions();  // started programs keep running
    Companions(const Companions&) = delete;
    Companions& operator=(const Companions&) = delete;

    // Starts program (a file name in the program folder) with these
    // arguments, no shell. Null when the file is missing or will not start.
    QProcess* start(const QString& program, const QStringList& arguments);
    // The running process this program started from that file, or null.
    QProcess* running(const QString& program) const;

    // TDM.TerminateApp: nothing unless pid is a process this program started
    // (never the program itself); asks it to end, waits up to waitMs and
    // kills it when it has not ended.
    void TerminateApp(qint64 pid, int waitMs);

    // TDM.FindProcess: is a process of that file name, or full path, running
    // (without regard to case).
    static bool FindProcess(const QString& name);

private:
    struct Started {
        QString program;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Started> started_;
};
