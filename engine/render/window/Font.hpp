#pragma once
// Font: text rasterised with FreeType into one grey-scale atlas that the renderer uploads as a
// texture. Glyphs are added on first use, per pixel size; when the atlas is full it starts
// over (the renderer re-lays the text of that frame).

#include "engine/core/Result.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::render {

/// One rasterised glyph: where it is in the atlas and how to place it, in pixels.
struct Glyph {
    glm::ivec2 atlasPos{0}; ///< top-left texel in the atlas
    glm::ivec2 size{0};     ///< bitmap size
    glm::ivec2 bearing{0};  ///< from the pen to the bitmap's left edge and top edge (y up)
    float advance = 0.0f;   ///< pen movement, pixels
};

/// A glyph placed by layout(), in pixels relative to the text block's top-left corner, y down.
struct PlacedGlyph {
    glm::vec2 topLeft{0.0f};
    const Glyph* glyph = nullptr;
};

class Font {
public:
    /// Side of the square atlas, texels.
    static constexpr int kAtlasSize = 1024;

    /// Opens a font file (TrueType/OpenType). Fails naming the file.
    static core::Result<std::unique_ptr<Font>> open(const std::string& path);
    /// The DejaVu Sans file the window build uses, when installed.
    static std::string defaultPath();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The glyph of `codepoint` at `pixelSize` (rasterised on first use). Unknown characters
    /// give the font's missing-glyph box. [Limit: pixelSize 1..256]
    const Glyph& glyph(char32_t codepoint, int pixelSize);
    /// Distance between baselines, pixels.
    float lineHeight(int pixelSize);
    /// Height of the ascender above the baseline, pixels.
    float ascender(int pixelSize);

    /// Lays out UTF-8 `text` in lines no wider than `maxWidth` pixels (words wrap; explicit
    /// newlines break), centring each line within maxWidth. Invalid UTF-8 bytes show as U+FFFD.
    /// Returns the glyphs and the block's height.
    std::vector<PlacedGlyph> layout(std::string_view text, int pixelSize, float maxWidth, float* height);

    /// The atlas, one byte of coverage per texel, row 0 at the top.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    /// Bumped every time the atlas changes; the renderer re-uploads when it differs.
    std::uint64_t atlasVersion() const { return version_; }
    /// Bumped when the atlas was cleared (every earlier Glyph reference is stale).
    std::uint64_t atlasGeneration() const { return generation_; }

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    bool place(glm::ivec2 size, glm::ivec2& at);
    void clearAtlas();

    std::unique_ptr<Impl> impl_;
    std::vector<std::uint8_t> atlas_;
    std::map<std::uint64_t, Glyph> glyphs_; // (pixel size << 32) | codepoint
    glm::ivec2 shelf_{1, 1};                // next free spot on the current shelf
    int shelfHeight_ = 0;
    std::uint64_t version_ = 1, generation_ = 1;
};

/// Decodes UTF-8; invalid sequences give U+FFFD and never read past the end.
std::u32string decodeUtf8(std::string_view text);

} // namespace hm::render
