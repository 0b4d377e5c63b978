#pragma once
// The stored-preference schema in one place: every key the game reads or writes, the type it is
// stored with and the default each reader passes. Flows read and write through these names so
// a key is never spelled twice.

#include "engine/prefs/Prefs.hpp"

#include <array>
#include <string>
#include <string_view>

namespace hm::game::foundation::prefkeys {

// ---- keys ------------------------------------------------------------------------------------
/// int, 1 when the start scene runs against the development content server.
inline constexpr std::string_view kDev = "DEV";
/// Prefix of the per-version notice flag (int, 1 once accepted); see noticeKey().
inline constexpr std::string_view kNoticePrefix = "NOTICE";
/// int, 1 while the first run is still ahead; 0 once content has been obtained.
inline constexpr std::string_view kFirstRun = "FirstRunPref";
/// int, advertising consent: 0 unanswered, -1 non-personalised only, other values personalised.
inline constexpr std::string_view kGdpr = "GDPR";
/// int, 1 once the player entered the consent screen's European-user branch.
inline constexpr std::string_view kEuropeUser = "EuropeUser";
/// string, the interface language chosen by the player.
inline constexpr std::string_view kLanguage = "PrefLanguage";
/// int, automatic forward movement chosen in the main menu (never read).
inline constexpr std::string_view kAutoMove = "AutoMove";
/// int, movement mode: 1 gaze, 2 joystick, or a level's override.
inline constexpr std::string_view kMoveMode = "MoveMode";
/// float, player movement speed.
inline constexpr std::string_view kSpeed = "Speed";
/// int, VR choice of the main menu (never read).
inline constexpr std::string_view kVrMode = "VRMode";
/// int, VR setting of the settings screen; 1 means on.
inline constexpr std::string_view kVrPref = "VRPref";
/// int, gamepad setting of the settings screen; 1 means on.
inline constexpr std::string_view kGamepadPref = "GamepadPref";
/// int, chosen graphics quality level index.
inline constexpr std::string_view kQualityLevel = "qualityLevelPref";
/// float, the gem balance.
inline constexpr std::string_view kMoney = "PrefMoney";
/// float, a second currency, shown but never earned.
inline constexpr std::string_view kIron = "PrefIron";
/// int, bought health level, 1..10.
inline constexpr std::string_view kHealthLevel = "PrefHealthLevel";
/// int, 1 once the kill-all mission is unlocked.
inline constexpr std::string_view kKillAll = "KILL_ALL";
/// string, the mission type last chosen (never read).
inline constexpr std::string_view kMissionType = "MISSION_TYPE";

/// The notice flag of one application version: "NOTICE" directly followed by the version
/// ("NOTICE1.4"), so each new version starts with its notice unaccepted.
inline std::string noticeKey(std::string_view version) {
    std::string key(kNoticePrefix);
    key += version;
    return key;
}

// ---- reader defaults ----------------------------------------------------------------------------
inline constexpr int kDevDefault = 0;
inline constexpr int kNoticeDefault = 0;
inline constexpr int kFirstRunDefault = 1;
inline constexpr int kGdprDefault = 0;
inline constexpr int kEuropeUserDefault = 0;
inline constexpr std::string_view kLanguageDefault = "";
inline constexpr int kMoveModeDefault = 0;
inline constexpr float kSpeedDefault = 1.0f;
/// The settings screens read "VRPref" with 0...
inline constexpr int kVrPrefDefault = 0;
/// ...but the first-person movement reads it with 1, so a fresh install walks with gaze on.
inline constexpr int kVrPrefMovementDefault = 1;
inline constexpr int kGamepadPrefDefault = 0;
inline constexpr int kQualityLevelDefault = 5;
inline constexpr float kMoneyDefault = 0.0f;
inline constexpr float kIronDefault = 0.0f;
inline constexpr int kHealthLevelDefault = 1;
inline constexpr int kKillAllDefault = 0;

// ---- the schema as data (tools, dumps, tests) ---------------------------------------------------
struct KeyInfo {
    std::string_view name;
    prefs::Prefs::Type type;
    bool read; // false for keys that are written but never read
};

/// Every fixed key (the notice key is per version: see noticeKey()).
inline constexpr std::array<KeyInfo, 17> kSchema = {{
    {kDev, prefs::Prefs::Type::Int, true},
    {kFirstRun, prefs::Prefs::Type::Int, true},
    {kGdpr, prefs::Prefs::Type::Int, true},
    {kEuropeUser, prefs::Prefs::Type::Int, true},
    {kLanguage, prefs::Prefs::Type::String, true},
    {kAutoMove, prefs::Prefs::Type::Int, false},
    {kMoveMode, prefs::Prefs::Type::Int, true},
    {kSpeed, prefs::Prefs::Type::Float, true},
    {kVrMode, prefs::Prefs::Type::Int, false},
    {kVrPref, prefs::Prefs::Type::Int, true},
    {kGamepadPref, prefs::Prefs::Type::Int, true},
    {kQualityLevel, prefs::Prefs::Type::Int, true},
    {kMoney, prefs::Prefs::Type::Float, true},
    {kIron, prefs::Prefs::Type::Float, true},
    {kHealthLevel, prefs::Prefs::Type::Int, true},
    {kKillAll, prefs::Prefs::Type::Int, true},
    {kMissionType, prefs::Prefs::Type::String, false},
}};

} // namespace hm::game::foundation::prefkeys
