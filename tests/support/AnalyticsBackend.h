#pragma once
// The backend stand-in on a fresh data folder of its own, for screen tests that check the
// analytics events: the backend's analytics write every event with its parameters to the trace.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "sdk/backend/Backend.h"
#include "services/FirebaseManager.h"
#include "support/TempDir.h"

namespace test_support {

class AnalyticsBackend {
public:
    // Makes the folder, hands it to the backend and waits until the backend is available;
    // `settle` lets the workers answer and runs the frame that delivers it.
    void Start(const std::string& name, const std::function<void()>& settle) {
        m_dir.emplace(name);
        sdk::backend::BackendOptions options;
        options.dataDir = m_dir->path();
        options.dependencyStatus = 0;
        FirebaseManager::SetBackendOptions(options);
        int status = -1;
        FirebaseManager::Instance()->Initialized([&status](int s) { status = s; });
        for (int i = 0; i < 60 && status == -1; ++i) settle();
        ASSERT_EQ(status, FirebaseManager::kAvailable);
    }
    // The default backend again; the folder goes.
    void Stop() {
        FirebaseManager::SetBackendOptions(std::nullopt);
        m_dir.reset();
    }

private:
    std::optional<TempDir> m_dir;
};

}  // namespace test_support
