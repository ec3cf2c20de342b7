#pragma once
// Binding of state handlers by name. A state-holding class lists its handler methods in a
// table; each method is named "<state>_<kind>" and the table keys it by that very name, so
// the lookup for (state, kind) is the lookup of GetMethodName(state, kind):
//
//     class Ball : public BallBase {
//         MN_FSM_HANDLERS(Ball, BallBase,
//                         MN_HANDLER(BallStateMove_EnterState),
//                         MN_HANDLER(BallStateMove_OnFixedUpdate))
//     public:
//         ...
//         engine::Routine BallStateMove_EnterState();
//         void BallStateMove_OnFixedUpdate(float fixedDeltaTime);
//     };
//
// MN_FSM_HANDLERS goes at the top of the class body and leaves the access private. A class's
// table is searched first, then its base's (the tables chain like the classes). A handler's
// kind comes from its name's suffix and its signature is checked against the kind when the
// class compiles. A method that is not listed is never bound; a listed name for a value the
// enumeration does not have is simply never asked for.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "framework/StateValue.h"

namespace engine {
class Collider2D;
struct Collision2D;
}  // namespace engine

enum class MnHandlerKind : unsigned char {
    EnterState,
    OnUpdate,
    OnFixedUpdate,
    OnContactEnter,
    OnContactStay,
    OnContactExit,
    OnHitEnter,
    ExitState,
    Invalid,
};
inline constexpr std::size_t kMnHandlerKindCount = 8;

constexpr std::string_view MnHandlerKindName(MnHandlerKind kind) {
    switch (kind) {
        case MnHandlerKind::EnterState:
            return "EnterState";
        case MnHandlerKind::OnUpdate:
            return "OnUpdate";
        case MnHandlerKind::OnFixedUpdate:
            return "OnFixedUpdate";
        case MnHandlerKind::OnContactEnter:
            return "OnContactEnter";
        case MnHandlerKind::OnContactStay:
            return "OnContactStay";
        case MnHandlerKind::OnContactExit:
            return "OnContactExit";
        case MnHandlerKind::OnHitEnter:
            return "OnHitEnter";
        case MnHandlerKind::ExitState:
            return "ExitState";
        case MnHandlerKind::Invalid:
            break;
    }
    return {};
}

// The kind named by a handler's suffix ("BallStateMove_OnFixedUpdate" → OnFixedUpdate).
constexpr MnHandlerKind MnHandlerKindOf(std::string_view methodName) {
    for (std::size_t k = 0; k < kMnHandlerKindCount; ++k) {
        const auto kind = static_cast<MnHandlerKind>(k);
        const std::string_view suffix = MnHandlerKindName(kind);
        if (methodName.size() > suffix.size() + 1 && methodName.ends_with(suffix) &&
            methodName[methodName.size() - suffix.size() - 1] == '_')
            return kind;
    }
    return MnHandlerKind::Invalid;
}

// "{0}_{1}": the state's member name, an underscore, the kind.
std::string MnMethodName(const StateValue& state, std::string_view kind);

template <MnHandlerKind K>
struct MnHandlerSignature;
template <>
struct MnHandlerSignature<MnHandlerKind::EnterState> {
    using type = engine::Routine();
};
template <>
struct MnHandlerSignature<MnHandlerKind::ExitState> {
    using type = engine::Routine();
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnUpdate> {
    using type = void(float);
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnFixedUpdate> {
    using type = void(float);
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnContactEnter> {
    using type = void(engine::Collider2D&);
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnContactStay> {
    using type = void(engine::Collider2D&);
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnContactExit> {
    using type = void(engine::Collider2D&);
};
template <>
struct MnHandlerSignature<MnHandlerKind::OnHitEnter> {
    using type = void(const engine::Collision2D&);
};

// Kinds that share a signature share a shape; a handler binds only to a slot of its shape.
enum class MnHandlerShape : unsigned char { Sequence, Step, Contact, Hit };
constexpr MnHandlerShape MnShapeOf(MnHandlerKind kind) {
    switch (kind) {
        case MnHandlerKind::EnterState:
        case MnHandlerKind::ExitState:
            return MnHandlerShape::Sequence;
        case MnHandlerKind::OnUpdate:
        case MnHandlerKind::OnFixedUpdate:
            return MnHandlerShape::Step;
        case MnHandlerKind::OnHitEnter:
            return MnHandlerShape::Hit;
        default:
            return MnHandlerShape::Contact;
    }
}
template <class Sig>
struct MnSignatureShape;
template <>
struct MnSignatureShape<engine::Routine()> {
    static constexpr auto value = MnHandlerShape::Sequence;
};
template <>
struct MnSignatureShape<void(float)> {
    static constexpr auto value = MnHandlerShape::Step;
};
template <>
struct MnSignatureShape<void(engine::Collider2D&)> {
    static constexpr auto value = MnHandlerShape::Contact;
};
template <>
struct MnSignatureShape<void(const engine::Collision2D&)> {
    static constexpr auto value = MnHandlerShape::Hit;
};

// A handler slot: a method bound to its state holder, or the kind's empty default (does
// nothing; a sequence kind yields a routine that ends at once). Always callable.
template <class Root, class Sig>
class MnHandler;

template <class Root, class R, class... A>
class MnHandler<Root, R(A...)> {
public:
    using Signature = R(A...);
    using Thunk = R (*)(Root*, A...);
    static constexpr MnHandlerShape kShape = MnSignatureShape<Signature>::value;

    constexpr MnHandler() = default;
    MnHandler(Root* target, Thunk thunk, std::string_view name)
        : _target(target), _thunk(thunk), _name(name) {}

    R operator()(A... args) const {
        if (_thunk) return _thunk(_target, std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R();
    }
    bool IsDefault() const { return _thunk == nullptr; }
    // The bound method's name; empty for the default.
    std::string_view Name() const { return _name; }

private:
    Root* _target = nullptr;
    Thunk _thunk = nullptr;
    std::string_view _name;
};

template <class Root>
struct MnHandlerEntry {
    std::string_view name;
    MnHandlerKind kind;
    void (*thunk)();  // MnHandler<Root, signature of kind>::Thunk, erased
};

template <class Member>
struct MnMemberTraits;
template <class C, class R, class... A>
struct MnMemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Signature = R(A...);
};
template <class C, class R, class... A>
struct MnMemberTraits<R (C::*)(A...) noexcept> {
    using Class = C;
    using Signature = R(A...);
};

template <class Root, auto Method, class Sig>
struct MnThunk;
template <class Root, auto Method, class R, class... A>
struct MnThunk<Root, Method, R(A...)> {
    static R Call(Root* target, A... args) {
        using Class = typename MnMemberTraits<decltype(Method)>::Class;
        return (static_cast<Class*>(target)->*Method)(std::forward<A>(args)...);
    }
};

template <class Root, auto Method, MnHandlerKind Kind>
MnHandlerEntry<Root> MnMakeHandler(std::string_view name) {
    static_assert(Kind != MnHandlerKind::Invalid,
                  "a handler is named <state>_<kind>, kind one of EnterState, OnUpdate, "
                  "OnFixedUpdate, OnContactEnter, OnContactStay, OnContactExit, OnHitEnter, "
                  "ExitState");
    static_assert(Kind != MnHandlerKind::OnHitEnter || Root::kMnHasHitHandler,
                  "this kind of state holder has no OnHitEnter handler");
    using Traits = MnMemberTraits<decltype(Method)>;
    static_assert(std::is_base_of_v<Root, typename Traits::Class>,
                  "a handler is a method of the state holder");
    using Expected = typename MnHandlerSignature<Kind>::type;
    static_assert(std::is_same_v<typename Traits::Signature, Expected>,
                  "the handler's signature does not match its kind");
    using Handler = MnHandler<Root, Expected>;
    typename Handler::Thunk thunk = &MnThunk<Root, Method, Expected>::Call;
    return MnHandlerEntry<Root>{name, Kind, reinterpret_cast<void (*)()>(thunk)};
}

// The handler of a slot type bound to target, or doNothing when there is no entry or the
// entry's kind has another signature.
template <class Handler, class Root>
Handler MnBindHandler(Root* target, const MnHandlerEntry<Root>* entry, Handler doNothing) {
    if (!entry || MnShapeOf(entry->kind) != Handler::kShape) return doNothing;
    return Handler(target, reinterpret_cast<typename Handler::Thunk>(entry->thunk), entry->name);
}

template <class Root>
class MnHandlerTable {
public:
    using Entry = MnHandlerEntry<Root>;
    // The entries of each kind for one state, indexed by MnHandlerKind; null for none.
    using Resolved = std::array<const Entry*, kMnHandlerKindCount>;

    MnHandlerTable(const MnHandlerTable* parent, std::initializer_list<Entry> entries)
        : _parent(parent), _entries(entries) {}

    // This class's entry of that name, else the nearest base's.
    const Entry* Find(std::string_view name) const {
        for (const MnHandlerTable* t = this; t; t = t->_parent)
            for (const Entry& e : t->_entries)
                if (e.name == name) return &e;
        return nullptr;
    }

    // Every kind's entry for a state, looked up by name once per state and remembered (the
    // tables never change), so a state change builds no names.
    Resolved Resolve(const StateValue& state) const {
        for (const auto& [key, resolved] : _cache)
            if (key == state) return resolved;
        Resolved resolved{};
        for (std::size_t k = 0; k < kMnHandlerKindCount; ++k)
            resolved[k] =
                Find(MnMethodName(state, MnHandlerKindName(static_cast<MnHandlerKind>(k))));
        _cache.emplace_back(state, resolved);
        return resolved;
    }

private:
    const MnHandlerTable* _parent;
    std::vector<Entry> _entries;
    mutable std::vector<std::pair<StateValue, Resolved>> _cache;
};

// Binds every slot of `holder` for `state`, in the fixed order of the kinds ("OnUpdate",
// "OnFixedUpdate", the three contact kinds, the hit kind where the holder has one, "ExitState"),
// and answers the state's enter handler, which the caller starts once the slots are bound.
template <class Holder>
typename Holder::SequenceHandler MnBindStateSlots(Holder* holder, const StateValue& state) {
    using H = Holder;
    const auto handlers = holder->MnGetHandlerTable().Resolve(state);
    auto entry = [&](MnHandlerKind kind) { return handlers[static_cast<std::size_t>(kind)]; };
    auto enter =
        MnBindHandler(holder, entry(MnHandlerKind::EnterState), typename H::SequenceHandler{});
    holder->FSM_OnUpdate =
        MnBindHandler(holder, entry(MnHandlerKind::OnUpdate), typename H::StepHandler{});
    holder->FSM_OnFixedUpdate =
        MnBindHandler(holder, entry(MnHandlerKind::OnFixedUpdate), typename H::StepHandler{});
    holder->FSM_OnContactEnter =
        MnBindHandler(holder, entry(MnHandlerKind::OnContactEnter), typename H::ContactHandler{});
    holder->FSM_OnContactStay =
        MnBindHandler(holder, entry(MnHandlerKind::OnContactStay), typename H::ContactHandler{});
    holder->FSM_OnContactExit =
        MnBindHandler(holder, entry(MnHandlerKind::OnContactExit), typename H::ContactHandler{});
    if constexpr (H::kMnHasHitHandler)
        holder->FSM_OnHitEnter =
            MnBindHandler(holder, entry(MnHandlerKind::OnHitEnter), typename H::HitHandler{});
    holder->FSM_ExitState =
        MnBindHandler(holder, entry(MnHandlerKind::ExitState), typename H::SequenceHandler{});
    return enter;
}

#define MN_FSM_HANDLERS(Self, Base, ...)                                                       \
public:                                                                                        \
    static const ::MnHandlerTable<typename Base::MnHandlerRoot>& MnHandlerTableOf() {          \
        using MnSelf [[maybe_unused]] = Self;                                                  \
        using MnRoot [[maybe_unused]] = typename Base::MnHandlerRoot;                          \
        static const ::MnHandlerTable<MnRoot> table(&Base::MnHandlerTableOf(), {__VA_ARGS__}); \
        return table;                                                                          \
    }                                                                                          \
    const ::MnHandlerTable<typename Base::MnHandlerRoot>& MnGetHandlerTable() const override { \
        return MnHandlerTableOf();                                                             \
    }                                                                                          \
                                                                                               \
private:

#define MN_HANDLER(Method) \
    ::MnMakeHandler<MnRoot, &MnSelf::Method, ::MnHandlerKindOf(#Method)>(#Method)
