/*
 * Turns UTF-8 text into centred, wrapped glyph positions, rasterising glyphs with FreeType into
 * one shared atlas as they are first needed. layout() decodes the text, measures words through
 * glyph(), then places each character; glyph() answers from its cache or renders, packs and copies
 * the bitmap. When the atlas is full it is emptied and refilled, which invalidates every Glyph
 * pointer handed out before. The generation counter records those clears, so layout() can detect
 * one in the middle of its work.
 */
#include "engine/render/window/Font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

namespace hm::render {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int currentSize = 0;
    // The face goes first: FT_Done_FreeType also destroys the faces its library still owns, so the
    // reverse order would release this face twice. Either pointer can still be null when open()
    // fails part-way.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // The face holds one size at a time, so whatever reads its metrics or loads a glyph must call
    // this first. A width of 0 means the same as the height.
    void setSize(int px) {
        if (px == currentSize) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        currentSize = px;
    }
};

std::string Font::defaultPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

core::Result<std::unique_ptr<Font>> Font::open(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return core::fail("font: FreeType could not start");
    if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0)
        return core::fail("font: cannot open '" + path + "' as a font file");
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), atlas_(kAtlasSize * kAtlasSize, 0) {}

Font::~Font() = default;

// Empties the cache together with the pixels, since cached positions would point at erased texels.
// The generation changes only here; the version also changes when a glyph is added.
void Font::clearAtlas() {
    std::fill(atlas_.begin(), atlas_.end(), 0);
    glyphs_.clear();
    shelf_ = {1, 1};
    shelfHeight_ = 0;
    ++version_;
    ++generation_;
}

// Fills shelves left to right, each as tall as its tallest glyph. A 10 x 12 glyph placed at (1, 1)
// moves the next one to x = 12; if nothing taller joins it, the next shelf starts at y = 1 + 12 +
// 1 = 14. Returns false when no room is left below.
bool Font::place(glm::ivec2 size, glm::ivec2& at) {
    // Shelf packing with a one-texel gutter so bilinear sampling never bleeds between glyphs.
    if (size.x + 2 > kAtlasSize || size.y + 2 > kAtlasSize) return false;
    if (shelf_.x + size.x + 1 > kAtlasSize) {
        shelf_ = {1, shelf_.y + shelfHeight_ + 1};
        shelfHeight_ = 0;
    }
    if (shelf_.y + size.y + 1 > kAtlasSize) return false;
    at = shelf_;
    shelf_.x += size.x + 1;
    shelfHeight_ = std::max(shelfHeight_, size.y);
    return true;
}

const Glyph& Font::glyph(char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    // Size in the high 32 bits, code point in the low 32, so each size of a character has its own
    // entry.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    impl_->setSize(pixelSize);
    Glyph g;
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = impl_->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.size = {static_cast<int>(bm.width), static_cast<int>(bm.rows)};
        g.bearing = {slot->bitmap_left, slot->bitmap_top};
        // FreeType gives advances in 1/64 pixel: 672 becomes 10.5 pixels.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        glm::ivec2 at{0};
        if (g.size.x > 0 && g.size.y > 0) {
            if (!place(g.size, at)) {
                clearAtlas();
                if (!place(g.size, at)) g.size = {0, 0}; // larger than the atlas: drawn as a space
            }
            // Rows are copied one by one because they lie `pitch` bytes apart in the bitmap, which
            // may differ from its width, and kAtlasSize apart in the atlas.
            if (g.size.x > 0)
                for (int y = 0; y < g.size.y; ++y)
                    std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, g.size.x,
                                atlas_.begin() + (at.y + y) * kAtlasSize + at.x);
            ++version_;
        }
        g.atlasPos = at;
    }
    // A glyph that failed to load is cached too, so it isn't tried again until the atlas is
    // cleared.
    return glyphs_.emplace(key, g).first->second;
}

float Font::lineHeight(int pixelSize) {
    impl_->setSize(std::clamp(pixelSize, 1, 256));
    return static_cast<float>(impl_->face->size->metrics.height) / 64.0f;
}

float Font::ascender(int pixelSize) {
    impl_->setSize(std::clamp(pixelSize, 1, 256));
    return static_cast<float>(impl_->face->size->metrics.ascender) / 64.0f;
}

// The returned glyph pointers last only until the next atlas clear, which any later glyph() or
// layout() call for an uncached glyph may cause.
std::vector<PlacedGlyph> Font::layout(std::string_view text, int pixelSize, float maxWidth, float* height) {
    const std::u32string chars = decodeUtf8(text);
    const float line = lineHeight(pixelSize), asc = ascender(pixelSize);

    // Break into lines first (words wrap at spaces), then place each line centred.
    std::vector<std::u32string> lines(1);
    std::vector<float> widths(1, 0.0f);
    // Returns the advance by value, so the measured widths survive an atlas clear during
    // measuring.
    auto advanceOf = [&](char32_t c) { return glyph(c, pixelSize).advance; };
    std::size_t i = 0;
    while (i < chars.size()) {
        if (chars[i] == U'\n') {
            lines.emplace_back();
            widths.push_back(0.0f);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chars.size() && chars[end] != U' ' && chars[end] != U'\n')
            ++end;
        if (end < chars.size() && chars[end] == U' ') ++end; // the word keeps its trailing space
        float w = 0.0f;
        for (std::size_t k = i; k < end; ++k)
            w += advanceOf(chars[k]);
        // An empty line takes a word of any width, so one wider than maxWidth stands alone,
        // unsplit.
        if (!lines.back().empty() && widths.back() + w > maxWidth) {
            lines.emplace_back();
            widths.push_back(0.0f);
        }
        lines.back().append(chars, i, end - i);
        widths.back() += w;
        i = end;
    }

    // Glyph pointers stay valid until the atlas is cleared: whenever that happens mid-way, what
    // was placed before is dropped, and one more pass places everything on the fresh atlas.
    for (std::size_t l = 0; l < lines.size(); ++l) // trailing spaces do not count towards centring
        for (auto it = lines[l].rbegin(); it != lines[l].rend() && *it == U' '; ++it)
            widths[l] -= advanceOf(U' ');
    std::vector<PlacedGlyph> out;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.clear();
        // Read after all measuring, so only clears during this pass count.
        const std::uint64_t start = generation_;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            // A 120-pixel line in 200 starts at 40; a line wider than maxWidth starts at 0.
            float pen = std::max((maxWidth - widths[l]) * 0.5f, 0.0f);
            const float baseline = asc + line * static_cast<float>(l);
            for (char32_t c : lines[l]) {
                const std::uint64_t before = generation_;
                const Glyph& g = glyph(c, pixelSize);
                if (generation_ != before) out.clear();
                if (g.size.x > 0)
                    out.push_back(
                        {{pen + static_cast<float>(g.bearing.x), baseline - static_cast<float>(g.bearing.y)},
                         &g});
                pen += g.advance;
            }
        }
        if (generation_ == start) break;
    }
    // Empty text still counts as one line.
    if (height) *height = line * static_cast<float>(lines.size());
    return out;
}

// Each byte that can't start a valid sequence becomes U+FFFD and decoding resumes at the very next
// byte, so one bad byte never swallows the good text after it.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) { // cut short by the end of the text
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms (C0 80 would give 0, below the two-byte minimum 0x80), surrogates
        // and values past the end of Unicode.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace hm::render
