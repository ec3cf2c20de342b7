#pragma once
// Every data table of the game and every lookup into them. The tables load in two phases:
// the language table first (the loading screen needs its texts), then the fourteen others once
// the server configuration is in, since the health-order table is chosen by the balance in force.
// Each table text comes through the ResourcesLoader ("TableDatas", "t_…") and goes to its reader.
//
// A table that does not load is reported and not counted, so its phase never reports done.
// A table that has not loaded answers like an empty one. Lookups are valid once isFirstDone()
// (texts) or isDone() (the rest) is true. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SoundType.h"
#include "data/tables/GoogleAchievement.h"
#include "data/tables/TblBackGround.h"
#include "data/tables/TblBall.h"
#include "data/tables/TblBallColor.h"
#include "data/tables/TblBgAchievement.h"
#include "data/tables/TblBuyGold.h"
#include "data/tables/TblCharacter.h"
#include "data/tables/TblCoin.h"
#include "data/tables/TblCommon.h"
#include "data/tables/TblEffect.h"
#include "data/tables/TblHealthConfig.h"
#include "data/tables/TblLanguage.h"
#include "data/tables/TblLevelDesign.h"
#include "data/tables/TblMath.h"
#include "data/tables/TblSound.h"

class AssetOperation;
class ILanguageFonts;

namespace engine {
class Text;
}

class TableManager {
public:
    // The readers; each is made when its phase starts and kept until the next start of it.
    static inline std::shared_ptr<TblLanguageReader> tblLanguageReader;
    static inline std::shared_ptr<TblCharacterReader> tblCharacterReader;
    static inline std::shared_ptr<TblBackGroundReader> tblBackGroundReader;
    static inline std::shared_ptr<TblBallReader> tblBallReader;
    static inline std::shared_ptr<TblEffectReader> tblEffectReader;
    static inline std::shared_ptr<TblCommonReader> tblCommonReader;
    static inline std::shared_ptr<TblLevelDesignReader> tblLevelDesignReader;
    static inline std::shared_ptr<TblBallColorReader> tblBallColorReader;
    static inline std::shared_ptr<TblCoinReader> tblCoinReader;
    static inline std::shared_ptr<TblMathReader> tblMathReader;
    static inline std::shared_ptr<TblSoundReader> tblSoundReader;
    static inline std::shared_ptr<TblBuyGoldReader> tblBuyGoldReader;
    static inline std::shared_ptr<TblBgAchievementReader> tblBgAchievementReader;
    static inline std::shared_ptr<TblGoogleAchievementReader> tblGoogleAchievementReader;
    // Absent when the balance in force names no health-order table.
    static inline std::shared_ptr<TblHealthConfigReader> tblHealConfigReader;

    // Tables asked for and tables loaded, per phase (the loading bars show loaded ÷ total).
    static inline int tableFirstTotalCount = 0;
    static inline int tableFirstLoadedCount = 0;
    static inline int tableTotalCount = 0;
    static inline int tableLoadedCount = 0;

    // --- Loading (a running engine is needed) ---
    // Starts the language table.
    static void FirstLoadTableAsync();
    // Starts the other tables, the health-order table last: "t_healthConfig1_<id>" for the
    // selected balance's idHpConfig 1–3, none for any other value.
    static void LoadTableAsync();
    static bool isFirstDone() { return tableFirstTotalCount == tableFirstLoadedCount; }
    static bool isDone() { return tableTotalCount == tableLoadedCount; }

    // --- Cannons ---
    // nullptr, with a diagnostic, when there is no such cannon.
    static const TblCharacter* GetTblCharacter(int characterIndex);
    static const std::vector<TblCharacter>& GetAllTblCharacters();
    static int GetCharacterCount();
    // The index of every cash cannon (flag 2), in file order.
    static std::vector<int> GetCashCannon();
    // Shop cannons (configuration's viewCannons, 0 skipped) that are coin cannons (flag 1).
    static int GetNoCashCannonCount();

    // --- Backgrounds, balls, effects ---
    static const TblBackGround* GetTblBackGround(int backGroundIndex);
    static const std::vector<TblBackGround>& GetAllTblBackGround();
    static const TblBall* GetTblBall(int ballIndex);
    static int GetTblBallCount();
    static const TblEffect* GetTblEffect(int backgroundIndex);
    // The colour band for a ball's current health; the last row when no threshold is reached,
    // nullptr only for an empty table.
    static const TblBallColor* GetTblBallColor(int originalHealth, int currentHealth);

    // --- Balance ---
    // The named value; a name the table lacks is a data error (reported, 0).
    static float GetValue(std::string_view commonName);
    // nullptr, with a warning, for an order the table lacks.
    static const TblHealthConfig* GetTblHealthConfig(int order);
    // The largest order; 0 when no health-order table was loaded.
    static int GetMaxOrder();
    // The row in force for a level: its own up to the last designed level, beyond it the row
    // of level mod 100 if that row is flagged; nullptr otherwise (callers fall back).
    static const TblLevelDesign* GetTblLevelDesign(int level);
    static int GetTblLevelDesignToMaxLevel();
    // nullptr, with a diagnostic, when no row has exactly that gravity percent.
    static const TblMath* GetTblMath(float gravityPercent);

    // --- Coins and prices ---
    static const TblCoin* GetTblCoin(int coinIndex);
    // The largest denomination worth at most `coins`; nullptr when even the smallest is more.
    static const TblCoin* GeTblCoinForCoins(std::int64_t coins);
    static int GetTblCoinMinIndex();
    static int GetTblCoinMaxIndex();
    // The price of the next coin cannon for `index` owned; the highest price, with a
    // diagnostic, for an index the table lacks.
    static int GetTblBuyGold(int index);

    // --- Sounds ---
    // One of the row's sound names, drawn at random among its variants; nullptr (with a
    // diagnostic) when the table has no row of that type and index.
    static const std::string* GetSoundName(SoundType soundType, int index);
    // The same for a sound key such as "Upgrade1"; nullptr, silently, when it is not a key.
    static const std::string* GetSoundName(std::string_view soundName);
    // Every sound name the table lists, to load them all up front.
    static std::vector<std::string> GetAllSoundsName();

    // --- Achievements ---
    static const TblBgAchievement* GetTblBgAchievement(int backgroundIndex);
    // The games-service key of the highest tier of `group` the account has reached; nullopt
    // when none is (with a warning when the group has no rows).
    static std::optional<std::string> GetAchievementkey(int group);
    // Every key the account has reached, groups 1 to the largest.
    static std::vector<std::string> GetAchievementKeys();

    // --- Texts ---
    // Text `no` in the current language (OptionInfo::Language, taken from the device when it is
    // 0; English for a language the table has no column for). When `text` is given it also gets
    // the line spacing and font of the current language, the font only if it is loaded.
    // nullptr, with a diagnostic, when there is no such text.
    static const std::string* GetString(int no, engine::Text* text = nullptr);
    // A language's own name. When `text` is given it gets the look of the current language,
    // font included even when that font is not loaded.
    static const std::string* GetLanguage(int languageIndex, engine::Text* text = nullptr);

    // --- Hooks ---
    // The fonts texts take by language; nullptr: none (texts keep their font).
    static void SetLanguageFonts(const ILanguageFonts* fonts);
    // The device's language code; an empty function restores SystemLanguage::Current.
    static void SetSystemLanguageSource(std::function<int()> source);

    // Forgets every reader and counter and uninstalls the table lookup (tests and tools).
    static void Reset();

private:
    enum class Phase { First, Second };
    template <class Reader>
    static void StartLoad(Phase phase, std::shared_ptr<Reader> reader);
    template <class Reader>
    static void OnLoadCompleted(Phase phase, int generation, Reader& reader, bool& reported,
                                AssetOperation& assetOperation);
    static void InstallLookup();
    static void ApplyLanguageLook(engine::Text& text, bool onlyLoadedFonts);
};
