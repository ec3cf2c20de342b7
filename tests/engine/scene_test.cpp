/*
 * Checks the scene's object model: the order of lifecycle callbacks, deferred destruction,
 * lookups, the hierarchy with its transforms, and the queue that brings work to the main thread.
 * Recorder components append "name:Event" entries to the shared log, which the tests compare after
 * stepping frames. Awake, OnEnable and OnDisable show up during the call that causes them, while
 * Start, Update and the destruction of objects need a frame to run. Tests that outlive an object
 * watch it through a Ref, since the raw pointer dangles once the frame has destroyed it.
 */
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;
using Log = std::vector<std::string>;

class SceneTest : public EngineTest {};

TEST_F(SceneTest, LifecycleOrderOnActiveObject) {
    GameObject* o = scene().CreateGameObject("A");
    o->AddComponent<Recorder>(&log, "a");
    // Awake and OnEnable run inside AddComponent; Start waits for the frame.
    EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable"}));
    engine->RunSimulatedFrame();
    engine->RunSimulatedFrame();
    EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));
    scene().Destroy(o);
    EXPECT_TRUE(o->IsAlive()) << "destruction waits for the end of the frame";
    // Taken while the object is still alive; it turns false once the object is gone, when o itself
    // may no longer be used.
    Ref<GameObject> ref(o);
    engine->RunSimulatedFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.back(), "a:OnDestroy");
    EXPECT_EQ(log[log.size() - 2], "a:OnDisable");
    EXPECT_EQ(log[log.size() - 3], "a:Update") << "the destroy frame still updates";
}

TEST_F(SceneTest, AwakeWaitsForFirstActivationOfHierarchy) {
    GameObject* parent = scene().CreateGameObject("P");
    // The parent is inactive before the child exists, so adding the component below must not
    // trigger Awake, although the child's own active flag is set.
    parent->SetActive(false);
    GameObject* child = scene().CreateGameObject("C", parent);
    child->AddComponent<Recorder>(&log, "c");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    engine->RunFrames(3);
    EXPECT_TRUE(log.empty()) << "nothing runs under an inactive parent";

    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"c:Awake", "c:OnEnable"}));
    // Switching off and on before any frame has run adds an OnDisable and OnEnable pair but no
    // second Awake, and Start stays pending until the frame.
    parent->SetActive(false);
    parent->SetActive(true);
    engine->RunSimulatedFrame();
    EXPECT_EQ(log,
              (Log{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable", "c:Start", "c:Update"}))
        << "Awake once, Start once, before the first Update";
}

TEST_F(SceneTest, DisabledComponentSkipsUpdateButKeepsObjectActive) {
    GameObject* o = scene().CreateGameObject("A");
    auto* r = o->AddComponent<Recorder>(&log, "a");
    engine->RunSimulatedFrame();
    r->SetEnabled(false);
    engine->RunFrames(2);
    r->SetEnabled(true);
    engine->RunSimulatedFrame();
    // The two disabled frames leave no entry, and enabling again brings OnEnable without a second
    // Start.
    EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:OnDisable", "a:OnEnable",
                        "a:Update"}));
}

TEST_F(SceneTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        Log* log;
        bool done = false;
        explicit Spawner(Log* l) : log(l) {}
        void Update(float) override {
            // Spawns once only; without the flag the second frame would create another object and
            // add its entries to the log.
            if (done) return;
            done = true;
            GetScene().CreateGameObject("new")->AddComponent<Recorder>(log, "n");
        }
    };
    scene().CreateGameObject("S")->AddComponent<Spawner>(&log);
    engine->RunSimulatedFrame();
    engine->RunSimulatedFrame();
    // Two frames ran but there is one Update: in the frame that created the object only Awake and
    // OnEnable took place.
    EXPECT_EQ(log, (Log{"n:Awake", "n:OnEnable", "n:Start", "n:Update"}));
}

TEST_F(SceneTest, DestroyingParentTakesChildrenAndIsSafeToRepeat) {
    GameObject* p = scene().CreateGameObject("P");
    GameObject* c = scene().CreateGameObject("C", p);
    c->AddComponent<Recorder>(&log, "c");
    Ref<GameObject> pr(p), cr(c);
    // The child is queued on its own account and also goes with its parent, and the parent is
    // queued twice, yet OnDestroy may run just once.
    scene().Destroy(c);
    scene().Destroy(p);
    scene().Destroy(p);
    engine->RunSimulatedFrame();
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnDestroy"), 1);
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(SceneTest, DestroyFromOnDestroyIsFlushedTheSameFrame) {
    struct Chain : Component {
        GameObject* next = nullptr;
        void OnDestroy() override {
            // Runs while the scene is already destroying objects, so this request arrives in the
            // middle of the flush and must still be handled before the frame ends.
            if (next) GetScene().Destroy(next);
        }
    };
    GameObject* a = scene().CreateGameObject("A");
    GameObject* b = scene().CreateGameObject("B");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> br(b);
    scene().Destroy(a);
    engine->RunSimulatedFrame();
    EXPECT_FALSE(br);
}

TEST_F(SceneTest, LookupByNamePathTagAndType) {
    struct Marker : Component {};
    GameObject* panel = scene().CreateGameObject("Panel");
    GameObject* box = scene().CreateGameObject("Box1", panel);
    GameObject* title = scene().CreateGameObject("Title", box);
    title->SetTag("Player");
    title->AddComponent<Marker>();

    // A path given to an object starts at its children, so it leaves out "Panel"; the scene's path
    // starts at a root object, and a bare name there also finds a nested object.
    EXPECT_EQ(panel->Find("Box1/Title"), title);
    EXPECT_EQ(panel->Find("Box1/Nope"), nullptr);
    EXPECT_EQ(scene().Find("Panel/Box1/Title"), title);
    EXPECT_EQ(scene().Find("Title"), title);
    EXPECT_EQ(scene().FindWithTag("Player"), title);
    EXPECT_NE(scene().FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(panel->GetComponentInChildren<Marker>(), title->GetComponent<Marker>());

    // The title keeps its own active flag; it drops out of the global lookups because an ancestor
    // is inactive.
    box->SetActive(false);
    // Global lookups see active objects only; a relative path sees inactive ones too.
    EXPECT_EQ(scene().Find("Title"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Player"), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Marker>(), nullptr);
    EXPECT_NE(scene().FindObjectOfType<Marker>(true), nullptr);
    EXPECT_EQ(panel->Find("Box1/Title"), title);
}

TEST_F(SceneTest, ChildrenKeepOrderAndReparentingMovesActivation) {
    GameObject* a = scene().CreateGameObject("A");
    GameObject* b = scene().CreateGameObject("B");
    b->SetActive(false);
    GameObject* c1 = scene().CreateGameObject("c1", a);
    GameObject* c2 = scene().CreateGameObject("c2", a);
    c2->AddComponent<Recorder>(&log, "c2");
    EXPECT_EQ(a->children(), (std::vector<GameObject*>{c1, c2}));
    c2->transform().SetAsFirstSibling();
    EXPECT_EQ(a->children(), (std::vector<GameObject*>{c2, c1}));

    // The move puts an active object under an inactive parent, so OnDisable comes from within
    // SetParent, without waiting for a frame.
    c2->transform().SetParent(&b->transform());
    EXPECT_FALSE(c2->activeInHierarchy());
    EXPECT_EQ(log.back(), "c2:OnDisable");
    // A parent can't move under its own descendant.
    b->transform().SetParent(&c2->transform());
    // The refused call leaves b where it was, at the root; accepting it would have closed a loop
    // between b and c2.
    EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(SceneTest, WorldTransformsFollowParents) {
    GameObject* p = scene().CreateGameObject("P");
    GameObject* c = scene().CreateGameObject("C", p);
    p->transform().SetLocalPosition({1, 2, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90 degrees to (0,
    // 2) and moves by (1, 2) to (1, 4).
    Vector3 w = c->transform().position();
    EXPECT_NEAR(w.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.y, 4.0f, 1e-5f);
    EXPECT_NEAR(c->transform().rotation(), 90.0f, 1e-5f);
    EXPECT_NEAR(c->transform().lossyScale().x, 2.0f, 1e-5f);

    // Setting a world position goes back through the parent: (-3, 2) less (1, 2) is (-4, 0),
    // turned back it is (0, 4), and halved it gives the local position (0, 2).
    c->transform().SetPosition({-3, 2, 0});
    EXPECT_NEAR(c->transform().position().x, -3.0f, 1e-5f);
    EXPECT_NEAR(c->transform().position().y, 2.0f, 1e-5f);

    // Re-parenting keeps the world placement by default.
    c->transform().SetParent(nullptr);
    // Without a parent, local and world values are the same, so the local position changes from
    // (0, 2) to (-3, 2) to keep the object in place.
    EXPECT_NEAR(c->transform().localPosition().x, -3.0f, 1e-5f);
    EXPECT_NEAR(c->transform().localRotation(), 90.0f, 1e-5f);
}

TEST_F(SceneTest, MainThreadQueueRunsPostsAtTheNextFrameStart) {
    int ran = 0;
    std::thread worker([&] { engine->GetMainThreadQueue().Post([&] { ++ran; }); });
    // Joining first makes sure the post is in the queue, so the zero below shows that posting
    // alone runs nothing. The counter needs no lock, as the callback runs in the frame and not on
    // the worker.
    worker.join();
    EXPECT_EQ(ran, 0);
    engine->RunSimulatedFrame();
    EXPECT_EQ(ran, 1);
    // A completion that posts again waits for the following frame.
    engine->GetMainThreadQueue().Post(
        [&] { engine->GetMainThreadQueue().Post([&] { ran += 10; }); });
    engine->RunSimulatedFrame();
    EXPECT_EQ(ran, 1);
    engine->RunSimulatedFrame();
    // Adding 10 tells the inner post from the first one: 1 + 10 = 11 means that each ran once.
    EXPECT_EQ(ran, 11);
}
