/*
 * Runs object pools from the load request to destruction, through the pool manager and the
 * resources loader. A test asks for a pool, calls Settle so the load is answered and the copies
 * are made, then takes copies with Pop, returns them with Push and compares the free list, the
 * scene and the reported errors. GetDeactiveObject gives a reference to the live free list, so one
 * fetched early shows later changes. The loader's counters are shared by all requests and include
 * the template as well as the copies, so tests compare them as sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PoolTestSupport.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

using namespace pools_test;

namespace {

ObjectPoolManager& Pools() {
    return *ObjectPoolManager::Instance();
}
ResourcesLoader& Loader() {
    return *ResourcesLoader::Instance();
}

bool IsOn(MnIPools* p) {
    return p->PoolObject()->activeSelf();
}

class ObjectPoolTest : public PoolTest {};

TEST_F(ObjectPoolTest, ThreeCopiesThenGrowthByFiveOnTheLastFreeOne) {
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 3);
    EXPECT_FALSE(Pools().CanPoolLoad("Ball_1")) << "registered only once filled";
    Settle();
    ASSERT_TRUE(Pools().CanPoolLoad("Ball_1"));

    const auto& free = Pools().GetDeactiveObject("Ball_1");
    ASSERT_EQ(free.size(), 3u);
    engine::GameObject* folder = scene().Find("Ball_1");
    ASSERT_NE(folder, nullptr);
    for (MnIPools* p : free) {
        engine::GameObject* o = p->PoolObject();
        EXPECT_EQ(o->parent(), folder);
        EXPECT_EQ(p->GetParent(), folder);
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->transform().localPosition(), engine::Vector3::zero());
        EXPECT_NE(p->GetResourcesAsset(), nullptr);
        EXPECT_EQ(dynamic_cast<TestPooled*>(p)->awakes, 1) << "copies wake when made";
    }

    std::vector<TestPooled*> taken;
    // With 3 free copies the pops leave 2, then 1, then 0. The last one refills the list before
    // Pop returns, so 5 is seen instead of 0.
    const std::size_t freeAfter[] = {2, 1, 5};
    for (int i = 0; i < 3; ++i) {
        // The top has to be read before Pop, which takes it off the list that free refers to.
        MnIPools* top = free.back();
        TestPooled* t = Pools().Pop<TestPooled>("Ball_1");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t, dynamic_cast<TestPooled*>(top)) << "the top of the stack goes first";
        EXPECT_TRUE(t->gameObject()->activeSelf());
        EXPECT_EQ(t->switchedOn, 1);
        EXPECT_EQ(free.size(), freeAfter[i])
            << "only the third pop leaves the stack empty, growing it by 5";
        taken.push_back(t);
    }
    // The 3 copies handed out stay under the folder and the growth adds 5, hence 8 children.
    EXPECT_EQ(folder->children().size(), 8u);
    for (MnIPools* p : free) {
        EXPECT_FALSE(IsOn(p));
        EXPECT_EQ(p->GetParent(), folder);
        // Grown copies must carry the same data manager as the first ones, or they would return to
        // a different pool.
        EXPECT_EQ(p->GetObjectPoolDataManager(), taken[0]->GetObjectPoolDataManager());
    }

    TestPooled* fourth = Pools().Pop<TestPooled>("Ball_1");
    ASSERT_NE(fourth, nullptr) << "no waiting for a load";
    EXPECT_EQ(std::set<TestPooled*>(taken.begin(), taken.end()).count(fourth), 0u);
    EXPECT_EQ(free.size(), 4u);
    // One template plus the 3 copies asked for gives 4. The 5 grown copies change neither counter,
    // so a loader that was done stays done while pools grow.
    EXPECT_EQ(Loader().resourcesTotalCount, 4) << "growth is not counted";
    EXPECT_EQ(Loader().resourcesCreateFinishedCount, 4);
}

TEST_F(ObjectPoolTest, PushTakesBackOnceAndResetReturnsOldestFirst) {
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 10);
    Settle();
    const auto& free = Pools().GetDeactiveObject("Ball_1");
    auto* a = Pools().Pop<TestPooled>("Ball_1");
    auto* b = Pools().Pop<TestPooled>("Ball_1");
    auto* c = Pools().Pop<TestPooled>("Ball_1");
    ASSERT_EQ(free.size(), 7u);

    // Three returns of the same object, two through itself and one through the manager, add one
    // entry: 7 free become 8. A second entry would let one object be handed out twice.
    a->Push();
    a->Push();
    Pools().Push("Ball_1", a);
    EXPECT_EQ(free.size(), 8u);
    EXPECT_EQ(std::count(free.begin(), free.end(), a), 1);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(Pools().Pop<TestPooled>("Ball_1"), a) << "the most recently returned is on top";

    // a, b, c are handed out in the order b, c, a now; a reset returns them in that order.
    Pools().PoolReset("Ball_1");
    ASSERT_EQ(free.size(), 10u);
    // Taking a again left 7 free copies at indices 0 to 6, so the reset appends its three at 7, 8
    // and 9.
    EXPECT_EQ(free[7], b);
    EXPECT_EQ(free[8], c);
    EXPECT_EQ(free[9], a);
    for (TestPooled* t : {a, b, c}) EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_EQ(free[9]->Pop(), a) << "an object's own Pop takes from its pool";
}

TEST_F(ObjectPoolTest, CountersOfTwoPoolsAndAScreen) {
    int screens = 0;
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 3);
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_2", 2);
    auto op = Loader().LoadRscAsync("Prefabs/UI", "UI_Top", [&](AssetOperation& done) {
        ++screens;
        EXPECT_EQ(done.rscName, "UI_Top");
    });
    ASSERT_NE(op, nullptr);
    // Each pool adds its copies plus one template, and the single load adds one: 4 + 3 + 1 = 8.
    // The total is complete as soon as the calls return, before anything has finished.
    EXPECT_EQ(Loader().resourcesTotalCount, (3 + 1) + (2 + 1) + 1);
    EXPECT_EQ(Loader().resourcesCreateFinishedCount, 0);
    EXPECT_EQ(screens, 0) << "never answered inside the call";
    EXPECT_FALSE(Loader().isDone());

    // Answers arrive between frames in any order; done exactly when the counters meet.
    for (int frame = 0; frame < 10 && !Loader().isDone(); ++frame) {
        // The limit of ten frames keeps a lost answer from hanging the test; the check after the
        // loop fails instead.
        engine->RunSimulatedFrame();
        EXPECT_LE(Loader().resourcesCreateFinishedCount, Loader().resourcesTotalCount);
        // Checked in each frame, so being done too early, say at 7 of 8, fails as surely as never
        // being done.
        EXPECT_EQ(Loader().isDone(), Loader().resourcesCreateFinishedCount == 8);
        engine::AssetStore::Instance().WaitIdle();
    }
    EXPECT_TRUE(Loader().isDone());
    EXPECT_EQ(Loader().resourcesCreateFinishedCount, 8);
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(Pools().CanPoolLoad("Ball_1"));
    EXPECT_TRUE(Pools().CanPoolLoad("Ball_2"));
    // Extra frames give a repeated completion the chance to show up.
    engine->RunFrames(3);
    EXPECT_EQ(screens, 1) << "a completion runs once";
}

TEST_F(ObjectPoolTest, RefusedAndUnfinishedLoads) {
    // An empty name is refused before anything is counted, by the loader and by the pools.
    EXPECT_EQ(Loader().LoadRscAsync("Prefabs/UI", ""), nullptr);
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "", 5);
    EXPECT_EQ(Loader().resourcesTotalCount, 0);
    // One error comes from the direct call and one from the pool request, which passes through the
    // same loader check.
    EXPECT_EQ(ErrorsWith("[LoadRscAsync] Error!! RscName is Empty."), 2);
    // Taken after the loader has been used, so its own object cannot show up as a difference in
    // the comparison at the end.
    const std::size_t objects = scene().ObjectCount();

    // A missing asset is reported and never counts as finished.
    bool called = false;
    Loader().LoadRscAsync("Prefabs/UI", "UI_Missing", [&](AssetOperation&) { called = true; });
    Settle();
    engine->RunFrames(5);
    EXPECT_FALSE(called);
    EXPECT_EQ(ErrorsWith("[LoadRscAsync] Error!! RscKey is Null. rscKey : Prefabs/UI/UI_Missing"),
              1);
    // The request was counted but will not finish, so 0 of 1 remains and isDone stays false even
    // after more frames.
    EXPECT_EQ(Loader().resourcesTotalCount, 1);
    EXPECT_EQ(Loader().resourcesCreateFinishedCount, 0);
    EXPECT_FALSE(Loader().isDone());
    EXPECT_EQ(scene().ObjectCount(), objects);
}

TEST_F(ObjectPoolTest, TemplateWithoutPoolComponentStopsThePool) {
    bool completed = false;
    Pools().CreatePrefabsLoadAsync("Prefabs/Plain", "Plain", 3, [&] { completed = true; });
    Settle();
    // Three copies were asked for but one error is expected: the first copy without the component
    // ends the filling.
    EXPECT_EQ(ErrorsWith("[ObjectPoolDataManager] Can't find a Component. [MnIPoos]. "
                         "resourcesName : Plain"),
              1)
        << "stops at the first copy";
    EXPECT_FALSE(Pools().CanPoolLoad("Plain"));
    EXPECT_FALSE(completed);
    // One template and 3 copies were counted in advance, so the total stays at 4 although the pool
    // never comes to exist.
    EXPECT_EQ(Loader().resourcesTotalCount, 4);
    EXPECT_EQ(Loader().resourcesCreateFinishedCount, 1) << "the template loaded, no copy counts";
    EXPECT_FALSE(Loader().isDone());

    // A pool of an asset that is not a template fails the same way.
    Pools().CreatePrefabsLoadAsync("TableDatas", "t_ball", 2);
    Settle();
    EXPECT_FALSE(Pools().CanPoolLoad("t_ball"));
    // Here the load itself succeeds and the copying fails, which is reported with a different
    // message, again once for the 2 copies asked for.
    EXPECT_EQ(ErrorsWith("[ObjectPoolDataManager] Can't create a copy. resourcesName : t_ball"), 1);
}

TEST_F(ObjectPoolTest, SecondPoolUnderTheSameNameFails) {
    int completions = 0;
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 3, [&] { ++completions; });
    Settle();
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 2);
    Settle();
    EXPECT_EQ(
        ErrorsWith("[ObjectPoolManager] A pool is already registered. resourcesName : Ball_1"), 1);
    // The refused pool must not run the completion left over from the first request.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Pools().GetDeactiveObject("Ball_1").size(), 3u) << "the first pool stays";
    // Destroyed objects leave the scene at the end of a frame, so one has to run before the
    // folders are counted.
    engine->RunSimulatedFrame();
    int folders = 0;
    // Both folders carried the pool's name, so a leftover one would make the count 2.
    for (engine::GameObject* root : scene().RootObjects()) folders += root->name() == "Ball_1";
    EXPECT_EQ(folders, 1) << "the refused pool's folder and copies are destroyed";
    for (MnIPools* p : Pools().GetDeactiveObject("Ball_1")) EXPECT_TRUE(p->PoolObject()->IsAlive());

    // Replacing a pool: destroy it first, then create the new one.
    Pools().PoolDestroy("Ball_1");
    // The name is free at once. The new pool can be requested without running a frame for the old
    // folder to go.
    EXPECT_FALSE(Pools().CanPoolLoad("Ball_1"));
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 2);
    Settle();
    EXPECT_EQ(Pools().GetDeactiveObject("Ball_1").size(), 2u);
}

TEST_F(ObjectPoolTest, CompletionSlotIsCalledByEveryLaterPool) {
    int first = 0, second = 0;
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 1, [&] { ++first; });
    Settle();
    EXPECT_EQ(first, 1);
    // No completion is passed here, so the one from the first pool stays in place and runs again.
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_2", 1);
    Settle();
    EXPECT_EQ(first, 2) << "the slot is never cleared";

    // A completion given while others are loading replaces theirs for all that finish later.
    Pools().PoolDestroy("Ball_1");
    Pools().PoolDestroy("Ball_2");
    engine->RunSimulatedFrame();
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 1, [&] { ++first; });
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_2", 1, [&] { ++second; });
    Settle();
    EXPECT_EQ(first, 2);
    // Both pools finish after the second request replaced the slot, so second runs twice and first
    // stays at 2.
    EXPECT_EQ(second, 2);
}

TEST_F(ObjectPoolTest, MissingPoolsAndDestroyedObjects) {
    EXPECT_EQ(Pools().Pop<TestPooled>("Nothing"), nullptr);
    EXPECT_TRUE(Pools().GetDeactiveObject("Nothing").empty());
    Pools().PoolReset("Nothing");
    Pools().Push("Nothing", nullptr);
    Pools().PoolDestroy("Nothing");
    // Five calls name the missing pool and four errors are expected, so one of them answers
    // without reporting.
    EXPECT_EQ(ErrorsWith("Can't find a pool. resourcesName : Nothing"), 4);

    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 4);
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_2", 0);
    Settle();
    EXPECT_EQ(Pools().Pop<OtherPooled>("Ball_1"), nullptr) << "wrong type";
    // Pop has to put the object back when the requested type does not match, or the copy would be
    // lost to the pool.
    EXPECT_EQ(Pools().GetDeactiveObject("Ball_1").size(), 4u) << "and the object went back";
    EXPECT_TRUE(Pools().CanPoolLoad("Ball_2"));
    EXPECT_EQ(Pools().Pop<TestPooled>("Ball_2"), nullptr) << "a pool made with no copies is empty";

    // A copy destroyed by someone else leaves its pool's lists.
    auto* held = Pools().Pop<TestPooled>("Ball_1");
    MnIPools* doomed = Pools().GetDeactiveObject("Ball_1").back();
    // One free copy and one handed-out copy are destroyed, to cover both kinds of bookkeeping. Of
    // 4 copies, 1 is out and 1 free one is destroyed, so 2 remain free.
    scene().Destroy(doomed->PoolObject());
    scene().Destroy(held->gameObject());
    engine->RunSimulatedFrame();
    EXPECT_EQ(Pools().GetDeactiveObject("Ball_1").size(), 2u);
    // Eight pops go well past the 2 free copies: the second and the seventh each empty the list
    // and grow it by 5. A dead entry left in the list would surface here.
    for (int i = 0; i < 8; ++i) {
        auto* t = Pools().Pop<TestPooled>("Ball_1");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->gameObject()->IsAlive());
    }

    // Destroying a pool takes its folder and copies at the end of the frame.
    engine::Ref<engine::GameObject> folder = scene().Find("Ball_1");
    Pools().PoolDestroy("Ball_1");
    EXPECT_FALSE(Pools().CanPoolLoad("Ball_1"));
    engine->RunSimulatedFrame();
    // The Ref turns false once its object is gone; a raw pointer could not be tested after the
    // destruction.
    EXPECT_FALSE(folder);

    // A forgotten pool still takes its own objects back.
    Pools().CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_1", 2);
    Settle();
    auto* out = Pools().Pop<TestPooled>("Ball_1");
    Pools().Reset();
    EXPECT_FALSE(Pools().CanPoolLoad("Ball_1"));
    EXPECT_FALSE(Pools().CanPoolLoad("Ball_2"));
    // The manager no longer knows the name, so the return has to go through the data manager that
    // the object itself holds.
    out->Push();
    EXPECT_FALSE(out->gameObject()->activeSelf());
    // One copy was still free and the returned one makes 2.
    EXPECT_EQ(out->GetObjectPoolDataManager()->GetDeactiveObject().size(), 2u);
}

}  // namespace
