/*
 * Keeps the current language and a string table for the world, and connects scene components to
 * them. LocalizationTable loads its entries and default language on creation, while LocalizedText
 * copies the looked-up string into the Text beside it. A language change calls the registered
 * listeners, which is how active texts update themselves.
 */
#include "engine/ui/Localization.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Graphic.hpp"

namespace hm::ui {

Localization::Localization(core::World& world) : world_(world) {}

void Localization::setLanguage(std::string_view language) {
    if (language.empty()) {
        world_.log().warning("Localization: empty language name ignored");
        return;
    }
    // Set before the equality test, so picking the language that is already current still counts
    // as a choice and blocks later scene defaults.
    chosen_ = true;
    if (language == language_) return;
    language_ = std::string(language);
    // Copy: a listener may remove itself or others.
    auto listeners = listeners_;
    // Walks the copy but checks the live map, so a listener removed by an earlier one is skipped.
    // One added during the loop first runs at the next change.
    for (auto& [id, f] : listeners)
        if (listeners_.count(id)) f();
}

void Localization::setDefaultLanguage(std::string_view language) {
    if (chosen_ || language.empty()) return;
    setLanguage(language);
    // setLanguage() has just marked the language as chosen; a default must not count as a choice,
    // so a later scene's default can still replace it.
    chosen_ = false;
}

void Localization::addString(std::string_view language, std::string_view key, std::string_view text) {
    table_[std::string(language)][std::string(key)] = std::string(text);
}

// Searches the current language alone, with no fallback to another one, so a missing translation
// shows up on screen as its key.
std::string Localization::lookup(std::string_view key) const {
    auto lang = table_.find(language_);
    if (lang != table_.end()) {
        auto it = lang->second.find(key);
        if (it != lang->second.end()) return it->second;
    }
    return std::string(key);
}

int Localization::addListener(std::function<void()> listener) {
    // Ids start at 1 and are not reused, which lets LocalizedText use 0 for "not registered".
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void Localization::removeListener(int id) {
    listeners_.erase(id);
}

// ---- scene components ---------------------------------------------------------------------------

const reflect::TypeInfo& LocalizedString::staticType() {
    static const auto info = reflect::TypeBuilder<LocalizedString>("LocalizedString")
                                 .field("language", &LocalizedString::language)
                                 .field("key", &LocalizedString::key)
                                 .field("text", &LocalizedString::text)
                                 .build();
    return info;
}

const reflect::TypeInfo& LocalizationTable::staticType() {
    static const auto info = reflect::TypeBuilder<LocalizationTable>("LocalizationTable")
                                 .field("defaultLanguage", &LocalizationTable::defaultLanguage)
                                 .field("entries", &LocalizationTable::entries)
                                 .operation("setLanguage", &LocalizationTable::setLanguage)
                                 .build();
    return info;
}

LocalizationTable::LocalizationTable() {
    setHooks(None);
}

void LocalizationTable::setLanguage(std::string language) {
    world().service<Localization>().setLanguage(language);
}

void LocalizationTable::onCreate() {
    auto& loc = world().service<Localization>();
    // Entries go in before the default language, because switching runs listeners that look up
    // their strings at once.
    for (const auto& e : entries)
        loc.addString(e.language, e.key, e.text);
    loc.setDefaultLanguage(defaultLanguage);
}

const reflect::TypeInfo& LocalizedText::staticType() {
    static const auto info = reflect::TypeBuilder<LocalizedText>("LocalizedText")
                                 .field("key", &LocalizedText::key)
                                 .operation("refresh", &LocalizedText::refresh)
                                 .build();
    return info;
}

LocalizedText::LocalizedText() {
    setHooks(None);
}

void LocalizedText::refresh() {
    if (!isLive()) return;
    if (auto* t = object().getComponent<Text>()) t->text = world().service<Localization>().lookup(key);
}

void LocalizedText::onActivate() {
    // The listener captures a bare this, so onDeactivate() has to remove it before the component
    // goes away. The test for 0 prevents a second registration.
    if (listener_ == 0) listener_ = world().service<Localization>().addListener([this] { refresh(); });
    // The language may have changed while this text was inactive and not listening.
    refresh();
}

void LocalizedText::onDeactivate() {
    if (listener_ != 0) world().service<Localization>().removeListener(listener_);
    listener_ = 0;
}

} // namespace hm::ui
