/*
 * Holds a material's property values as plain lists searched by name, and describes them to the
 * reflection system. Floats, texture offsets and keywords are each scanned from the front, so a
 * lookup costs time in proportion to the list, and the first entry of a name is the one that
 * counts. Setters add an entry when the name is new.
 */
#include "engine/render/Material.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <algorithm>

namespace hm::render {

const reflect::TypeInfo& MaterialFloat::staticType() {
    static const auto info = reflect::TypeBuilder<MaterialFloat>("MaterialFloat")
                                 .field("name", &MaterialFloat::name)
                                 .field("value", &MaterialFloat::value)
                                 .build();
    return info;
}

const reflect::TypeInfo& TextureOffset::staticType() {
    static const auto info = reflect::TypeBuilder<TextureOffset>("TextureOffset")
                                 .field("name", &TextureOffset::name)
                                 .field("offset", &TextureOffset::offset)
                                 .build();
    return info;
}

// Base and texture colours are held to 0..1, while emissionColor has only a lower bound so that a
// glow can exceed 1.
const reflect::TypeInfo& Material::staticType() {
    static const auto info = reflect::TypeBuilder<Material>("Material")
                                 .field("color", &Material::color)
                                 .range(0.0, 1.0)
                                 .field("floats", &Material::floats)
                                 .field("textureOffsets", &Material::textureOffsets)
                                 .field("keywords", &Material::keywords)
                                 .field("emissionColor", &Material::emissionColor)
                                 .atLeast(0.0)
                                 .field("texturePattern", &Material::texturePattern)
                                 .range(0, 3)
                                 .field("textureColor", &Material::textureColor)
                                 .range(0.0, 1.0)
                                 .field("textureScale", &Material::textureScale)
                                 .range(-1e4, 1e4)
                                 .build();
    return info;
}

float Material::getFloat(std::string_view name, float def) const {
    for (const auto& f : floats)
        if (f.name == name) return f.value;
    return def;
}

// Changes the first entry of that name, the same one getFloat reads, so a duplicate further back
// stays hidden. A new name is copied into a string, so the caller's view need not outlive the
// call.
void Material::setFloat(std::string_view name, float value) {
    for (auto& f : floats)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats.push_back({std::string(name), value});
}

// Tells a missing property from one whose value happens to equal the default given to getFloat.
bool Material::hasFloat(std::string_view name) const {
    return std::any_of(floats.begin(), floats.end(), [&](const MaterialFloat& f) { return f.name == name; });
}

glm::vec2 Material::getTextureOffset(std::string_view name) const {
    for (const auto& t : textureOffsets)
        if (t.name == name) return t.offset;
    return glm::vec2(0.0f);
}

void Material::setTextureOffset(std::string_view name, const glm::vec2& offset) {
    for (auto& t : textureOffsets)
        if (t.name == name) {
            t.offset = offset;
            return;
        }
    textureOffsets.push_back({std::string(name), offset});
}

void Material::enableKeyword(std::string_view keyword) {
    // Testing first keeps repeated calls from piling up copies of the keyword.
    if (!isKeywordEnabled(keyword)) keywords.emplace_back(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
    // Erases every match, not just the first, so the keyword is off afterwards even if the public
    // list held it twice.
    std::erase_if(keywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

} // namespace hm::render
