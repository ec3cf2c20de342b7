#pragma once
// Screens over a fresh in-memory preference store sealed with keys of the test's own, with the
// tables loaded and effects registered: for screens that save the profile or show rewards.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "data/LocalDataStorage.h"
#include "data/Settings.h"
#include "data/TableManager.h"
#include "flow/presentation/Effect.h"

namespace screens_test {

class StoredScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        LocalDataStorage::Close();
        shipped = Settings::Current();
        Settings keys = shipped;
        keys.prefsCipherKey1 = keys.prefsCipherKey2 = keys.prefsCipherKey3 = "testkey1";
        keys.prefsCipherKey4 = keys.prefsCipherKey5 = "testkey2";
        Settings::Set(keys);
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        TableManager::LoadTableAsync();
        for (int i = 0; i < 20 && !TableManager::isDone(); ++i) Settle();
        ASSERT_TRUE(TableManager::isDone());
        Effect::RegisterTemplateType();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        LocalDataStorage::Close();
        Settings::Set(shipped);
    }

    Settings shipped;  // the settings as the game ships them, put back after the test
};

}  // namespace screens_test
