/*
 * Creates physics components by type name from JSON properties through ComponentRegistry and
 * checks them with the typed getters. The fixture starts an engine and then registers the physics
 * types, and each test makes its objects in that engine's scene. Good input has to come out as
 * configured components, while bad input has to give a null pointer and an error text that names
 * the property.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/PhysicsComponents.h"
#include "engine/Rigidbody2D.h"
#include "engine/assets/ComponentRegistry.h"

using namespace engine;

class PhysicsTemplateTest : public EngineTest {
protected:
    void SetUp() override {
        // The base SetUp has to run, because until then the engine pointer is null and scene()
        // would dereference it.
        EngineTest::SetUp();
        RegisterPhysicsComponents();
    }
};

TEST_F(PhysicsTemplateTest, PropertiesReachTheComponents) {
    GameObject* o = scene().CreateGameObject("ball");
    std::string error;
    auto* body = dynamic_cast<Rigidbody2D*>(ComponentRegistry::Create(
        "Rigidbody2D", *o,
        {{"bodyType", "Kinematic"}, {"gravityScale", 0.5}, {"mass", 2}, {"freezeRotation", true}},
        &error));
    // The cast gives null both when creation fails and when another type comes back, so this stops
    // before the getters are used.
    ASSERT_NE(body, nullptr) << error;
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(body->mass(), 2.0f);
    EXPECT_TRUE(body->freezeRotation());

    auto* circle = dynamic_cast<CircleCollider2D*>(ComponentRegistry::Create(
        "CircleCollider2D", *o,
        {{"radius", 0.75}, {"isTrigger", true}, {"offset", {0.1, 0.2}}, {"bounciness", 1}},
        &error));
    ASSERT_NE(circle, nullptr) << error;
    EXPECT_FLOAT_EQ(circle->radius(), 0.75f);
    EXPECT_TRUE(circle->isTrigger());
    EXPECT_EQ(circle->offset(), (Vector2{0.1f, 0.2f}));
    EXPECT_FLOAT_EQ(circle->sharedMaterial().bounciness, 1.0f);
    // The circle was created on the object that already holds the body, so it has to report that
    // body as its own.
    EXPECT_EQ(circle->attachedRigidbody(), body);

    auto* box = dynamic_cast<BoxCollider2D*>(
        ComponentRegistry::Create("BoxCollider2D", *o, {{"size", {2, 0.5}}}, &error));
    ASSERT_NE(box, nullptr) << error;
    EXPECT_EQ(box->size(), (Vector2{2.0f, 0.5f}));
}

TEST_F(PhysicsTemplateTest, BadValuesAreRefusedWithAReason) {
    struct Case {
        const char* type;
        nlohmann::json properties;
        // Text the error has to contain, so a refusal for an unrelated reason still fails the
        // test.
        const char* mentions;
    };
    const Case cases[] = {
        {"Rigidbody2D", {{"bodyType", "Floating"}}, "bodyType"},
        {"Rigidbody2D", {{"mass", "heavy"}}, "mass"},
        {"CircleCollider2D", {{"radius", -1}}, "radius"},
        {"BoxCollider2D", {{"size", "big"}}, "size"},
    };
    for (const Case& c : cases) {
        GameObject* o = scene().CreateGameObject("x");
        std::string error;
        EXPECT_EQ(ComponentRegistry::Create(c.type, *o, c.properties, &error), nullptr) << c.type;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}
