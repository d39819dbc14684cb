#pragma once
// One running program per program folder: an exclusive lock on a file in
// that folder, which the system drops when the process ends in any way.

#include <QString>

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock; false when another holds it.
    bool tryLock(const QString& lockPath = defaultPath());
    void unlock();
    bool locked() const { return fd_ >= 0; }

    static QString defaultPath();

private:
    int fd_ = -1;
};
