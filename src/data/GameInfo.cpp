/*
 * Derives the current time and the player's identity from shared state: server time is the stored
 * ServerTime plus the seconds an installed source reports, and the identity is the first usable
 * address on the account, else its uid.
 */
#include "data/GameInfo.h"

#include <chrono>

#include "engine/replay/Tape.h"

namespace {

std::function<double()>& ElapsedSource() {
    static std::function<double()> source;
    return source;
}

bool IsAddress(const std::string& email) {
    // The literal text "null" counts as no address, just like an empty string.
    return !email.empty() && email != "null";
}

}  // namespace

DateTime GameInfo::GetNowTime() {
    // The device clock is an outside answer: a replay reads the recorded one.
    return engine::replay::Tape::SystemNow();
}

DateTime GameInfo::GetServerTime() {
    // Without a source the elapsed time is 0 and ServerTime comes back unchanged.
    const double seconds = ElapsedSource() ? ElapsedSource()() : 0.0;
    return ServerTime +
           std::chrono::duration_cast<DateTime::duration>(std::chrono::duration<double>(seconds));
}

void GameInfo::SetServerTimeElapsedSource(std::function<double()> secondsSinceServerTime) {
    ElapsedSource() = std::move(secondsSinceServerTime);
}

std::string GameInfo::GetUserId() {
    if (IsAddress(account.email)) return account.email;
    if (IsAddress(account.emailWithFirebase)) return account.emailWithFirebase;
    return account.uid;
}

bool GameInfo::IsAccountLinked() {
    return IsAddress(account.email) || IsAddress(account.emailWithFirebase);
}
