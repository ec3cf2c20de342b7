#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "StandinFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "sdk/backend/IdToken.h"
#include "sdk/identity/AccountPicker.h"
#include "sdk/identity/SignInClient.h"
#include "sdk/identity/TextField.h"

namespace {

using sdk::identity::AccountPicker;
using sdk::identity::SignInClient;
using sdk::identity::SignInResult;
using sdk::identity::SignInSettings;
using sdk::identity::SignInStatus;
using sdk::identity::TextField;

void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class PickerTest : public standintest::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        SignInSettings s;
        s.dataDir = dataDir;
        s.picker = sdk::ScreenMode::Shown;
        s.accountEmail = "never@used.example";  // a screen ignores the headless answer
        client = std::make_unique<SignInClient>(s);
    }
    void TearDown() override {
        client.reset();
        StandinTest::TearDown();
    }

    // Starts a sign-in; the picker is open when this returns.
    AccountPicker* Open() {
        result.reset();
        client->SignIn([this](const SignInResult& r) { result = r; });
        AccountPicker* picker = client->OpenPicker();
        EXPECT_NE(picker, nullptr);
        return picker;
    }
    bool Answered() {
        return RunUntil([&] { return result.has_value(); });
    }
    std::string Label(AccountPicker* picker) {
        return picker->gameObject()->Find("Panel/Email/Text")->GetComponent<engine::Text>()->text;
    }

    std::unique_ptr<SignInClient> client;
    std::optional<SignInResult> result;
};

TEST_F(PickerTest, TypingThroughSdlEventsAndEnterSignsIn) {
    AccountPicker* picker = Open();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->gameObject()->activeInHierarchy());
    EXPECT_EQ(TextField::Focused(), picker->field());
    EXPECT_EQ(TraceOf("screen").at(0)["name"], "AccountPicker");

    PushText("Bob@Exam");
    PushText("plx");
    PushKey(SDLK_BACKSPACE);
    PushText("e.org");
    Frame();
    EXPECT_EQ(picker->field()->text(), "Bob@Example.org");
    EXPECT_EQ(Label(picker), "Bob@Example.org|") << "a focused field shows its caret";

    PushKey(SDLK_RETURN);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(result->status, SignInStatus::Success);
    EXPECT_EQ(result->email, "bob@example.org");
    EXPECT_TRUE(sdk::backend::VerifyIdToken(dataDir, result->idToken, nullptr));
    EXPECT_EQ(client->OpenPicker(), nullptr);
    EXPECT_EQ(engine->GetScene().Find(AccountPicker::kName), nullptr) << "the screen is gone";
    EXPECT_EQ(TextField::Focused(), nullptr);
    EXPECT_EQ(TraceOf("screen").back()["op"], "hide");

    // Text typed after the picker closed goes nowhere, and the next picker offers the account.
    PushText("zzz");
    AccountPicker* next = Open();
    Frame();
    EXPECT_EQ(next->field()->text(), "bob@example.org");
}

TEST_F(PickerTest, OkButtonAfterDirectEditsSignsIn) {
    AccountPicker* picker = Open();
    TextField* field = picker->field();
    field->InsertText("carol@example.com\x01\n");  // control characters are dropped
    EXPECT_EQ(field->text(), "carol@example.com");
    Tap(picker->okButton());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(result->status, SignInStatus::Success);
    EXPECT_EQ(client->CurrentEmail(), "carol@example.com");
}

TEST_F(PickerTest, CancelButtonAndBackKeyCancel) {
    for (bool useBack : {false, true}) {
        AccountPicker* picker = Open();
        picker->field()->InsertText("dave@example.com");
        if (useBack)
            Back();
        else
            Tap(picker->cancelButton());
        ASSERT_TRUE(Answered());
        EXPECT_EQ(result->status, SignInStatus::Canceled) << (useBack ? "back" : "cancel");
        EXPECT_FALSE(client->IsSignedIn());
        EXPECT_EQ(client->OpenPicker(), nullptr);
    }
}

TEST_F(PickerTest, InvalidAddressKeepsThePickerOpenWithAnError) {
    AccountPicker* picker = Open();
    picker->field()->InsertText("erin@example");
    Tap(picker->okButton());
    Frame();
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(picker->ShowsError());
    EXPECT_EQ(client->OpenPicker(), picker);

    picker->field()->InsertText(".com");
    EXPECT_FALSE(picker->ShowsError()) << "editing clears the error";
    Tap(picker->okButton());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(result->email, "erin@example.com");
}

TEST_F(PickerTest, SecondSignInWhilePickerOpenIsRefused) {
    AccountPicker* picker = Open();
    std::optional<SignInResult> second;
    client->SignIn([&](const SignInResult& r) { second = r; });
    ASSERT_TRUE(RunUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second->status, SignInStatus::InProgress);
    EXPECT_EQ(client->OpenPicker(), picker);
}

TEST(TextFieldEdits, BackspaceRemovesWholeCharactersAndLengthIsCapped) {
    engine::Engine engine;
    engine::GameObject* o = engine.GetScene().CreateGameObject("Field");
    auto* field = o->AddComponent<TextField>();
    field->maxLength = 4;
    field->InsertText("a\xC3\xA9");  // "aé"
    field->Backspace();
    EXPECT_EQ(field->text(), "a");
    field->InsertText("bcdef\xFF");
    EXPECT_EQ(field->text(), "abcd");
    field->SetText("x\xE2\x82");  // a cut-off sequence is dropped
    EXPECT_EQ(field->text(), "x");
}

}  // namespace
