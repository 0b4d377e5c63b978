#pragma once
// app: what the game asks of the application around it — its version, graphics quality,
// opening web pages, quitting, the device's identifier and the mouse cursor.
//
// Headless runs never launch anything: openURL() only records the address (the window build's
// front end reads openedUrls() and hands new ones to the desktop). quit() raises a flag that the
// run loop of the `hollowmere` command checks after each frame; so does the focus.

#include "engine/core/Result.hpp"
#include "engine/core/Service.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::app {

/// The version this build was made as: the project's version, defined once, by the build, for
/// this module.
std::string_view buildVersion();

class Application : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kApplication;
    /// Number of graphics quality levels; indices run 0..kQualityLevels-1.
    static constexpr int kQualityLevels = 6;
    /// Names of the quality levels, lowest first.
    static const std::array<std::string_view, kQualityLevels>& qualityNames();

    enum class CursorLock { None, Locked, Confined };

    explicit Application(core::World& world);

    /// The application version string (buildVersion() unless set).
    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }

    /// Current graphics quality level. [Limit: 0..5]
    int qualityLevel() const { return quality_; }
    /// Sets the quality level (clamped to 0..5, with a warning when out of range) and applies
    /// the level's shadow distance.
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    /// Name of the current quality level.
    std::string_view qualityName() const { return qualityNames()[static_cast<std::size_t>(quality_)]; }
    /// Distance up to which shadows are drawn, metres. [Limit: >= 0]
    float shadowDistance() const { return shadowDistance_; }
    void setShadowDistance(float metres);

    /// Records a request to open `url` in the browser; nothing is launched headless. Only http://
    /// and https:// addresses are accepted; others are refused with a warning. Only http://
    /// and https:// addresses are accepted; others are refused with a warning.
    void openURL(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    /// Asks the run loop to stop after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Whether the player is looking at the game: the window build clears it while its window
    /// has lost the focus or is minimised, and the run loop holds the game (and its sound)
    /// until it comes back. Headless runs always have it.
    bool hasFocus() const { return focused_; }
    void setFocus(bool focused) { focused_ = focused; }

    /// Folder where the device identifier is kept (usually the prefs file's folder). Reads the
    /// identifier stored there, or creates and stores a new one.
    core::Result<void> setDataDirectory(const std::string& dir);
    /// A stable identifier of this device: 32 lower-case hex digits. With a data directory it is
    /// generated once and kept in "<dir>/device-id"; without one it is generated per World.
    const std::string& deviceUniqueIdentifier();
    /// Overrides the identifier (tests).
    void setDeviceUniqueIdentifier(std::string id) { deviceId_ = std::move(id); }

    CursorLock cursorLockState() const { return cursorLock_; }
    void setCursorLockState(CursorLock lock) { cursorLock_ = lock; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

private:
    core::World& world_;
    std::string version_;
    int quality_ = kQualityLevels - 1;
    float shadowDistance_;
    std::vector<std::string> openedUrls_;
    bool quitRequested_ = false;
    bool focused_ = true;
    std::string deviceId_;
    CursorLock cursorLock_ = CursorLock::None;
    bool cursorVisible_ = true;
};

} // namespace hm::app
