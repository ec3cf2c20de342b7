/*
 * Loads the game's data tables and answers lookups in them. FirstLoadTableAsync loads the language
 * table alone; LoadTableAsync loads the rest and needs the configuration first, since that names
 * the health table. Each start makes new readers, resets its phase's counters and raises its
 * generation number, and each arriving text is then parsed into its reader. Lookups go to the
 * reader in place, or to an empty one when there is none, so they can be called at any time.
 * InstallLookup gives other code access to the same lookups without depending on this class.
 */
#include "data/TableManager.h"

#include <algorithm>
#include <utility>

#include "data/AchievementManager.h"
#include "data/GameInfo.h"
#include "data/ILanguageFonts.h"
#include "data/ITableLookup.h"
#include "data/OptionInfo.h"
#include "data/SystemLanguage.h"
#include "engine/Routine.h"
#include "engine/assets/AssetStore.h"
#include "engine/ui/Text.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/ResourcesLoader.h"
#include "framework/SystemComponent.h"

namespace {

// Bumped by every start of a phase: answers to an earlier start of the same phase are not
// counted into the new one.
int g_firstGeneration = 0;
int g_secondGeneration = 0;

// Not owned: the object must outlive its use here or be replaced through SetLanguageFonts. Reset
// leaves both hooks in place.
const ILanguageFonts* g_fonts = nullptr;
std::function<int()> g_systemLanguage;

// A table that has not loaded answers like an empty one.
template <class Reader>
const Reader& Loaded(const std::shared_ptr<Reader>& reader) {
    // One empty reader per reader type, kept for the life of the program so that the returned
    // reference stays valid.
    static const Reader none;
    return reader ? *reader : none;
}

// Does by hand what Loaded does, because this reader is constructed with a table name and Loaded
// needs a default constructor.
const TblHealthConfigReader& HealthConfig() {
    static const TblHealthConfigReader none{std::string()};
    return TableManager::tblHealConfigReader ? *TableManager::tblHealConfigReader : none;
}

// Reads the account at the moment of the call, so the answer follows the player's progress without
// reloading a table.
std::int64_t ProgressOf(int group) {
    return TblGoogleAchievementReader::GetGroupValue(GameInfo::account, group);
}

// The account, the configuration and the formulas reach the tables through this.
class TableManagerLookup final : public ITableLookup {
public:
    const TblCharacter* GetTblCharacter(int characterIndex) const override {
        return TableManager::GetTblCharacter(characterIndex);
    }
    const std::vector<TblCharacter>& GetAllTblCharacters() const override {
        return TableManager::GetAllTblCharacters();
    }
    const TblLevelDesign* GetTblLevelDesign(int level) const override {
        return TableManager::GetTblLevelDesign(level);
    }
    const TblMath* GetTblMath(float gravityPercent) const override {
        return TableManager::GetTblMath(gravityPercent);
    }
    std::optional<std::string> GetAchievementkey(int group) const override {
        return TableManager::GetAchievementkey(group);
    }
};

// Has no state and forwards to the static methods, so it stays correct when the readers are
// replaced. Static storage keeps the installed pointer valid.
const TableManagerLookup g_lookup;

// One table load: counted as asked at once, then handed to the loader. The loader never answers
// a key the store cannot find, so the store is asked too (it shares the request in flight) to
// report a missing table.
engine::Routine LoadTableRoutine(int& totalCount, std::string rscPath, std::string rscName,
                                 std::function<void(AssetOperation&)> onLoaded,
                                 std::function<void()> onMissing) {
    // The counter is taken by reference and must outlive the routine, which holds since the
    // callers pass static members. The names are taken by value so that the routine owns its
    // copies.
    ++totalCount;
    engine::AssetStore::Instance().Load(
        ResourcesLoader::GetRscKey(rscPath, rscName), engine::AssetKind::Text,
        [onMissing = std::move(onMissing)](const engine::AssetResult& result) {
            if (!result.ok) onMissing();
        });
    ResourcesLoader::Instance()->LoadRscAsync(rscPath, rscName, std::move(onLoaded));
    // Nothing is awaited here; this statement is what makes the function a coroutine and lets it
    // return a Routine.
    co_return;
}

}  // namespace

template <class Reader>
void TableManager::StartLoad(Phase phase, std::shared_ptr<Reader> reader) {
    // Fixed at the start of the load and compared when the answer comes. The phase's start must
    // therefore raise the number before calling StartLoad.
    const int generation = phase == Phase::First ? g_firstGeneration : g_secondGeneration;
    int& total = phase == Phase::First ? tableFirstTotalCount : tableTotalCount;
    // Both answers may come (a key that holds something other than text): report once.
    auto reported = std::make_shared<bool>(false);
    // Capturing the shared pointer keeps the reader alive until the answer arrives, even if Reset
    // or a new start has dropped it from the manager meanwhile.
    auto onLoaded = [phase, generation, reader, reported](AssetOperation& operation) {
        OnLoadCompleted(phase, generation, *reader, *reported, operation);
    };
    auto onMissing = [reader, reported] {
        if (*reported) return;
        *reported = true;
        reader->ReportCantLoad();
    };
    SystemComponent::Instance()->OnStartRoutine(
        LoadTableRoutine(total, reader->RscPath(), reader->RscName(), std::move(onLoaded),
                         std::move(onMissing))
            .Named("TableLoad"));
}

template <class Reader>
void TableManager::OnLoadCompleted(Phase phase, int generation, Reader& reader, bool& reported,
                                   AssetOperation& assetOperation) {
    const int current = phase == Phase::First ? g_firstGeneration : g_secondGeneration;
    // Drops a late answer before it touches a counter. If a load started as generation 1 and the
    // phase was started again as 2, the old text is ignored, since its reader is no longer the one
    // in use.
    if (generation != current) return;
    const auto text =
        assetOperation.assetData ? assetOperation.assetData->GetAsset<std::string>() : nullptr;
    if (!text) {
        if (!reported) reader.ReportCantLoad();
        reported = true;
        return;
    }
    // Counts only tables whose text arrived, so a missing one keeps the loaded count below the
    // total: with 14 asked and one missing it stops at 13.
    ++(phase == Phase::First ? tableFirstLoadedCount : tableLoadedCount);
    reader.TextFileRead(*text);
}

// Called by both phases, as either may be the first to need it; repeating it just installs the
// same object again. The lambda captures nothing and looks up the current reader on each call.
void TableManager::InstallLookup() {
    ITableLookup::SetInstance(&g_lookup);
    AchievementManager::SetBgAchievementLookup(
        [](int backgroundIndex) { return GetTblBgAchievement(backgroundIndex); });
}

void TableManager::FirstLoadTableAsync() {
    // Raised before StartLoad, which records it. From here on, answers to the previous start no
    // longer match.
    ++g_firstGeneration;
    tableFirstTotalCount = 0;
    tableFirstLoadedCount = 0;
    tblLanguageReader = std::make_shared<TblLanguageReader>();
    InstallLookup();
    StartLoad(Phase::First, tblLanguageReader);
}

// Replaces the second-phase readers at once, before their texts arrive, so lookups made while
// loading find empty tables even if the old ones were full. Pointers and references got from the
// old readers must not be used after this call.
void TableManager::LoadTableAsync() {
    ++g_secondGeneration;
    tableTotalCount = 0;
    tableLoadedCount = 0;
    tblCharacterReader = std::make_shared<TblCharacterReader>();
    tblBackGroundReader = std::make_shared<TblBackGroundReader>();
    tblBallReader = std::make_shared<TblBallReader>();
    tblEffectReader = std::make_shared<TblEffectReader>();
    tblCommonReader = std::make_shared<TblCommonReader>();
    tblLevelDesignReader = std::make_shared<TblLevelDesignReader>();
    tblBallColorReader = std::make_shared<TblBallColorReader>();
    tblCoinReader = std::make_shared<TblCoinReader>();
    tblMathReader = std::make_shared<TblMathReader>();
    tblSoundReader = std::make_shared<TblSoundReader>();
    tblBuyGoldReader = std::make_shared<TblBuyGoldReader>();
    tblBgAchievementReader = std::make_shared<TblBgAchievementReader>();
    tblGoogleAchievementReader = std::make_shared<TblGoogleAchievementReader>();
    // Read once per start: if the selected configuration changes later, the health table stays the
    // same until LoadTableAsync runs again.
    const std::string healthTable =
        TblHealthConfigReader::TableNameFor(GameInfo::configInfo.balance.selectedConfig.idHpConfig);
    // Without a table name there is no reader and no load, so the total is 13 instead of 14 and
    // HealthConfig answers from its empty reader.
    tblHealConfigReader =
        healthTable.empty() ? nullptr : std::make_shared<TblHealthConfigReader>(healthTable);
    InstallLookup();

    StartLoad(Phase::Second, tblCharacterReader);
    StartLoad(Phase::Second, tblBackGroundReader);
    StartLoad(Phase::Second, tblBallReader);
    StartLoad(Phase::Second, tblEffectReader);
    StartLoad(Phase::Second, tblCommonReader);
    StartLoad(Phase::Second, tblLevelDesignReader);
    StartLoad(Phase::Second, tblBallColorReader);
    StartLoad(Phase::Second, tblCoinReader);
    StartLoad(Phase::Second, tblMathReader);
    StartLoad(Phase::Second, tblSoundReader);
    StartLoad(Phase::Second, tblBuyGoldReader);
    StartLoad(Phase::Second, tblBgAchievementReader);
    StartLoad(Phase::Second, tblGoogleAchievementReader);
    if (tblHealConfigReader) StartLoad(Phase::Second, tblHealConfigReader);
}

// --- Cannons ---

const TblCharacter* TableManager::GetTblCharacter(int characterIndex) {
    return Loaded(tblCharacterReader).GetTblCharacter(characterIndex);
}

// Don't keep the reference across LoadTableAsync or Reset, which let go of the reader behind it.
const std::vector<TblCharacter>& TableManager::GetAllTblCharacters() {
    return Loaded(tblCharacterReader).GetAllTblCharacters();
}

int TableManager::GetCharacterCount() {
    return Loaded(tblCharacterReader).GetCharacterCount();
}

std::vector<int> TableManager::GetCashCannon() {
    return Loaded(tblCharacterReader).GetCashCannon();
}

// Counts the shop's cannons whose row has flag 1. With viewCannons 0, 3, 5, 9, flag 1 on row 3,
// flag 2 on row 5 and no row 9, the answer is 1. An index listed twice is counted twice.
int TableManager::GetNoCashCannonCount() {
    const std::vector<TblCharacter>& rows = GetAllTblCharacters();
    int count = 0;
    for (int index : GameInfo::configInfo.update.viewCannons) {
        // Index 0 is left out of the count whatever its row says.
        if (index == 0) continue;
        // Searched here rather than looked up: a shop entry without a row is no error.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const TblCharacter& r) { return r.index == index; });
        if (row != rows.end() && row->flag == 1) ++count;
    }
    return count;
}

// --- Backgrounds, balls, effects ---

const TblBackGround* TableManager::GetTblBackGround(int backGroundIndex) {
    return Loaded(tblBackGroundReader).GetTblBackGround(backGroundIndex);
}

const std::vector<TblBackGround>& TableManager::GetAllTblBackGround() {
    return Loaded(tblBackGroundReader).GetAllTblBackGround();
}

const TblBall* TableManager::GetTblBall(int ballIndex) {
    return Loaded(tblBallReader).GetTblBall(ballIndex);
}

int TableManager::GetTblBallCount() {
    return Loaded(tblBallReader).GetTblBallCount();
}

const TblEffect* TableManager::GetTblEffect(int backgroundIndex) {
    return Loaded(tblEffectReader).GetTblEffect(backgroundIndex);
}

const TblBallColor* TableManager::GetTblBallColor(int originalHealth, int currentHealth) {
    return Loaded(tblBallColorReader).GetTblBallColor(originalHealth, currentHealth);
}

// --- Balance ---

float TableManager::GetValue(std::string_view commonName) {
    return Loaded(tblCommonReader).GetValue(commonName);
}

const TblHealthConfig* TableManager::GetTblHealthConfig(int order) {
    return HealthConfig().GetTblHealthConfig(order);
}

int TableManager::GetMaxOrder() {
    return HealthConfig().GetMaxOrder();
}

const TblLevelDesign* TableManager::GetTblLevelDesign(int level) {
    return Loaded(tblLevelDesignReader).GetTblLevelDesign(level);
}

int TableManager::GetTblLevelDesignToMaxLevel() {
    return Loaded(tblLevelDesignReader).GetTblLevelDesignToMaxLevel();
}

const TblMath* TableManager::GetTblMath(float gravityPercent) {
    return Loaded(tblMathReader).GetTblMath(gravityPercent);
}

// --- Coins and prices ---

const TblCoin* TableManager::GetTblCoin(int coinIndex) {
    return Loaded(tblCoinReader).GetTblCoin(coinIndex);
}

const TblCoin* TableManager::GeTblCoinForCoins(std::int64_t coins) {
    return Loaded(tblCoinReader).GeTblCoinForCoins(coins);
}

int TableManager::GetTblCoinMinIndex() {
    return Loaded(tblCoinReader).GetTblCoinMinIndex();
}

int TableManager::GetTblCoinMaxIndex() {
    return Loaded(tblCoinReader).GetTblCoinMaxIndex();
}

int TableManager::GetTblBuyGold(int index) {
    return Loaded(tblBuyGoldReader).GetTblBuyGold(index);
}

// --- Sounds ---

const std::string* TableManager::GetSoundName(SoundType soundType, int index) {
    // The random number is drawn anew for each call and passed to the reader, so the same
    // arguments may give another name next time. A caller that needs the same sound again should
    // keep the name.
    return Loaded(tblSoundReader).GetSoundName(soundType, index, Kel_Utils::RandomRange(0, 3));
}

const std::string* TableManager::GetSoundName(std::string_view soundName) {
    return Loaded(tblSoundReader).GetSoundName(soundName, Kel_Utils::RandomRange(0, 3));
}

std::vector<std::string> TableManager::GetAllSoundsName() {
    return Loaded(tblSoundReader).GetAllSoundsName();
}

// --- Achievements ---

const TblBgAchievement* TableManager::GetTblBgAchievement(int backgroundIndex) {
    return Loaded(tblBgAchievementReader).GetTblBgAchievement(backgroundIndex);
}

std::optional<std::string> TableManager::GetAchievementkey(int group) {
    // The group's progress is passed along with the group, so the key can change as the player
    // advances; ask again rather than storing it.
    return Loaded(tblGoogleAchievementReader).GetAchievementkey(group, ProgressOf(group));
}

std::vector<std::string> TableManager::GetAchievementKeys() {
    // Passes the function itself, not a value, so that the reader can ask for the progress of
    // whichever group it is handling.
    return Loaded(tblGoogleAchievementReader).GetAchievementKeys(ProgressOf);
}

// --- Texts ---

void TableManager::ApplyLanguageLook(engine::Text& text, bool onlyLoadedFonts) {
    std::shared_ptr<engine::Font> font;
    // Starts from the normal spacing so that a text last shown in Korean goes back from 1.2 to 1.0
    // when the language changes.
    float spacing = 1.0f;
    // A language of 0, none chosen yet, takes the default branch like any language other than
    // Korean and English.
    switch (OptionInfo::Language) {
        case TblLanguage::kKorean:
            spacing = 1.2f;
            if (g_fonts) font = g_fonts->GetKoreanFont();
            break;
        case TblLanguage::kEnglish:
            if (g_fonts) font = g_fonts->GetGlobalFont();
            break;
        default:
            if (g_fonts) font = g_fonts->GetNormalFont();
            break;
    }
    // The text's picture is kept until something it is drawn from changes; spacing is one.
    if (text.lineSpacing != spacing) {
        text.lineSpacing = spacing;
        text.InvalidateCache();
    }
    // When no font is available, onlyLoadedFonts decides: true keeps the font the text already
    // has, false clears it. GetString passes true and GetLanguage false.
    if (font || !onlyLoadedFonts) text.font = std::move(font);
}

const std::string* TableManager::GetString(int no, engine::Text* text) {
    const TblLanguageReader& reader = Loaded(tblLanguageReader);
    const TblLanguage* row = reader.GetRow(no);
    // Returns before the text is touched, so a missing row changes neither its font nor its
    // spacing.
    if (!row) return reader.GetString(no, OptionInfo::Language);  // reports the missing text
    if (text) ApplyLanguageLook(*text, true);
    // Settles the language on first use and stores it for the whole game: on a Korean desktop 0
    // becomes 23, and later calls skip this. A source that answers 0 is asked again next time.
    if (OptionInfo::Language == 0)
        OptionInfo::Language = g_systemLanguage ? g_systemLanguage() : SystemLanguage::Current();
    // The pointer leads into the language table; copy the string if it must outlast
    // FirstLoadTableAsync or Reset.
    return &row->Column(OptionInfo::Language);
}

const std::string* TableManager::GetLanguage(int languageIndex, engine::Text* text) {
    // Unlike in GetString, the look is applied before the lookup, whether or not the language is
    // found.
    if (text) ApplyLanguageLook(*text, false);
    return Loaded(tblLanguageReader).GetLanguage(languageIndex);
}

// --- Hooks ---

void TableManager::SetLanguageFonts(const ILanguageFonts* fonts) {
    // A null pointer is allowed and means no fonts: ApplyLanguageLook then sets just the spacing
    // and treats the font as unavailable.
    g_fonts = fonts;
}

void TableManager::SetSystemLanguageSource(std::function<int()> source) {
    // An empty function brings back SystemLanguage::Current as the source. The new source matters
    // only while OptionInfo::Language is 0.
    g_systemLanguage = std::move(source);
}

// Returns the manager to its state before loading, apart from the font and language hooks and
// OptionInfo::Language.
void TableManager::Reset() {
    // The generations go up instead of back to 0. Loads still in flight then fail the comparison,
    // and a later start can't reuse their number and accept their answers.
    ++g_firstGeneration;
    ++g_secondGeneration;
    tblLanguageReader.reset();
    tblCharacterReader.reset();
    tblBackGroundReader.reset();
    tblBallReader.reset();
    tblEffectReader.reset();
    tblCommonReader.reset();
    tblLevelDesignReader.reset();
    tblBallColorReader.reset();
    tblCoinReader.reset();
    tblMathReader.reset();
    tblSoundReader.reset();
    tblBuyGoldReader.reset();
    tblBgAchievementReader.reset();
    tblGoogleAchievementReader.reset();
    tblHealConfigReader.reset();
    tableFirstTotalCount = 0;
    tableFirstLoadedCount = 0;
    tableTotalCount = 0;
    tableLoadedCount = 0;
    // Withdraws what InstallLookup set up; the next start of either phase installs it again.
    ITableLookup::SetInstance(nullptr);
    AchievementManager::SetBgAchievementLookup(nullptr);
}
