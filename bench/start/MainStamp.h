#pragma once
// The start benchmark's mark of when a program reaches `main`: with
// QUTOVU_MAIN_STAMP_FD set, the monotonic clock's nanoseconds are written to
// that descriptor (a pipe the benchmark reads after the program's exit).

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

inline void stampMain()
{
    const char* fd = std::getenv("QUTOVU_MAIN_STAMP_FD");
    if (!fd) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const std::int64_t ns = std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    const int to = std::atoi(fd);
    const ssize_t written = write(to, &ns, sizeof ns);
    Q_UNUSED(written);
    close(to);
}
