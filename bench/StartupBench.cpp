// Time of a first start (registry and demonstration set created) and of a
// warm start up to where the login runs.

#include "core/AppPaths.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "session/Session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

}  // namespace
