// The frame loop's cost per object per frame, for worlds of 1,000 and
// 100,000 objects that each carry one trivial per-frame component. The two
// figures should be close: the loop is linear in the objects it visits.
//
//   ./throng bench --benchmark_filter=FrameLoop

#include <benchmark/benchmark.h>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

namespace {

class Ticker : public throng::Component {
    THRONG_COMPONENT(Ticker)
public:
    int ticks = 0;

protected:
    void onFrame() override { ++ticks; }
};

void BM_FrameLoop(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    throng::World world;
    throng::Object& root = world.createObject("Root");
    for (int i = 0; i < n; ++i) world.createObject("Runner", &root).addComponent<Ticker>();
    world.runFrame(1.0 / 60.0);  // onStart for everyone
    for (auto _ : state) world.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per object per frame, printed with an SI prefix ("2.3n" = 2.3 ns).
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
