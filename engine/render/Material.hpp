#pragma once
// render: what things look like — materials, mesh renderers, lights, cameras and particle
// effects. Headless these are plain data that game code reads and writes; a window renderer
// draws from the same data.
//
// Materials are assets shared by every renderer that uses them. A renderer's material(i) hands
// out the renderer's own copy of slot i (made on first use), so changing it changes that object
// alone; sharedMaterial(i) is the shared asset itself.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::render {

/// A named float shader property ("_Metallic", "_Glossiness").
struct MaterialFloat {
    static const reflect::TypeInfo& staticType();
    std::string name;
    float value = 0.0f;
};

/// The offset of a named texture property ("_MainTex"), in texture widths.
struct TextureOffset {
    static const reflect::TypeInfo& staticType();
    std::string name;
    glm::vec2 offset{0.0f};
};

/// A shader and its property values ("material:" in scene files).
class Material : public core::Asset {
    HM_ASSET(Material)
public:
    /// Main colour, RGBA 0..1.
    glm::vec4 color{1.0f};
    /// Float properties by name (scene-set; see setFloat()).
    std::vector<MaterialFloat> floats;
    /// Texture offsets by property name (scene-set; see setTextureOffset()).
    std::vector<TextureOffset> textureOffsets;
    /// Light the surface gives off by itself while the "_EMISSION" keyword is on, RGB 0..1 (can
    /// exceed 1 for glow).
    glm::vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Shader keywords switched on ("_EMISSION").
    std::vector<std::string> keywords;

    /// The float property `name`, or `def` when the material has none of that name.
    float getFloat(std::string_view name, float def = 0.0f) const;
    /// Sets (adding if needed) the float property `name`.
    void setFloat(std::string_view name, float value);
    bool hasFloat(std::string_view name) const;

    /// Offset of the texture property `name`; (0, 0) when never set.
    glm::vec2 getTextureOffset(std::string_view name) const;
    void setTextureOffset(std::string_view name, const glm::vec2& offset);

    /// Switches a shader keyword on; no effect when already on.
    void enableKeyword(std::string_view keyword);
    /// Switches a shader keyword off; no effect when already off.
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
};

} // namespace hm::render
