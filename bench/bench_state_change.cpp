// The cost of one state change through each base of the state-machine framework, with
// trivial handlers (enter and exit sequences that end in their first step, a per-frame
// handler), against the floor a hand-written machine can't beat: calling its own exit and
// enter methods and starting their sequences on itself, with no binding and no holders.
//
// Every sample is a batch of kChanges changes alternating between two states, then one frame,
// so the deferred destruction of the sequence holders is paid inside the sample.
//
// BM_StateChangeRatio times the three alternately in one run and reports ratios as counters:
//   mnfsm_vs_direct        = MnFSMBase::SetState / hand-written change
//   statemanager_vs_mnfsm  = StateManager::SetState / MnFSMBase::SetState
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "framework/FSMBase.h"
#include "framework/IStateManager.h"
#include "framework/MnFSMBase.h"
#include "framework/StateManager.h"
#include "framework/SystemComponent.h"

namespace {

// Must stay even. Each batch starts with a change to BenchB and the last one, i = 63, goes to
// BenchA, so every batch leaves its machine where the next one expects it. With an odd count the
// next batch would open with a change from BenchB to BenchB.
constexpr int kChanges = 64;

MN_ENUM(BenchState, BenchA = 0, BenchB = 1);

// Holds the handlers of both states in one object, the layout MnFSMBase is measured with. The
// bodies only bump a counter, so nearly all the time in a sample goes to the change itself and the
// frame.
class Machine : public MnFSMBase {
    MN_FSM_HANDLERS(Machine, MnFSMBase, MN_HANDLER(BenchA_EnterState), MN_HANDLER(BenchA_ExitState),
                    MN_HANDLER(BenchA_OnUpdate), MN_HANDLER(BenchB_EnterState),
                    MN_HANDLER(BenchB_ExitState), MN_HANDLER(BenchB_OnUpdate))

public:
    int steps = 0;
    engine::Routine BenchA_EnterState() {
        ++steps;
        // The co_return is what makes this a coroutine. With no co_await before it, the body
        // finishes the first time it is resumed.
        co_return;
    }
    engine::Routine BenchA_ExitState() {
        ++steps;
        co_return;
    }
    void BenchA_OnUpdate(float) { ++steps; }
    engine::Routine BenchB_EnterState() {
        ++steps;
        co_return;
    }
    engine::Routine BenchB_ExitState() {
        ++steps;
        co_return;
    }
    void BenchB_OnUpdate(float) { ++steps; }
};

// One object per state, the layout StateManager is measured with: Owner::RegisterState maps BenchA
// to this class and BenchB to StateB. The handler bodies match those of Machine, so the two
// benchmarks differ in the framework's path and not in the work done.
class StateA : public FSMBase {
    MN_FSM_HANDLERS(StateA, FSMBase, MN_HANDLER(BenchA_EnterState), MN_HANDLER(BenchA_ExitState),
                    MN_HANDLER(BenchA_OnUpdate))

public:
    int steps = 0;
    engine::Routine BenchA_EnterState() {
        ++steps;
        co_return;
    }
    engine::Routine BenchA_ExitState() {
        ++steps;
        co_return;
    }
    void BenchA_OnUpdate(float) { ++steps; }
};

class StateB : public FSMBase {
    MN_FSM_HANDLERS(StateB, FSMBase, MN_HANDLER(BenchB_EnterState), MN_HANDLER(BenchB_ExitState),
                    MN_HANDLER(BenchB_OnUpdate))

public:
    int steps = 0;
    engine::Routine BenchB_EnterState() {
        ++steps;
        co_return;
    }
    engine::Routine BenchB_ExitState() {
        ++steps;
        co_return;
    }
    void BenchB_OnUpdate(float) { ++steps; }
};

// Forwards the IStateManager calls to a StateManager it owns. The manager is null until
// RegisterState has run and again after Reset, and SetState and GetState dereference it unchecked,
// so RegisterState has to come first.
struct Owner : engine::Component, IStateManager {
    std::unique_ptr<StateManager> manager;
    void RegisterState() override {
        manager = std::make_unique<StateManager>();
        std::map<StateValue, std::shared_ptr<FSMBase>> table;
        table[BenchState::BenchA] = std::make_shared<StateA>();
        table[BenchState::BenchB] = std::make_shared<StateB>();
        manager->SetStateData(this, std::move(table));
    }
    // This extra hop through the owner is part of what ManagerBatch times.
    void SetState(StateValue s) override { manager->SetState(s); }
    StateValue GetState() const override { return manager->GetState(); }
    void Reset() override { manager.reset(); }
    std::string GetStateName() const override { return "BenchState"; }
    engine::Transform* GetTransform() override { return &transform(); }
};

// The same two states written by hand.
class Direct : public engine::Component {
public:
    int steps = 0;
    // Kept out of line so the compiler can't fold the alternating calls into DirectBatch's loop.
    // The order matters: the exit sequence is picked from the old state and the enter sequence
    // from the new one. From BenchA, Change(BenchB) starts ExitA, stores BenchB, then starts
    // EnterB.
    [[gnu::noinline]] void Change(BenchState next) {
        StartRoutine(state == BenchState::BenchA ? ExitA() : ExitB());
        state = next;
        StartRoutine(state == BenchState::BenchA ? EnterA() : EnterB());
    }

private:
    engine::Routine EnterA() {
        ++steps;
        co_return;
    }
    engine::Routine ExitA() {
        ++steps;
        co_return;
    }
    engine::Routine EnterB() {
        ++steps;
        co_return;
    }
    engine::Routine ExitB() {
        ++steps;
        co_return;
    }
    // The same state World puts the other two machines in, so the first change of a batch is a
    // real one here too.
    BenchState state = BenchState::BenchA;
};

// Puts all three machines into one engine, so the frame that closes a batch runs with the same set
// of objects whichever machine is being timed.
struct World {
    World() {
        // The engine has to exist before its scene is fetched and objects are created in it.
        engine.emplace();
        auto& scene = engine->GetScene();
        SystemComponent::CreateInstance();
        machine = scene.CreateGameObject("Machine")->AddComponent<Machine>();
        owner = scene.CreateGameObject("Owner")->AddComponent<Owner>();
        // Creates the manager that the SetState call on the owner below goes through.
        owner->RegisterState();
        direct = scene.CreateGameObject("Direct")->AddComponent<Direct>();
        // Brings both framework machines to BenchA, and the frame after it runs before any timing,
        // so the cost of entering the first state stays out of the samples.
        machine->SetState(BenchState::BenchA);
        owner->SetState(BenchState::BenchA);
        engine->RunSimulatedFrame();
    }
    void MachineBatch() {
        for (int i = 0; i < kChanges; ++i)
            machine->SetState(i % 2 ? BenchState::BenchA : BenchState::BenchB);
        engine->RunSimulatedFrame();
    }
    void ManagerBatch() {
        for (int i = 0; i < kChanges; ++i)
            owner->SetState(i % 2 ? BenchState::BenchA : BenchState::BenchB);
        engine->RunSimulatedFrame();
    }
    void DirectBatch() {
        for (int i = 0; i < kChanges; ++i)
            direct->Change(i % 2 ? BenchState::BenchA : BenchState::BenchB);
        engine->RunSimulatedFrame();
    }
    // An optional, so the constructor body decides when the engine starts. The raw pointers below
    // are only borrowed from objects made through its scene.
    std::optional<engine::Engine> engine;
    Machine* machine = nullptr;
    Owner* owner = nullptr;
    Direct* direct = nullptr;
};

void BM_MnFSMBaseSetState(benchmark::State& state) {
    World w;
    for (auto _ : state) w.MachineBatch();
    // Counts changes, not batches: 10 iterations report 640 items. The time of the closing frame
    // is thereby spread over the 64 changes.
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_MnFSMBaseSetState)->Unit(benchmark::kMicrosecond);

void BM_StateManagerSetState(benchmark::State& state) {
    World w;
    for (auto _ : state) w.ManagerBatch();
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_StateManagerSetState)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenChange(benchmark::State& state) {
    World w;
    for (auto _ : state) w.DirectBatch();
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_HandWrittenChange)->Unit(benchmark::kMicrosecond);

// Interleaves the three batches in each iteration, so a drift in machine speed during the run
// touches all three totals about equally, which separate benchmarks can't promise.
void BM_StateChangeRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World w;
    Clock::duration machine{}, manager{}, direct{};
    // Adds to a running total, with one pair of clock reads for a whole batch instead of one for
    // each change.
    auto timed = [](Clock::duration& total, auto&& fn) {
        auto start = Clock::now();
        fn();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        timed(machine, [&] { w.MachineBatch(); });
        timed(manager, [&] { w.ManagerBatch(); });
        timed(direct, [&] { w.DirectBatch(); });
    }
    // Divides summed times, so long iterations weigh more than short ones: totals of 300 and 200
    // ticks give 1.5. A zero divisor yields 0.0 instead of a division by zero.
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count())
                             : 0.0;
    };
    state.counters["mnfsm_vs_direct"] = ratio(machine, direct);
    state.counters["statemanager_vs_mnfsm"] = ratio(manager, machine);
}
BENCHMARK(BM_StateChangeRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
