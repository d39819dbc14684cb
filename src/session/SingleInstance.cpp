#include "SingleInstance.h"

#include "core/AppPaths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstance::defaultPath() { return AppPaths::file(QStringLiteral("Quorin_Tovu.lock")); }

SingleInstance::~SingleInstance() { unlock(); }

bool SingleInstance::tryLock(const QString& lockPath)
{
    if (fd_ >= 0) return true;
    const QByteArray p = lockPath.toLocal8Bit();
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder where no lock file can be made cannot be guarded: let it run.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SingleInstance::unlock()
{
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
