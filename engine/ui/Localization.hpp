#pragma once
// Localisation: the current interface language by name, and an optional string table. A
// per-world service, so the language chosen in one menu scene holds in the next.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Service.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::ui {

class Localization : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kLocalization;
    explicit Localization(core::World& world);
    /// The current language ("English" until changed).
    const std::string& currentLanguage() const { return language_; }
    /// Switches language; listeners run when it changed. An empty name is ignored with a warning.
    void setLanguage(std::string_view language);
    /// Sets the language only while nobody has chosen one (scene defaults).
    void setDefaultLanguage(std::string_view language);
    /// True once setLanguage was called.
    bool languageChosen() const { return chosen_; }
    /// Adds or replaces one entry of the string table.
    void addString(std::string_view language, std::string_view key, std::string_view text);
    /// The text of `key` in the current language; the key itself when missing.
    std::string lookup(std::string_view key) const;
    /// Called after every language change. Returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

private:
    core::World& world_;
    std::string language_ = "English";
    bool chosen_ = false;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> table_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
};

/// One string-table entry declared in a scene.
struct LocalizedString {
    static const reflect::TypeInfo& staticType();
    std::string language;
    std::string key;
    std::string text;
};

/// Scene-set localisation data: the entries go into the world's table when the object is
/// created; `defaultLanguage` (if set) becomes current then unless a language was chosen.
struct LocalizationTableSettings {
    std::string defaultLanguage;
    std::vector<LocalizedString> entries;
};

class LocalizationTable : public core::Behaviour, public LocalizationTableSettings {
    HM_COMPONENT(LocalizationTable)
public:
    LocalizationTable();
    /// Operation for language buttons.
    void setLanguage(std::string language);
    void onCreate() override;
};

struct LocalizedTextSettings {
    std::string key;
};

namespace detail {
/// The language listener of one text, registered while it is active; a copy registers its own.
struct LanguageListener {
    int listener_ = 0;
};
} // namespace detail

/// Keeps the Text on its object showing `key` in the current language.
class LocalizedText : public core::Behaviour,
                      public LocalizedTextSettings,
                      private core::NotCopied<detail::LanguageListener> {
    HM_COMPONENT(LocalizedText)
public:
    LocalizedText();
    void refresh();
    void onActivate() override;
    void onDeactivate() override;
};

} // namespace hm::ui
