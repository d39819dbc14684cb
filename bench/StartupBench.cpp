// Time of a first start (registry and demonstration set created), of a
// warm start up to where the login runs, and of the whole process from its
// exec to its exit with the main window shown, beside a bare Qt widget
// program's.

#include "core/AppPaths.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "session/Session.h"

#include "RawBaseline.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct NoChooser : IAccountChooser {
    bool ChooseAccount(int, const std::vector<AccountSetRow>&, QString&, QString&) override { return false; }
};

class BenchHome {
public:
    BenchHome()
    {
        qputenv("QUTOVU_HOME", dir_.path().toUtf8());
        AppPaths::reset();
    }
    ~BenchHome()
    {
        qunsetenv("QUTOVU_HOME");
        AppPaths::reset();
    }

private:
    QTemporaryDir dir_;
};

void BM_FirstStart(benchmark::State& state)
{
    NoChooser chooser;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<BenchHome>();
        resetSession();
        state.ResumeTiming();
        {
            TDM dm;
            dm.DataModuleCreate(chooser);
        }
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

void BM_WarmStartToLogin(benchmark::State& state)
{
    NoChooser chooser;
    BenchHome home;
    {
        TDM dm;
        dm.DataModuleCreate(chooser);
    }
    for (auto _ : state) {
        resetSession();
        TDM dm;
        dm.DataModuleCreate(chooser);
        benchmark::DoNotOptimize(dm.connected());
    }
}
BENCHMARK(BM_WarmStartToLogin)->Unit(benchmark::kMillisecond);

std::int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One run of a program from its spawn to its exit, in ms; negative when it
// did not end well. cpuMs: the processor time it took (user and system),
// which a loaded machine sways less than the time to its exit; mainMs: the
// time from its spawn to its `main` (bench/start/MainStamp.h).
double runProcess(const char* program, const std::vector<std::string>& extraEnv, double* cpuMs = nullptr,
                  double* mainMs = nullptr)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // The program's mark of its `main` comes through a pipe on descriptor 3.
    int stamp[2] = {-1, -1};
    if (mainMs && pipe2(stamp, O_CLOEXEC) == 0) env.push_back("QUTOVU_MAIN_STAMP_FD=3");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name(program);
    char* argv[] = {name.data(), nullptr};

    const std::int64_t spawnedAt = monotonicNs();
    QElapsedTimer t;
    t.start();
    // The programs' own notes (the offscreen platform's) stay out of the
    // figures' output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (stamp[1] >= 0) posix_spawn_file_actions_adddup2(&quiet, stamp[1], 3);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (stamp[1] >= 0) close(stamp[1]);
    if (spawned != 0) {
        if (stamp[0] >= 0) close(stamp[0]);
        return -1;
    }
    int status = 0;
    rusage used{};
    const bool waited = wait4(pid, &status, 0, &used) == pid;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (stamp[0] >= 0) {
        std::int64_t atMain = 0;
        *mainMs = read(stamp[0], &atMain, sizeof atMain) == sizeof atMain ? double(atMain - spawnedAt) / 1e6 : -1;
        close(stamp[0]);
    }
    if (!waited) return -1;
    if (cpuMs)
        *cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program (logins answered, the first set chosen) from exec to exit
// once its main window is painted, on an existing embedded account set,
// and a bare Qt widget program that shows a main window, run in turns; the
// medians, their ratio and each side's range. The bare program linked with
// the program's shared libraries runs in the same turns: libs_ms against
// baseline_ms is what loading them costs; ours_main_ms and bare_main_ms
// are the times from the spawn to each program's `main`.
void BM_ProcessStartToMainWindow(benchmark::State& state)
{
    BenchHome home;
    {
        NoChooser chooser;
        TDM dm;  // the registry and the demonstration set, once
        dm.DataModuleCreate(chooser);
    }
    const std::vector<std::string> env = {
        "QUTOVU_HOME=" + qEnvironmentVariable("QUTOVU_HOME").toStdString(),
        "QT_QPA_PLATFORM=" + (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? std::string("offscreen")
                                                                              : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString()),
        "QUTOVU_QUIT_WHEN_SHOWN=1",
    };
    // Both once unmeasured, so that their files are in the page cache.
    if (runProcess(QUTOVU_BARE_WIDGET, env) < 0 || runProcess(QUTOVU_BARE_WIDGET_LIBS, env) < 0 ||
        runProcess(QUTOVU_START_PROBE, env) < 0) {
        state.SkipWithError("a program did not start or end well");
        return;
    }
    std::vector<double> ours, bare, libs, oursCpu, bareCpu, oursMain, bareMain;
    for (auto _ : state) {
        // Each program takes each place in the turn as often as the others.
        double oc = 0, wc = 0, om = 0, wm = 0;
        double o = 0, w = 0, l = 0;
        for (size_t k = 0; k < 3; ++k) {
            switch ((ours.size() + k) % 3) {
            case 0: o = runProcess(QUTOVU_START_PROBE, env, &oc, &om); break;
            case 1: w = runProcess(QUTOVU_BARE_WIDGET, env, &wc, &wm); break;
            default: l = runProcess(QUTOVU_BARE_WIDGET_LIBS, env); break;
            }
        }
        if (o < 0 || w < 0 || l < 0 || om < 0 || wm < 0) {
            state.SkipWithError("a program did not start or end well");
            return;
        }
        ours.push_back(o);
        bare.push_back(w);
        libs.push_back(l);
        oursCpu.push_back(oc);
        bareCpu.push_back(wc);
        oursMain.push_back(om);
        bareMain.push_back(wm);
        state.SetIterationTime(o / 1000);
    }
    RawBaseline::report(state, median(ours), median(bare));
    state.counters["ours_cpu_ms"] = median(oursCpu);
    state.counters["bare_cpu_ms"] = median(bareCpu);
    state.counters["cpu_ratio"] = median(bareCpu) > 0 ? median(oursCpu) / median(bareCpu) : 0;
    state.counters["ours_min"] = *std::min_element(ours.begin(), ours.end());
    state.counters["ours_max"] = *std::max_element(ours.begin(), ours.end());
    state.counters["bare_min"] = *std::min_element(bare.begin(), bare.end());
    state.counters["bare_max"] = *std::max_element(bare.begin(), bare.end());
    state.counters["ours_main_ms"] = median(oursMain);
    state.counters["bare_main_ms"] = median(bareMain);
    state.counters["libs_ms"] = median(libs);
    state.counters["libs_ratio"] = median(bare) > 0 ? median(libs) / median(bare) : 0;
}
BENCHMARK(BM_ProcessStartToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
