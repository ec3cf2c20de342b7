/*
 * Checks how a subject delivers messages to its registered observers: order, duplicates, changes
 * made during delivery and observers that are destroyed. Each Listener writes a line into a shared
 * log and may then run a callback that alters the subject's list. The subject is given plain
 * pointers and doesn't own the observers.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>

#include "FrameworkFixture.h"
#include "engine/Math.h"
#include "framework/IObserver.h"
#include "framework/ISubject.h"

namespace {

struct Listener : IObserver {
    Listener(Steps* log, std::string name) : log(log), name(std::move(name)) {}
    void ReceviedMessage(Message message, const std::any& customData) override {
        std::string entry = name + " " + MnEnumName(message);
        // The pointer form of any_cast yields null for an empty payload or another type, so a
        // plain message gets no position. Vector3{3, 4, 0} sent to "flow" gives "flow BallDestroy
        // at 3,4".
        if (const auto* at = std::any_cast<engine::Vector3>(&customData))
            entry += " at " + std::to_string(static_cast<int>(at->x)) + "," +
                     std::to_string(static_cast<int>(at->y));
        log->push_back(entry);
        // Runs after the entry is logged. Calling an empty std::function would throw, hence the
        // check.
        if (react) react();
    }
    Steps* log;
    std::string name;
    std::function<void()> react;
};

struct Spawner : ISubject {};

}  // namespace

TEST(ObserverTest, EveryObserverOnceInRegistrationOrder) {
    Steps log;
    Spawner subject;
    subject.NofityObserver(Message::LevelClear);  // nobody to tell
    Listener flow(&log, "flow"), coins(&log, "coins"), cannon(&log, "cannon");
    subject.RegisterObserver(&flow);
    subject.RegisterObserver(&coins);
    subject.RegisterObserver(&flow);
    subject.RegisterObserver(&cannon);
    subject.RegisterObserver(nullptr);
    // Five registrations leave three entries: the second flow and the null pointer add nothing.
    EXPECT_EQ(subject.ObserverCount(), 3u);
    subject.NofityObserver(Message::BallDestroy, engine::Vector3{3, 4, 0});
    subject.RemoveObserver(&coins);
    // Removing an observer that is no longer registered has no effect.
    subject.RemoveObserver(&coins);
    subject.NofityObserver(Message::PlayerDie);
    EXPECT_EQ(log, (Steps{"flow BallDestroy at 3,4", "coins BallDestroy at 3,4",
                          "cannon BallDestroy at 3,4", "flow PlayerDie", "cannon PlayerDie"}));
}

TEST(ObserverTest, ChangesDuringDeliveryApplyFromTheNextMessage) {
    Steps log;
    Spawner subject;
    Listener first(&log, "first"), second(&log, "second"), late(&log, "late");
    first.react = [&] {
        subject.RemoveObserver(&second);
        subject.RegisterObserver(&late);
    };
    subject.RegisterObserver(&first);
    subject.RegisterObserver(&second);
    // During this delivery first removes second and adds late, yet neither gets the message: a
    // removal counts at once, an addition from the next message on.
    subject.NofityObserver(Message::LevelClear);
    first.react = nullptr;
    subject.NofityObserver(Message::LevelClear);
    EXPECT_EQ(log, (Steps{"first LevelClear", "first LevelClear", "late LevelClear"}));
}

TEST(ObserverTest, DestroyedObserverIsForgotten) {
    Steps log;
    Spawner subject;
    auto gone = std::make_unique<Listener>(&log, "gone");
    Listener stays(&log, "stays");
    subject.RegisterObserver(gone.get());
    subject.RegisterObserver(&stays);
    // RemoveObserver isn't called. Destroying the observer has to drop its entry, or the next
    // message would go through a dangling pointer.
    gone.reset();
    subject.NofityObserver(Message::PlayerInvincibility);
    EXPECT_EQ(log, (Steps{"stays PlayerInvincibility"}));
    EXPECT_EQ(subject.ObserverCount(), 1u);
}
