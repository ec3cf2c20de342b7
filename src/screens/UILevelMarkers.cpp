/*
 * Collects the parts of a level block by path into a plain struct of pointers, then writes a level
 * into them. Find has to run first: a default-made struct holds null pointers throughout, and a
 * part that was not found stays null. The two circles share one rule in ShowOne, which keeps no
 * state, so other screens can call it with parts of their own.
 */
#include "screens/UILevelMarkers.h"

#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "screens/UIBase.h"

namespace {

constexpr const char* kGaugeColor = "FF4021";
constexpr const char* kFlaggedGaugeColor = "8054ff";

engine::GameObject* Part(engine::GameObject* block, const std::string& path,
                         const std::string& owner) {
    engine::GameObject* part = block ? block->Find(path) : nullptr;
    if (!part) MnDebug::LogError(owner + " Can't find a part of the level block. path : " + path);
    return part;
}

template <class T>
T* PartOf(engine::GameObject* block, const std::string& path, const std::string& owner) {
    engine::GameObject* part = Part(block, path, owner);
    // Only a missing object is logged; nothing is reported here when the object exists but lacks
    // the component.
    return part ? part->GetComponent<T>() : nullptr;
}

}  // namespace

void UILevelMarkers::ShowOne(int level, engine::Text* number, engine::GameObject* speedUp,
                             engine::GameObject* speedDown) {
    // Multiples of 10 are multiples of 5 too, so the speed-up test comes first and rules the other
    // out: 20 gives speed-up, 25 speed-down, and 23 keeps its number.
    const bool up = level % 10 == 0;
    const bool down = !up && level % 5 == 0;
    if (number) {
        number->text = std::to_string(level);
        number->gameObject()->SetActive(!up && !down);
    }
    SetActive(speedUp, up);
    SetActive(speedDown, down);
}

UILevelMarkers UILevelMarkers::Find(engine::GameObject* block, const std::string& owner) {
    UILevelMarkers m;
    m.txtCurrentLevel = PartOf<engine::Text>(block, "CurrentLevel/Text", owner);
    m.txtNextLevel = PartOf<engine::Text>(block, "NextLevel/Text", owner);
    m.L_SpeedUp = Part(block, "L_SpeedUp", owner);
    m.L_SpeedDown = Part(block, "L_SpeedDown", owner);
    m.R_SpeedUp = Part(block, "R_SpeedUp", owner);
    m.R_SpeedDown = Part(block, "R_SpeedDown", owner);
    m.imgGauge = PartOf<engine::Image>(block, "Gauge", owner);
    return m;
}

void UILevelMarkers::Show(int level) const {
    ShowOne(level, txtCurrentLevel, L_SpeedUp, L_SpeedDown);
    ShowOne(level + 1, txtNextLevel, R_SpeedUp, R_SpeedDown);
}

void UILevelMarkers::ColourGauge(int level) const {
    if (!imgGauge) return;
    const TblLevelDesign* design = TableManager::GetTblLevelDesign(level);
    // A level without a design row gets the ordinary colour, just like a row whose flag is 0.
    imgGauge->color =
        Kel_Utils::HexToRGBColor(design && design->flag != 0 ? kFlaggedGaugeColor : kGaugeColor);
}
