/*
 * Keeps per-World application settings and requests as plain state that other code reads back. A
 * quality level brings its own shadow distance, which setShadowDistance() can override until the
 * next level change. The device identifier comes from setDataDirectory(), which loads or stores
 * one, or else from deviceUniqueIdentifier(), which makes one in memory; set the directory first,
 * or the identifier may change after it was handed out.
 */
#include "engine/app/Application.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace hm::app {

std::string_view buildVersion() {
    return HM_PROJECT_VERSION;
}

namespace {

// Shadow distance each quality level applies, metres.
constexpr float kShadowDistances[Application::kQualityLevels] = {15.0f, 20.0f, 20.0f, 40.0f, 70.0f, 150.0f};

// Four random words give eight digits each, lowest four bits first: 0x1234abcd is written as
// "dcba4321".
std::string newIdentifier() {
    std::random_device rd;
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = rd();
        for (int n = 0; n < 8; ++n, word >>= 4)
            id += hex[word & 0xF];
    }
    return id;
}

// Accepts just the form newIdentifier() makes; a stored line with upper-case digits or a trailing
// carriage return fails and is replaced.
bool isIdentifier(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

} // namespace

const std::array<std::string_view, Application::kQualityLevels>& Application::qualityNames() {
    static constexpr std::array<std::string_view, kQualityLevels> names = {"Very Low", "Low",       "Medium",
                                                                           "High",     "Very High", "Ultra"};
    return names;
}

Application::Application(core::World& world)
    : world_(world), version_(buildVersion()), shadowDistance_(kShadowDistances[kQualityLevels - 1]) {}

void Application::setQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    if (level < 0 || level >= kQualityLevels) {
        world_.log().warning("Quality level " + std::to_string(level) + " is out of range 0.." +
                             std::to_string(kQualityLevels - 1));
        // Must precede the table lookup: level 9 becomes 5 and gives 150 m, level -1 becomes 0 and
        // gives 15 m.
        level = std::clamp(level, 0, kQualityLevels - 1);
    }
    quality_ = level;
    shadowDistance_ = kShadowDistances[level];
}

void Application::setShadowDistance(float metres) {
    // NaN also becomes 0, because std::max returns its first argument when the comparison is
    // false.
    shadowDistance_ = std::max(0.0f, metres);
}

void Application::openURL(const std::string& url) {
    // Addresses can come from downloaded scene content and end up handed to the desktop, which
    // would launch whatever the scheme names: only web pages get through.
    auto hasScheme = [&](std::string_view scheme) {
        // Keeps url[i] in range, and refuses an address that is nothing but the scheme.
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    const bool control =
        std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if ((!hasScheme("http://") && !hasScheme("https://")) || control) {
        world_.log().warning("Not opening \"" + url.substr(0, 200) +
                             "\": only http and https pages are opened");
        return;
    }
    openedUrls_.push_back(url);
}

core::Result<void> Application::setDataDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(dir) / "device-id";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return core::fail("Device identifier: \"" + dir + "\" is not a folder");
    {
        std::ifstream in(file);
        std::string stored;
        if (in && std::getline(in, stored) && isIdentifier(stored)) {
            deviceId_ = stored;
            return {};
        }
    }
    // Absent or unreadable: make a new one and store it whole (temporary file, then rename),
    // so a crash never leaves a half-written identifier behind.
    const std::string id = newIdentifier();
    const fs::path tmp = fs::path(dir) / "device-id.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id << "\n";
        // Flushing makes a buffered write failure show in the stream state; the end of the block
        // then closes the file before the rename.
        out.flush();
        if (!out) return core::fail("Device identifier: cannot write \"" + tmp.string() + "\"");
    }
    fs::rename(tmp, file, ec);
    if (ec) return core::fail("Device identifier: cannot store \"" + file.string() + "\": " + ec.message());
    // Set only once the file is in place, so a failed call leaves any earlier identifier as it
    // was.
    deviceId_ = id;
    return {};
}

const std::string& Application::deviceUniqueIdentifier() {
    if (deviceId_.empty()) deviceId_ = newIdentifier();
    return deviceId_;
}

} // namespace hm::app
