#pragma once
// A font baked once into one texture of signed distance fields, so the same
// letters draw crisp as a gate's small number in the distance and as the
// interface's big titles: the shader cuts each glyph at its edge, whatever
// its size on the screen.
//
// Metrics are in letter heights: the height of a capital is 1, so a text of
// size s is laid out by scaling everything by s (TextLabel.size and
// UiText.fontSize are both letter heights).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace throng {

class World;

class GlyphAtlas {
public:
    struct Glyph {
        float advance = 0;     // pen movement, letter heights
        float x0 = 0, y0 = 0;  // quad corners from the pen on the baseline, y up, letter heights
        float x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0;  // texture corners matching (x0, y0) and (x1, y1)
        float u1 = 0, v1 = 0;
        bool visible = false;  // a space has an advance and no quad
    };

    // Bakes the font in `ttf` (the bytes of a TrueType file). Null with
    // `error` set when the bytes are not a font stb_truetype reads.
    static std::unique_ptr<GlyphAtlas> bake(std::vector<unsigned char> ttf, std::string& error);
    // Reads fonts/<file> from the assets folder of the world's scene manager
    // and bakes it; a missing manager, a path that leaves the folder or a
    // missing file is logged once as an error, and the result is null.
    static std::unique_ptr<GlyphAtlas> loadFromAssets(World& world, std::string_view file);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph of a code point; one the atlas lacks draws as '?'.
    const Glyph& glyph(char32_t c) const;
    // Extra pen movement between a pair, letter heights (usually negative).
    float kerning(char32_t a, char32_t b) const;
    // Above and below the baseline (descent is negative), letter heights.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }

    // How far the field reaches beyond a glyph's edge, in texels, and how
    // many texels one letter height spans: the shader turns a sampled
    // value into a distance with these.
    float spreadTexels() const { return spread_; }
    float texelsPerLetter() const { return texelsPerLetter_; }

    // The GL texture (one red channel): made on first use, so baking needs
    // no context and the texture lives as long as the atlas.
    unsigned int texture() const;

    // Decodes UTF-8; a broken sequence reads as U+FFFD, which draws as '?'.
    static std::u32string decode(std::string_view utf8);
    // The width of one line at letter height 1, with kerning.
    float lineWidth(std::u32string_view line) const;

private:
    GlyphAtlas() = default;
    struct Font;
    std::unique_ptr<Font> font_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<char32_t, int> glyphIndex_;
    Glyph missing_;
    float ascent_ = 0, descent_ = 0;
    float spread_ = 0, texelsPerLetter_ = 0;
    float letterScale_ = 0;  // font units to letter heights
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
    mutable unsigned int texture_ = 0;
};

}  // namespace throng
