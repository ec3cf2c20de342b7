#pragma once
// Base of every manager: one registered instance per class, found in the scene or created on
// first use, reached from anywhere through Instance(). Main thread only; nothing is locked.
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "framework/MnTypeName.h"

template <class T>
class MnSingleton : public engine::Component {
public:
    // The registered instance; found or created when there is none. Never null. A stored
    // instance whose object has been destroyed counts as none. Creation code belongs in
    // Kel_OnAwake (or Awake), never in the C++ constructor: the component must already be on
    // its object for a lookup from inside creation code to find it.
    static T* Instance() {
        if (T* registered = _instance.Get()) return registered;
        return CreateInstance();
    }

    // Registers an instance if there is none (an active one placed in the scene is adopted,
    // else a new object named after the full type name gets a T) and returns it.
    static T* CreateInstance() {
        if (T* registered = _instance.Get()) return registered;
        engine::Scene& scene = engine::Engine::Current().GetScene();
        if (T* placed = scene.FindObjectOfType<T>()) {
            _instance = placed;
            return placed;
        }
        engine::GameObject* object = scene.CreateGameObject(MnTypeName<T>());
        // Awake runs inside AddComponent; a lookup from there finds this component in the
        // scene and registers it, so no second object is made.
        T* created = object->template AddComponent<T>();
        if (!_instance.Get()) _instance = created;
        return _instance.Get();
    }

    // The registered instance if there is one; never creates. For teardown paths.
    static T* ExistingInstance() { return _instance.Get(); }

    // Marks the object of Instance() (not of the receiver) as one that outlives a scene
    // change. The game has one scene, so this is a marker; reading Instance() here is what
    // registers a manager from inside its own creation code.
    void DontDestroyOnLoad() { static_cast<MnSingleton&>(*Instance())._dontDestroyOnLoad = true; }
    bool IsDontDestroyOnLoad() const { return _dontDestroyOnLoad; }

    // Once, at creation (synchronously, inside whatever created or activated the object).
    virtual void Kel_OnAwake() {}
    // Once, before the first Kel_OnUpdate.
    virtual void Kel_OnStart() {}
    // At destruction; managers are never destroyed during play.
    virtual void Kel_OnDestroy() {}
    // Every frame while active; deltaTime in seconds, scaled by the time scale.
    virtual void Kel_OnUpdate(float /*deltaTime*/) {}

    void Awake() override { Kel_OnAwake(); }
    void Start() override { Kel_OnStart(); }
    void Update(float deltaTime) override { Kel_OnUpdate(deltaTime); }
    void OnDestroy() override { Kel_OnDestroy(); }

private:
    static inline engine::Ref<T> _instance;
    bool _dontDestroyOnLoad = false;
};
