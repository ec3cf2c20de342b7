/*
 * Runs the game's start-up as two coroutines joined by a chain of callbacks, in which each stage
 * starts the next when its answer arrives. Kel_OnAwake sets up storage, clocks and managers before
 * the first coroutine starts. The path then goes through LoadServerData, the backend check and the
 * sign-in handler to OnDataLoadCompleted, whose counter and flag let LoadTable start once.
 * Callbacks that return to the frame hold a Ref and test it first, because the frame may be gone
 * by then.
 */
#include "flow/MainFrame.h"

#include <string>
#include <utility>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/XEncryptionDividedNumberManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/FontManager.h"
#include "flow/presentation/SoundManager.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"
#include "framework/SystemComponent.h"
#include "screens/UICommon.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "services/Auth.h"
#include "services/FirebaseManager.h"
#include "services/GDPRManager.h"
#include "services/InBox.h"
#include "services/InBoxManager.h"
#include "services/Kel_GoogleManager.h"
#include "services/Kel_TimeStampManager.h"
#include "services/Location.h"
#include "services/OfflineGetCoinManager.h"
#include "services/PlatformManager.h"
#include "services/ReviewManager.h"
#include "services/StorageLinks.h"

namespace {

// Kept outside any MainFrame object, so the layers can fill the slots before the frame exists.
MainFrame::ManagerHooks& InstalledManagerHooks() {
    static MainFrame::ManagerHooks hooks;
    return hooks;
}

// Calling an empty std::function throws, so an unfilled slot is logged and the rest of the start
// order goes on.
void CreateHooked(const std::function<void()>& create, const char* manager) {
    if (create)
        create();
    else
        MnDebug::LogWarning(std::string("[MainFrame] No ") + manager + " is installed.");
}

}  // namespace

// Replaces the whole set. It has to happen before Kel_OnAwake, since CreateManagers calls the
// slots there and a manager installed later isn't created by it.
void MainFrame::SetManagerHooks(ManagerHooks hooks) {
    InstalledManagerHooks() = std::move(hooks);
}

const MainFrame::ManagerHooks& MainFrame::GetManagerHooks() {
    return InstalledManagerHooks();
}

// The text numbers don't follow the order of the statuses: 3 gives 151 while 4 gives 148, so a
// fixed offset can't replace the table.
int MainFrame::TextNumberForDependencyStatus(int status) {
    switch (status) {
        case 1:  // disabled
            return 145;
        case 2:  // invalid
            return 146;
        case 3:  // missing dependency
            return 151;
        case 4:  // no permission
            return 148;
        case 5:  // update required
            return 149;
        case 6:  // updating
            return 150;
        default:  // other failure
            return 147;
    }
}

// The order matters: the preference store and the clock sources are in place before
// CreateManagers, so whatever is created there can already use them, and the chain starts last
// because its stages call those managers.
void MainFrame::Kel_OnAwake() {
    DontDestroyOnLoad();
    if (m_loading) m_loading->SetActive(false);
    loadCount = 0;
    isStarted = true;
    isPaused = false;
    if (version) version->text = std::string("V ") + GAME_VERSION;

    // Nothing may read or write the preference store before this.
    StorageLinks::Install();
    LocalDataStorage::Initialize();
    LocalDataStorage::set_UpgradeAdsCurrentLevel(1);

    // The clocks others read.
    GameInfo::SetServerTimeElapsedSource([] {
        // Looked up at each call instead of capturing this, so the source gives 0 when there is no
        // frame rather than reading a destroyed one.
        MainFrame* frame = ExistingInstance();
        return frame ? frame->gameAccumulateTimer : 0.0;
    });
    Kel_AppsFlyer::SetPlayTimerSource([] {
        MainFrame* frame = ExistingInstance();
        return frame ? frame->gamePlayTimer : 0.0;
    });

    CreateManagers();
    StartRoutine(FirstLoadTable().Named("FirstLoadTable"));
}

// Takes back the sources and hooks that Kel_OnAwake and InstallScreenHooks set. A hook added there
// needs its reset here, or it stays callable after the frame is gone. The manager hooks are left
// as they are.
void MainFrame::Kel_OnDestroy() {
    ReviewManager::SetSources({});
    UIHooks::playOneShot = nullptr;
    UIHooks::canGDPRPopupOpen = nullptr;
    UIHooks::canOfflineGetCoinPopupOpen = nullptr;
    UIHooks::canInBoxPopupOpen = nullptr;
    UIHooks::canReviewPopupOpen = nullptr;
    GameInfo::SetServerTimeElapsedSource(nullptr);
    Kel_AppsFlyer::SetPlayTimerSource(nullptr);
}

void MainFrame::CreateManagers() {
    // The attribution and push steps of the platform manager's creation come from the backend.
    FirebaseManager::InstallPlatformHooks();
    // The hooked managers keep their places among the others, so moving a line here changes the
    // start order.
    const ManagerHooks& hooks = InstalledManagerHooks();

    PlatformManager::CreateInstance();
    UIManager::CreateInstance();
    ResourcesLoader::CreateInstance();
    SystemComponent::CreateInstance();
    ObjectPoolManager::CreateInstance();
    ScenePlayStateManager::CreateInstance();
    CreateHooked(hooks.PlayerStateManager, "PlayerStateManager");
    CreateHooked(hooks.CharacterManager, "CharacterManager");
    BackGroundManager::CreateInstance();
    CreateHooked(hooks.BallSpawnManager, "BallSpawnManager");
    CreateHooked(hooks.CoinSpawnManager, "CoinSpawnManager");
    FontManager::CreateInstance();
    OfflineGetCoinManager::CreateInstance();
    ReviewManager::CreateInstance();
    GDPRManager::CreateInstance();
    Kel_GoogleManager::CreateInstance();
    FirebaseManager::CreateInstance();
    CreateHooked(hooks.NotificationManager, "NotificationManager");
    Kel_TimeStampManager::CreateInstance();
    Kel_FirebaseAnalyticsManager::CreateInstance();
    Kel_AppsFlyer::CreateInstance();
    CreateHooked(hooks.Kel_AdmobManager, "Kel_AdmobManager");
    XLib::XEncryptionDividedNumberManager::Clear();
    CreateHooked(hooks.XAdmobManager, "XLib.XAdmobManager");
    // Comes last, once the GDPR, offline-earnings and review managers that the hooks ask have been
    // created.
    InstallScreenHooks();
}

// The lambdas find their manager when called, not when installed, so they hold no pointer that
// could go stale.
void MainFrame::InstallScreenHooks() {
    // The screens ask these managers through hooks because they sit in a lower layer.
    UIHooks::playOneShot = [](const std::string& soundName) {
        SoundManager::Instance()->PlayOneShot(soundName, 1.0f);
    };
    UIHooks::canGDPRPopupOpen = [] { return GDPRManager::Instance()->CanGDPRPopupOpen(); };
    UIHooks::canOfflineGetCoinPopupOpen = [] {
        return OfflineGetCoinManager::Instance()->CanOfflineGetCoinPopupOpen();
    };
    UIHooks::canInBoxPopupOpen = [] { return InBoxManager::Instance()->CanPopupOpned(); };
    UIHooks::canReviewPopupOpen = [] { return ReviewManager::Instance()->CanReviewPopupOpened(); };
    // The review prompt stops for good once the player went to the store, and counts levels
    // differently in the lobby.
    ReviewManager::SetSources(
        {[] { return LocalDataStorage::ReviewOpen(); },
         [] {
             ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance();
             // Without a flow manager the prompt sees the None state instead of failing.
             return flow ? flow->GetScenePlayState() : ScenePlayState::ScenePlayStateNone;
         },
         [](std::function<void()> onClosed) {
             UIManager::Instance()->Review.Show(UIAction(std::move(onClosed)));
         }});
}

void MainFrame::Kel_OnUpdate(float) {
    // Neither clock moves until OnServerTimeLoaded sets this flag, so the first table load and the
    // country lookup aren't counted.
    if (!startedTimer) return;
    const double seconds = engine::Time::unscaledDeltaTime();
    gameAccumulateTimer += seconds;
    gamePlayTimer += seconds;
}

// --- Start-up chain ---

engine::Routine MainFrame::FirstLoadTable() {
    // The language table comes first because both the no-network message and the connecting label
    // take their words from it. The loop checks once a frame.
    TableManager::FirstLoadTableAsync();
    while (!TableManager::isFirstDone()) co_await engine::NextFrame{};
    // Both conditions must hold to stop here: a device with a saved profile goes on even without
    // network. Returning ends the chain, as LoadServerData is what starts the next stage.
    if (!Kel_Utils::IsNetworkConnected() && !LocalDataStorage::HasPlayerData()) {
        ShowCommonPopup(kTextNoNetwork);
        co_return;
    }
    SetLoadingText(kTextConnecting);
    LoadServerData();
}

void MainFrame::LoadServerData() {
    engine::Ref<MainFrame> self(this);
    Platform::Location::Instance().GetCountryAsync([self](const Platform::CountryResult& result) {
        // Stored before self is tested, because these values belong to GameInfo and don't need the
        // frame.
        GameInfo::isEu = result.isEu;
        GameInfo::countryCode = result.countryCode;
        engine::Trace::Emit("country", {{"code", result.countryCode}, {"isEu", result.isEu}});
        if (!self) return;
        Kel_TimeStampManager::Instance()->TryUpdatingServerTime([self] {
            if (self) self->OnServerTimeLoaded();
        });
    });
}

void MainFrame::OnServerTimeLoaded() {
    // The clocks start in the same call that stores the fetched time, so the accumulated seconds
    // can be counted from it: 90 on the clock means a minute and a half after ServerTime.
    startedTimer = true;
    isStarted = false;
    const auto now = Kel_TimeStampManager::Instance()->GetCurrentTime();
    GameInfo::ServerTime = now->dateTime;
    engine::Trace::Emit("servertime", {{"dateType", now->dateTypeCode},
                                       {"time", DateTimeText::Format(now->dateTime)}});
    engine::Ref<MainFrame> self(this);
    FirebaseManager::Instance()->Initialized([self](int status) {
        if (self) self->OnFirebaseInitialized(status);
    });
}

void MainFrame::OnFirebaseInitialized(int status) {
    // Null in two cases, a failed check or a passed one that yields no Auth object; both end in
    // the message and stop the chain.
    std::shared_ptr<Platform::Auth> auth =
        status == FirebaseManager::kAvailable ? FirebaseManager::Instance()->GetAuth() : nullptr;
    if (!auth) {
        MnDebug::LogError("[MainFrame] The backend did not start. status : " +
                          std::to_string(status));
        ShowCommonPopup(TextNumberForDependencyStatus(status));
        return;
    }
    engine::Ref<MainFrame> self(this);
    // Zero means not subscribed yet. A second handler would start the profile and configuration
    // loads twice for one sign-in.
    if (_authHandler == 0)
        _authHandler = auth->OnStateChanged.Add([self](const Platform::AuthArgs& args) {
            if (self) self->OnAuthStateChanged(args);
        });
    // Follows the subscription, so the handler is already listening when the sign-in reports its
    // result.
    auth->SignInAnonymously();
}

void MainFrame::OnAuthStateChanged(const Platform::AuthArgs& args) {
    // Sign-outs and events without a user change nothing.
    if (!args.IsSigIn || !args.User) return;
    FirebaseManager* firebase = FirebaseManager::Instance();
    // The inbox is pointed at the user on every sign-in, even after the data gate has opened, so
    // it follows a change of account.
    Platform::InBox::Instance().SetDatabase(firebase->GetDatabase());
    Platform::InBox::Instance().SetUserId(args.User->UserId());
    Kel_GoogleManager* google = Kel_GoogleManager::Instance();
    if (!args.User->IsAnonymous() && !google->IsLogIn()) google->Login(true, false);
    // Past this point only the start-up loads remain, and they must not run again once the tables
    // are loading.
    if (_dataGateOpened) return;

    engine::Ref<MainFrame> self(this);
    // Both loads share this callback and may finish in either order, since the gate only counts
    // completions.
    auto completed = [self] {
        if (self) self->OnDataLoadCompleted();
    };
    LocalDataStorage::LoadPlayerData(GameInfo::account.uid, completed);
    LocalDataStorage::LoadConfigData(completed);
}

void MainFrame::OnDataLoadCompleted() {
    ++loadCount;
    // The first completion makes the count 1 and returns; the second makes it 2 and opens the
    // gate. The flag stops a third from starting LoadTable again.
    if (loadCount < 2 || _dataGateOpened) return;
    _dataGateOpened = true;
    // Done before LoadTable starts, so the tables load with the configuration already in force.
    LocalDataStorage::UpdateConfigData();
    LocalDataStorage::InitializeConfigData();
    StartRoutine(LoadTable().Named("LoadTable"));
}

engine::Routine MainFrame::LoadTable() {
    TableManager::LoadTableAsync();
    while (!TableManager::isDone()) {
        // The total can still be 0, which would divide by zero, so the bar then shows empty. With
        // 3 of 12 tables loaded it shows 0.25.
        SetLoadingProgress(TableManager::tableTotalCount > 0
                               ? static_cast<float>(TableManager::tableLoadedCount) /
                                     static_cast<float>(TableManager::tableTotalCount)
                               : 0.0f);
        co_await engine::NextFrame{};
    }
    // Switched off in Kel_OnAwake, the group is switched on before the intro state is set.
    if (m_loading) m_loading->SetActive(true);
    ScenePlayStateManager::Instance()->SetState(ScenePlayState::ScenePlayStateIntro);
}

// --- Messages and the loading group ---

void MainFrame::ShowCommonPopup(int textNumber) {
    // The popup is built when the load finishes, so the number is captured by value; this method
    // has returned by then.
    ResourcesLoader::Instance()->LoadRscAsync(
        std::string(Defines::PATH_UI), "UI_Common", [textNumber](AssetOperation& operation) {
            engine::GameObject* object = operation.Create();
            UICommon* popup = object ? object->GetComponent<UICommon>() : nullptr;
            if (!popup) {
                MnDebug::LogError("[MainFrame] The common popup can't be made.");
                // An object without the popup component can't show the message, so it is destroyed
                // rather than left in the scene.
                if (object) object->GetScene().Destroy(object);
                return;
            }
            // Placed under the interface root and activated before Show fills in the text and the
            // OK action.
            Kel_Utils::AttachTo(UIManager::Instance()->goRoot, object);
            object->SetActive(true);
            popup->Show(textNumber, [] {
                if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->RequestQuit();
            });
        });
}

void MainFrame::SetLoadingText(int textNumber) {
    engine::Text* text = m_loadingText.Get();
    if (!text) return;
    const std::string* found = TableManager::GetString(textNumber, text);
    // A number without a string blanks the label, so an earlier message doesn't stay up.
    text->text = found ? *found : std::string();
}

// The fraction isn't clamped here, so callers must keep it within 0 and 1. Without a bar the call
// does nothing.
void MainFrame::SetLoadingProgress(float fraction) {
    if (engine::Image* bar = m_loadingbar.Get()) bar->fillAmount = fraction;
}

// Deactivates the whole objects, not just the images, which is what takes the splash's labels away
// too. A picture the scene didn't set is skipped.
void MainFrame::HideStartupPictures() {
    if (splashImage) splashImage->gameObject()->SetActive(false);
    if (introBackground) introBackground->gameObject()->SetActive(false);
}
