/*
 * Tests two kinds of singleton and a list helper. MnSingleton managers are components: Instance
 * returns the registered one, else finds an active one in the scene, else creates an object named
 * after the class, and the manager lasts until that object is destroyed. Singleton<T> hands out a
 * shared_ptr to a plain object that stays the instance until Destory is called. The creation
 * counters and the Singleton<T> instances are static and outlive a test, so tests reset or destroy
 * them.
 */
#include "framework/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>

#include "FrameworkFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "framework/Kel_ListExtension.h"
#include "framework/MnExtention.h"
#include "framework/MnSingleton.h"

namespace {

// A manager whose creation code reads its own Instance, as every manager's does through
// DontDestroyOnLoad.
struct ProbeManager : MnSingleton<ProbeManager> {
    // Counts each component whose awake hook ran, including ones that never become the registered
    // instance.
    static inline int creations = 0;
    // What Instance returned inside the awake hook: this object if it is the registered one,
    // otherwise the earlier manager.
    ProbeManager* seenDuringCreation = nullptr;
    void Kel_OnAwake() override {
        ++creations;
        DontDestroyOnLoad();
        seenDuringCreation = Instance();
    }
};

// A manager that never registers itself: only the scene search can find it.
struct QuietManager : MnSingleton<QuietManager> {
    static inline int creations = 0;
    void Kel_OnAwake() override { ++creations; }
};

// Records the hooks of both bases with the times they were given.
struct HookedManager : MnSingleton<HookedManager> {
    // Null while Instance creates the manager. That works because the start hook waits for the
    // first frame, by which time the test has set it.
    Steps* log = nullptr;
    void Kel_OnStart() override { log->push_back("start"); }
    void Kel_OnUpdate(float dt) override { log->push_back("update " + std::to_string(dt)); }
    void Kel_OnDestroy() override { log->push_back("destroy"); }
};

struct HookedComponent : MnExtention {
    Steps* log = nullptr;
    // Owned by the test, which reads them after the component is gone.
    int* fixedSteps = nullptr;
    float* fixedDt = nullptr;
    // Runs inside AddComponent, before the test can set the pointers above, so it touches only the
    // component's own flag.
    void Kel_OnAwake() override { awoken = true; }
    void Kel_OnStart() override { log->push_back("start"); }
    void Kel_OnUpdate(float dt) override { log->push_back("update " + std::to_string(dt)); }
    void Kel_OnFixedUpdate(float dt) override {
        ++*fixedSteps;
        *fixedDt = dt;
    }
    void Kel_OnDestroy() override { log->push_back("destroy"); }
    bool awoken = false;
};

}  // namespace

namespace TestLib {
// Declared in a named namespace because the object name is built from the qualified class name:
// TestLib::NamedManager becomes "TestLib.NamedManager". ProbeManager, in the unnamed namespace,
// gets no prefix.
struct NamedManager : MnSingleton<NamedManager> {};
}  // namespace TestLib

class MnSingletonTest : public FrameworkTest {
protected:
    // The static counters carry over from earlier tests in the same process, so the exact counts
    // below need them back at zero.
    void SetUp() override {
        FrameworkTest::SetUp();
        ProbeManager::creations = 0;
        QuietManager::creations = 0;
    }
};

TEST_F(MnSingletonTest, FirstReadCreatesOneObjectNamedAfterTheClass) {
    const std::size_t before = scene().ObjectCount();
    ProbeManager* manager = ProbeManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(scene().ObjectCount(), before + 1);
    EXPECT_EQ(manager->gameObject()->name(), "ProbeManager");
    EXPECT_EQ(ProbeManager::creations, 1);
    // Read from its own creation code, Instance already yielded the object being created.
    EXPECT_EQ(manager->seenDuringCreation, manager);
    EXPECT_TRUE(manager->IsDontDestroyOnLoad());
    EXPECT_EQ(ProbeManager::Instance(), manager);
    // CreateInstance gives back the existing manager; the object and creation counts below stay as
    // they were.
    EXPECT_EQ(ProbeManager::CreateInstance(), manager);
    EXPECT_EQ(scene().ObjectCount(), before + 1);
    EXPECT_EQ(ProbeManager::creations, 1);
}

TEST_F(MnSingletonTest, NamespacesBecomePartOfTheObjectName) {
    EXPECT_EQ(TestLib::NamedManager::Instance()->gameObject()->name(), "TestLib.NamedManager");
}

TEST_F(MnSingletonTest, ActiveManagerPlacedInTheSceneIsAdopted) {
    QuietManager* placed = scene().CreateGameObject("Placed")->AddComponent<QuietManager>();
    const std::size_t before = scene().ObjectCount();
    EXPECT_EQ(QuietManager::Instance(), placed);
    EXPECT_EQ(scene().ObjectCount(), before);
    // The one creation is the AddComponent above, so Instance made no second manager.
    EXPECT_EQ(QuietManager::creations, 1);
}

TEST_F(MnSingletonTest, InactivePlacedManagerIsNotAdopted) {
    engine::GameObject* object = scene().CreateGameObject("Placed");
    object->SetActive(false);
    QuietManager* placed = object->AddComponent<QuietManager>();
    // The scene search passes over the inactive object, so a new manager is created under the
    // class name.
    QuietManager* found = QuietManager::Instance();
    EXPECT_NE(found, placed);
    EXPECT_EQ(found->gameObject()->name(), "QuietManager");
}

TEST_F(MnSingletonTest, LaterComponentOfTheSameClassIsNotRegistered) {
    ProbeManager* first = ProbeManager::Instance();
    ProbeManager* second = scene().CreateGameObject("Second")->AddComponent<ProbeManager>();
    EXPECT_EQ(ProbeManager::creations, 2);  // it runs its hooks like any component
    // The first manager was registered already, so the second one's awake hook reads the first.
    EXPECT_EQ(second->seenDuringCreation, first);
    EXPECT_EQ(ProbeManager::Instance(), first);
}

TEST_F(MnSingletonTest, DestroyedManagerIsCreatedAgain) {
    ProbeManager* first = ProbeManager::Instance();
    scene().Destroy(first->gameObject());
    EXPECT_EQ(ProbeManager::Instance(), first);  // destruction waits for the end of the frame
    engine->RunSimulatedFrame();
    // ExistingInstance only looks. Instance would create a new manager here and hide that the old
    // one is gone.
    EXPECT_EQ(ProbeManager::ExistingInstance(), nullptr);
    ProbeManager* second = ProbeManager::Instance();
    EXPECT_TRUE(second->IsAlive());
    EXPECT_EQ(second->seenDuringCreation, second);
    EXPECT_EQ(ProbeManager::creations, 2);
}

TEST_F(MnSingletonTest, HooksFollowTheLifecycleWithScaledFrameTime) {
    engine::Time::SetTimeScale(0.5f);
    HookedManager* manager = HookedManager::Instance();
    manager->log = &log;
    engine->RunFrames(2);
    scene().Destroy(manager->gameObject());
    engine->RunSimulatedFrame();
    const std::string halfFrame = std::to_string(static_cast<float>(0.5 / 60.0));
    // Two frames plus the one that destroys the object at its end make three updates, each given
    // 0.5 / 60 s, about 0.008333. The destroy hook comes after the last update.
    EXPECT_EQ(log, (Steps{"start", "update " + halfFrame, "update " + halfFrame,
                          "update " + halfFrame, "destroy"}));
}

TEST_F(MnSingletonTest, ExtentionHooksGetFramesAndPhysicsSteps) {
    HookedComponent* c = scene().CreateGameObject("c")->AddComponent<HookedComponent>();
    EXPECT_TRUE(c->awoken);  // at creation, inside AddComponent
    int fixedSteps = 0;
    float fixedDt = 0;
    c->log = &log;
    c->fixedSteps = &fixedSteps;
    c->fixedDt = &fixedDt;
    // 0.5 s gives 30 + 1 = 31 frames, and the destroying frame below is the 32nd.
    RunSeconds(0.5);
    scene().Destroy(c->gameObject());
    engine->RunSimulatedFrame();
    // 32 frames of 1/60 s (the last one destroys at its end); 0.533 s hold 26 physics steps.
    Steps expected{"start"};
    for (int i = 0; i < 32; ++i)
        expected.push_back("update " + std::to_string(static_cast<float>(1.0 / 60.0)));
    expected.push_back("destroy");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(fixedSteps, 26);
    EXPECT_FLOAT_EQ(fixedDt, 0.02f);
}

// --- Singleton<T> ---

namespace {

class Registry : public Singleton<Registry> {
    // Lets the base class call the private constructor; Unreachable below lacks this line and
    // can't be created.
    friend class Singleton<Registry>;
    Registry() { ++constructions; }

public:
    // Atomic because, if creation weren't serialised, several threads could run the constructor at
    // once.
    static inline std::atomic<int> constructions = 0;
    int value = 0;
};

// Compiles, but Instance throws for it: a public constructor would let callers make further
// objects.
struct PublicConstructor : Singleton<PublicConstructor> {
    PublicConstructor() = default;
};

class Unreachable : public Singleton<Unreachable> {
    Unreachable() = default;  // no friendship: the base can't call it
};

class Failing : public Singleton<Failing> {
    friend class Singleton<Failing>;
    Failing() {
        // With failures at 1 the first construction throws and leaves 0; the second finds 0 > 0
        // false and succeeds.
        if (failures-- > 0) throw std::runtime_error("device not ready");
    }

public:
    static inline int failures = 0;
};

// Returns the message of the exception Instance throws, or "no error" if creation succeeds, so
// that a missing exception shows up as a text mismatch.
template <class T>
std::string CreationError() {
    try {
        T::Instance();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(SingletonTest, OneInstanceUntilDestoryed) {
    std::shared_ptr<Registry> first = Registry::Instance();
    first->value = 7;
    EXPECT_EQ(Registry::Instance(), first);
    EXPECT_EQ(Registry::CreateInstance(), first);
    first->Destory();
    std::shared_ptr<Registry> second = Registry::Instance();
    // The old object is still held by first, so the new one can't have the same address and the
    // comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(first->value, 7);  // a holder of the old instance keeps a valid object
    // Leaves no instance behind; the thread test below counts constructions and needs to start
    // without one.
    second->Destory();
}

TEST(SingletonTest, ConstructionErrorsNameTheType) {
    EXPECT_EQ(CreationError<PublicConstructor>(),
              "PublicConstructor shouldn't have public constructor.");
    EXPECT_EQ(CreationError<Unreachable>(),
              "Unreachable should have private or protected constructor");
}

TEST(SingletonTest, FailingConstructorIsTheNestedCauseAndTheNextReadRetries) {
    Failing::failures = 1;
    try {
        Failing::Instance();
        FAIL() << "expected an error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(
            e.what(),
            "The singleton couldn't be constructed, check if Failing has a default constructor");
        try {
            // Throws the stored cause if there is one and otherwise returns, which leads to the
            // FAIL below.
            std::rethrow_if_nested(e);
            FAIL() << "expected a nested cause";
        } catch (const std::runtime_error& cause) {
            EXPECT_STREQ(cause.what(), "device not ready");
        }
    }
    // The failed attempt must leave nothing behind that blocks creation; failures is now 0, so
    // this one succeeds.
    EXPECT_NE(Failing::Instance(), nullptr);
    Failing::Instance()->Destory();
}

TEST(SingletonTest, FirstUseFromManyThreadsCreatesOneObject) {
    Registry::constructions = 0;
    constexpr int kThreads = 8;
    // Holds the threads until all eight have arrived, so that their first calls to Instance
    // overlap as closely as possible.
    std::latch go(kThreads);
    std::vector<std::shared_ptr<Registry>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            // The vector already has its full size and each thread writes only its own element, so
            // no lock is needed. The index is captured by value because the loop goes on changing
            // it.
            seen[i] = Registry::Instance();
        });
    // All writes to seen are finished and visible only after the joins, so the checks have to come
    // later.
    for (auto& t : threads) t.join();
    EXPECT_EQ(Registry::constructions, 1);
    for (auto& s : seen) EXPECT_EQ(s, seen[0]);
    seen[0]->Destory();
}

// --- Kel_ListExtension ---

TEST(KelListExtensionTest, AppendsInOrderAndLeavesTheSourceUnchanged) {
    struct Case {
        std::vector<int> list, toAdd, expected;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{1, 2}, {}, {1, 2}},
        {{}, {3}, {3}},
        {{1, 2}, {3, 4, 3}, {1, 2, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        // The table is const and Add changes its first argument, so each case works on a copy.
        std::vector<int> list = c.list;
        const std::vector<int> toAdd = c.toAdd;
        Kel_ListExtension::Add(list, toAdd);
        EXPECT_EQ(list, c.expected);
        EXPECT_EQ(toAdd, c.toAdd);
    }
    std::vector<std::string> self{"a", "b"};
    // Source and target are the same vector here. Growing it can move its elements while they are
    // being read, and the result must still be the original two appended once.
    Kel_ListExtension::Add(self, self);
    EXPECT_EQ(self, (std::vector<std::string>{"a", "b", "a", "b"}));
}
