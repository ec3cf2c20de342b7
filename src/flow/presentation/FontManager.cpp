/*
 * Holds the shared fonts and the list of texts to refresh when the language changes. Waking loads
 * the normal font at once and hands this object to TableManager as its source of fonts.
 * LoadFontAsync fills the other two later, so their getters return null until the answers come.
 * The list holds raw pointers and relies on each text removing itself.
 */
#include "flow/presentation/FontManager.h"

#include <algorithm>

#include "data/TableManager.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Font.h"
#include "engine/render/TextAnchor.h"
#include "flow/presentation/IFont.h"
#include "framework/AssetOperation.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"

void FontManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    engine::AssetResult builtIn =
        engine::AssetStore::Instance().LoadNow(kNormalFontKey, engine::AssetKind::Font);
    if (builtIn.ok) {
        normalFont = builtIn.font;
        engine::TextDefaults::font() = normalFont;
    } else {
        MnDebug::LogError(std::string("[FontManager] Can't load the normal font. key : ") +
                          kNormalFontKey);
    }
    TableManager::SetLanguageFonts(this);
}

void FontManager::Kel_OnDestroy() {
    // TableManager was given a pointer to this object; clearing it keeps that pointer from
    // outliving the manager.
    TableManager::SetLanguageFonts(nullptr);
    // Compared first so that a default font set by other code in the meantime is left in place.
    if (engine::TextDefaults::font() == normalFont) engine::TextDefaults::font().reset();
}

void FontManager::LoadFontAsync() {
    ResourcesLoader* loader = ResourcesLoader::Instance();
    // Managers live for the whole run; answers come on the main thread.
    loader->LoadRscAsync(kFontPath, kGlobalFontName, [this](AssetOperation& operation) {
        globalFont = operation.assetData->GetAsset<engine::Font>();
    });
    loader->LoadRscAsync(kFontPath, kKoreanFontName, [this](AssetOperation& operation) {
        koreanFont = operation.assetData->GetAsset<engine::Font>();
    });
}

void FontManager::AddFontComponent(IFont* font) {
    if (!font ||
        std::find(FontComponents.begin(), FontComponents.end(), font) != FontComponents.end())
        return;
    FontComponents.push_back(font);
}

void FontManager::RemoveFontComponent(IFont* font) {
    std::erase(FontComponents, font);
}

void FontManager::ChangeFonts() {
    // A text may register or go away while the others change: walk a copy, and skip any that
    // left meanwhile.
    const std::vector<IFont*> fonts = FontComponents;
    // A text that registers during the walk is not in the copy, so this pass does not change it.
    for (IFont* font : fonts)
        if (std::find(FontComponents.begin(), FontComponents.end(), font) != FontComponents.end())
            font->ChangeFont();
}
