#pragma once
// One state of a StateManager's machine, as a plain object: a class named like its state
// value whose handler methods carry that name (see MnHandlerTable.h for how they are listed).
// State objects are made with std::make_shared, so a sequence they started keeps them alive
// until it ends even after the manager dropped them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Routine.h"
#include "framework/MnHandlerTable.h"
#include "framework/StateValue.h"

class StateManager;

class FSMBase : public std::enable_shared_from_this<FSMBase> {
public:
    using MnHandlerRoot = FSMBase;
    static constexpr bool kMnHasHitHandler = false;
    using SequenceHandler = MnHandler<FSMBase, engine::Routine()>;
    using StepHandler = MnHandler<FSMBase, void(float)>;
    using ContactHandler = MnHandler<FSMBase, void(engine::Collider2D&)>;

    FSMBase() = default;
    virtual ~FSMBase() = default;
    FSMBase(const FSMBase&) = delete;
    FSMBase& operator=(const FSMBase&) = delete;

    // Stores the state this object stands for, sets every slot to its default, binds the
    // state's handlers and starts its enter sequence on the routine host (first step inside
    // this call).
    void Initialize(StateValue currentState);
    StateValue GetCurrentState() const { return _currentState; }
    // No current state, every slot at its empty default.
    void Reset();

    template <class T>
    T SettingMethod(std::string_view funtionName, T doNothing) {
        return MnBindHandler(this, MnGetHandlerTable().Find(funtionName), std::move(doNothing));
    }
    static std::string GetMethodName(const StateValue& _state, std::string_view fnName) {
        return MnMethodName(_state, fnName);
    }

    static const MnHandlerTable<FSMBase>& MnHandlerTableOf();
    virtual const MnHandlerTable<FSMBase>& MnGetHandlerTable() const { return MnHandlerTableOf(); }

protected:
    StateValue _currentState;

public:
    StepHandler FSM_OnUpdate;
    StepHandler FSM_OnFixedUpdate;
    ContactHandler FSM_OnContactEnter;
    ContactHandler FSM_OnContactStay;
    ContactHandler FSM_OnContactExit;
    SequenceHandler FSM_ExitState;

private:
    friend class StateManager;
    void SetState();
    void SetDefaults();
    // Runs the handler's sequence on the routine host, named after the handler.
    void StartOnHost(const SequenceHandler& handler);
};
