/*
 * Keeps a non-owning pointer to the installed sink and falls back to a trace writer built on first
 * use. Instance looks the pointer up anew, so a replacement takes effect at the next call.
 */
#include "data/IAchievementSink.h"

#include "engine/Trace.h"

namespace {

class TraceSink final : public IAchievementSink {
public:
    void UnlockAchievement(const std::string& achievementKey) override {
        engine::Trace::Emit("achievement", {{"op", "unlock"}, {"key", achievementKey}});
    }
};

IAchievementSink* g_installed = nullptr;

}  // namespace

IAchievementSink& IAchievementSink::Instance() {
    static TraceSink trace;
    return g_installed ? *g_installed : trace;
}

void IAchievementSink::SetInstance(IAchievementSink* sink) {
    g_installed = sink;
}
