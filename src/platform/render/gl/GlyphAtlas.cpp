/*
 * Turns the bytes of a TrueType font into one packed image of distance fields, with the metrics to
 * lay text out by, and answers lookups from them. bake() does the heavy work on the CPU and is the
 * way an atlas gets its contents; loadFromAssets() finds and reads the file, then hands the bytes
 * to it. The lookups then read maps that stay as baking left them, except that kerning() goes back
 * to the font itself, so its bytes are kept. texture() uploads the image at its first call, the
 * first moment a GL context is needed.
 */
#include "platform/render/gl/GlyphAtlas.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

// The one translation unit with stb_truetype's implementation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace throng {

namespace {

// A capital is this many texels tall in the atlas: enough for the
// interface's biggest titles to keep sharp corners when magnified.
constexpr float kCapTexels = 48.0f;
// The field reaches this many texels beyond each glyph's edge, room for an
// outline and for the glyph's neighbours not to bleed into it.
constexpr int kSpread = 8;
// The field's value at a glyph's edge. bake() passes 128 / 8 = 16 as the change per texel, so the
// value is 0 from 8 texels outside the edge and about 255 from 8 texels inside it.
constexpr unsigned char kOnEdge = 128;
// The width is fixed and the height grows to fit what the font has.
constexpr int kAtlasWidth = 1024;

// Printable ASCII and the few signs the game's texts may use beyond it.
std::vector<char32_t> wantedCodePoints() {
    std::vector<char32_t> out;
    // Ends at 126, the last printable one. The range takes in '?', without which bake() fails.
    for (char32_t c = 32; c < 127; ++c) out.push_back(c);
    for (char32_t c : {U'\u00D7', U'\u00B7', U'\u2013', U'\u2022', U'\u2026', U'\u2605', U'\u2666', U'\u2713'})
        out.push_back(c);
    return out;
}

}  // namespace

// stb_truetype's info points into the bytes it was given instead of copying them, so the two stay
// together for as long as the atlas answers kerning().
struct GlyphAtlas::Font {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// The name is 0 until texture() has run, so an atlas that was only baked, or whose baking failed,
// goes without a GL call. Once the texture exists, its context must be current here.
GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

std::unique_ptr<GlyphAtlas> GlyphAtlas::bake(std::vector<unsigned char> ttf, std::string& error) {
    std::unique_ptr<GlyphAtlas> a(new GlyphAtlas());
    a->font_ = std::make_unique<Font>();
    Font& f = *a->font_;
    // Moved to their final place before stb_truetype sees them, since info keeps the pointer.
    f.bytes = std::move(ttf);
    const int offset = f.bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.bytes.data(), offset)) {
        error = "not a TrueType font";
        return nullptr;
    }
    int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
    // Both scales below divide by the top of the H, hence the test for a height above zero.
    if (!stbtt_GetCodepointBox(&f.info, 'H', &hx0, &hy0, &hx1, &hy1) || hy1 <= 0) {
        error = "the font has no capital H to measure its letters by";
        return nullptr;
    }
    const float pixelScale = kCapTexels / static_cast<float>(hy1);  // font units to texels
    // With an H 1400 font units tall, an advance of 700 becomes 0.5 letter heights, and pixelScale
    // makes the same H 48 texels tall.
    a->letterScale_ = 1.0f / static_cast<float>(hy1);
    a->spread_ = static_cast<float>(kSpread);
    a->texelsPerLetter_ = kCapTexels;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    a->ascent_ = static_cast<float>(ascent) * a->letterScale_;
    a->descent_ = static_cast<float>(descent) * a->letterScale_;

    struct Baked {
        char32_t c;
        unsigned char* sdf;
        int w, h, xoff, yoff;
    };
    std::vector<Baked> baked;
    for (char32_t c : wantedCodePoints()) {
        const int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(c));
        // Index 0 is the font's own "no such glyph". The space is kept even then, with that
        // glyph's advance, so words stay apart.
        if (index == 0 && c != U' ') continue;  // the font lacks it
        a->glyphIndex_[c] = index;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, index, &advance, &bearing);
        a->glyphs_[c].advance = static_cast<float>(advance) * a->letterScale_;
        Baked b{c, nullptr, 0, 0, 0, 0};
        b.sdf = stbtt_GetGlyphSDF(&f.info, pixelScale, index, kSpread, kOnEdge, static_cast<float>(kOnEdge) / kSpread,
                                  &b.w, &b.h, &b.xoff, &b.yoff);
        // A glyph with no outline, such as a space, has no bitmap: it keeps its advance and stays
        // invisible.
        if (b.sdf) baked.push_back(b);
    }

    // Shelves, tallest first, a texel apart.
    std::sort(baked.begin(), baked.end(), [](const Baked& x, const Baked& y) { return x.h > y.h; });
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, shelf = 0;
    for (const Baked& b : baked) {
        // At x = 1000 a glyph 40 wide would end at 1040, past 1024, so it opens a new shelf. Since
        // the order is tallest first, a shelf's first glyph sets its height.
        if (x + b.w > kAtlasWidth) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        // One place per baked glyph in the same order: the copy below pairs them by index.
        places.push_back({x, y});
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    // Doubled up to the next power of two: 200 rows used give a height of 256.
    int height = 1;
    while (height < y + shelf) height *= 2;
    a->width_ = kAtlasWidth;
    a->height_ = height;
    // Zero is the field's value far outside a glyph, so the gaps between glyphs read as empty.
    a->pixels_.assign(static_cast<std::size_t>(a->width_) * static_cast<std::size_t>(height), 0);
    const float texel = 1.0f / kCapTexels;
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const Baked& b = baked[i];
        const Place& p = places[i];
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.sdf + static_cast<std::ptrdiff_t>(row) * b.w, b.w,
                        a->pixels_.begin() + static_cast<std::ptrdiff_t>(p.y + row) * a->width_ + p.x);
        Glyph& g = a->glyphs_[b.c];
        g.visible = true;
        // The bitmap's rows go down from its top; the layout's y goes up.
        g.x0 = static_cast<float>(b.xoff) * texel;
        g.x1 = static_cast<float>(b.xoff + b.w) * texel;
        // yoff is the top row's offset from the baseline, negative above it. With yoff = -56 and h
        // = 64, y1 is 56/48 and y0 is -8/48: a capital plus 8 texels of field above and below.
        g.y1 = static_cast<float>(-b.yoff) * texel;
        g.y0 = static_cast<float>(-b.yoff - b.h) * texel;
        g.u0 = static_cast<float>(p.x) / static_cast<float>(a->width_);
        g.u1 = static_cast<float>(p.x + b.w) / static_cast<float>(a->width_);
        // The first row of pixels_ is uploaded as v = 0, so a glyph's top has the smaller v.
        g.v1 = static_cast<float>(p.y) / static_cast<float>(height);
        g.v0 = static_cast<float>(p.y + b.h) / static_cast<float>(height);
        stbtt_FreeSDF(b.sdf, nullptr);
    }
    const auto q = a->glyphs_.find(U'?');
    if (q == a->glyphs_.end()) {
        error = "the font has no '?'";
        return nullptr;
    }
    // A copy, which glyph() returns for whatever the map lacks.
    a->missing_ = q->second;
    return a;
}

// Each way to fail logs one error and returns null, so a caller has only the null to handle.
std::unique_ptr<GlyphAtlas> GlyphAtlas::loadFromAssets(World& world, std::string_view file) {
    const std::string relative = "fonts/" + std::string(file);
    SceneManager* scenes = SceneManager::find(world);
    const Assets* assets = scenes ? scenes->assets() : nullptr;
    if (!assets) {
        log().error("render: no assets folder to read '{}' from; text is not drawn", relative);
        return nullptr;
    }
    std::filesystem::path path;
    try {
        path = assets->resolve(relative);
    } catch (const AssetError& e) {
        log().error("render: font '{}': {}; text is not drawn", relative, e.what());
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log().error("render: the font '{}' is missing from the assets folder; text is not drawn", relative);
        return nullptr;
    }
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    auto atlas = bake(std::move(bytes), error);
    if (!atlas) log().error("render: the font '{}': {}; text is not drawn", relative, error);
    return atlas;
}

// The reference points into the atlas and holds for as long as the atlas does.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t c) const {
    const auto it = glyphs_.find(c);
    return it != glyphs_.end() ? it->second : missing_;
}

// Looks up the characters as given: one the atlas lacks is drawn as '?' but gets no kerning.
float GlyphAtlas::kerning(char32_t a, char32_t b) const {
    const auto ia = glyphIndex_.find(a), ib = glyphIndex_.find(b);
    if (ia == glyphIndex_.end() || ib == glyphIndex_.end()) return 0.0f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&font_->info, ia->second, ib->second)) * letterScale_;
}

// Advances of 0.7 and 0.6 with a kerning of -0.1 between them make 1.2. The last letter has no
// pair to kern with, and an empty line is 0 wide.
float GlyphAtlas::lineWidth(std::u32string_view line) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        w += glyph(line[i]).advance;
        if (i + 1 < line.size()) w += kerning(line[i], line[i + 1]);
    }
    return w;
}

// The call that makes the texture leaves no 2D texture bound on the active unit; later calls touch
// no GL state. A caller binds the result itself.
unsigned int GlyphAtlas::texture() const {
    if (texture_) return texture_;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The rows are packed bytes with no padding; GL's default of 4 is put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Mipmaps keep far labels from shimmering; each glyph's empty margin
    // keeps its neighbours out of the smaller levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture_;
}

std::u32string GlyphAtlas::decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a sequence.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For C3 97 that is 3, and (3 << 6) | 0x17 gives
        // U+00D7, the multiplication sign.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips only the lead byte, so good text after it survives: E2 41 41 reads as U+FFFD,
            // 'A', 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace throng
