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

/// The picture the surface shows in its main texture ("_MainTex") until image textures arrive:
/// a pattern computed where it is drawn, in the mesh's texture coordinates, so texture offsets
/// and scales have something to move.
enum class TexturePattern : int { None = 0, Checker = 1, Stripes = 2, Noise = 3 };

/// A shader and its property values ("material:" in scene files).
///
/// The window renderer reads, besides the colour: the float properties "_Metallic" (0..1,
/// default 0: how much the surface reflects in its own colour) and "_Glossiness" (0..1, default
/// 0.5: sharper and stronger highlights, and above 0.5 a reflection of the sky); the offset of
/// "_MainTex" (texture widths); the emission colour while "_EMISSION" is on. Values outside
/// 0..1 are drawn as the nearest end.
class Material : public core::Asset {
    HM_ASSET(Material)
public:
    static constexpr std::string_view kMetallic = "_Metallic";
    static constexpr std::string_view kGlossiness = "_Glossiness";
    static constexpr std::string_view kMainTexture = "_MainTex";
    static constexpr std::string_view kEmission = "_EMISSION";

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
    /// The main texture's picture; None shows the colour alone.
    TexturePattern texturePattern = TexturePattern::None;
    /// The pattern's second colour (the first is `color`), RGBA 0..1.
    glm::vec4 textureColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Repeats of the main texture per unit of texture coordinates (a primitive face spans one).
    glm::vec2 textureScale{1.0f};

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
