/*
 * Fills one shared TextBatch with shapes and glyphs in screen pixels, then draws it flat over the
 * picture with blending and no depth test. World labels go into the batch directly. Interface
 * canvases go through an InterfaceFrame, which receives each placed object with its rectangle and
 * turns its live components into shapes and text. Both routes end in drawFlat, which sets the GL
 * state, draws the batch and returns the number of draw calls.
 */
#include "platform/render/gl/InterfaceRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/TextBatch.h"
#include "platform/render/gl/WorldPass.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace throng {

namespace {

constexpr const char* kFontFile = "DejaVuSans-Bold.ttf";

// A world label's letters wear a dark rim, so a white "+5" reads on a pale
// gate and a count reads over the crowd.
constexpr float kWorldOutline = 0.13f;
// Rounded corners: a quarter of the shorter side, at most this many canvas
// units, so a panel's corners match a button's.
constexpr float kMostCornerRadius = 40.0f;

Color scaled(Color c, float rgb, float alpha = 1.0f) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

// The weights sum to 1, so white gives 1 and black 0; text() treats results above 0.5 as light.
float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// With no default case, a compiler that checks switches can point out a shape added to ImageShape
// but not mapped here.
QuadShape quadShape(ImageShape s) {
    switch (s) {
        case ImageShape::Rounded:
            return QuadShape::Rounded;
        case ImageShape::Circle:
            return QuadShape::Pill;
        case ImageShape::Diamond:
            return QuadShape::Diamond;
        case ImageShape::Rect:
            break;
    }
    return QuadShape::Rect;
}

// Relies on TextAlignment numbering its values row by row from the upper left: 0 gives {-1, 1},
// and 5 gives {5 % 3 - 1, 1 - 5 / 3} = {1, 0}, the right column of the middle row.
TextPlacement placementOf(TextAlignment a) {
    const int i = static_cast<int>(a);
    // Rows upper, middle, lower; columns left, centre, right.
    return TextPlacement{i % 3 - 1, 1 - i / 3};
}

bool live(const Component* c) { return c && c->isLive(); }

// One frame's interface: walks the canvases and fills the batch.
struct InterfaceFrame {
    TextBatch& batch;
    float scale = 1;

    // The whole rectangle goes in along with the x where the fill stops, so a partial fill is cut
    // off, not squeezed: min.x 100, width 200 and fill 0.5 stop at x 200. At scale 1 a 200 by 60
    // rectangle gets a radius of 15, while 400 by 300 would get 75 and is held to 40.
    void shape(ImageShape s, const ScreenRect& r, float fill, Color c) {
        const float radius = std::min(0.25f * std::min(r.size.x, r.size.y), kMostCornerRadius * scale);
        batch.addShape(quadShape(s), r.min, r.max(), r.min.x + fill * r.size.x, c, radius);
    }

    void image(const Object& o, const UiImage& img, const ScreenRect& r) {
        // The image's own amount and the slider's value multiply, so 0.5 and 0.5 show a quarter of
        // the width.
        float fill = img.fillAmount();
        // A slider's fill image shows the slider's value.
        if (const Object* p = o.parent(); p && o.name() == "Fill")
            if (const auto* slider = p->getComponent<UiSlider>(); live(slider)) fill *= slider->normalizedValue();
        if (live(o.getComponent<UiButton>())) {
            ScreenRect lip = r;
            // Screen y grows upwards, so lowering min.y with the size kept moves the whole copy
            // down. At scale 1 a button 100 high gets a lip of 7 pixels, and one 40 high gets the
            // minimum of 4. The copy goes in before the image, which then covers all but the strip
            // below.
            lip.min.y -= std::max(0.07f * r.size.y, 4.0f * scale);
            shape(img.shape, lip, fill, scaled(img.color, 0.62f));
        }
        shape(img.shape, r, fill, img.color);
    }

    void slider(const Object& o, const UiSlider& s, const ScreenRect& r) {
        const UiImage* track = o.getComponent<UiImage>();
        const bool hasTrack = live(track);
        const ImageShape form = hasTrack ? track->shape : ImageShape::Circle;
        const Color trackColor = hasTrack ? track->color : Color{0, 0, 0, 0.35f};
        shape(form, r, 1.0f, trackColor);
        // A live "Fill" child gets its own turn in the canvas walk, where image() applies the
        // slider's value, so drawing a fill here as well would double it.
        for (const Object* child : o.children())
            if (child->name() == "Fill" && child->activeInHierarchy() && live(child->getComponent<UiImage>())) return;
        shape(form, r, s.normalizedValue(), Color{trackColor.r, trackColor.g, trackColor.b, 1.0f});
    }

    void text(const UiText& t, const ScreenRect& r) {
        // Written as a negated comparison so that a NaN alpha is skipped too.
        if (t.text.empty() || !(t.color.a > 0)) return;
        const float size = t.fontSize * scale;
        const TextPlacement place = placementOf(t.alignment);
        const Mat4 flat(1.0f);
        const float a = t.color.a;
        if (luminance(t.color) > 0.5f) {
            // The shadow falls right and down, as y grows upwards: letters 100 pixels high move it
            // by 3 and -9. It is added before the letters so that they lie over it.
            const Vec2 drop(0.03f * size, -0.09f * size);
            batch.addText(flat, t.text, size, r.min + drop, r.max() + drop, place,
                          TextLook{{0, 0, 0, 0.22f * a}, {0, 0, 0, 0.12f * a}, 0.1f});
            batch.addText(flat, t.text, size, r.min, r.max(), place,
                          TextLook{t.color, {0.05f, 0.05f, 0.12f, 0.4f * a}, 0.06f});
        } else {
            batch.addText(flat, t.text, size, r.min, r.max(), place, TextLook{t.color});
        }
    }

    void widgets(const Object& o, const ScreenRect& r) {
        const UiSlider* s = o.getComponent<UiSlider>();
        // Found before the loop because the image may come before or after the slider among the
        // components, and in either case it must not be drawn a second time over the fill.
        const bool isSlider = live(s);
        for (const auto& c : o.components()) {
            if (!c->isLive()) continue;
            if (const auto* img = dynamic_cast<const UiImage*>(c.get())) {
                if (!isSlider) image(o, *img, r);  // a slider draws its image as its track
            } else if (const auto* sl = dynamic_cast<const UiSlider*>(c.get())) {
                slider(o, *sl, r);
            } else if (const auto* t = dynamic_cast<const UiText*>(c.get())) {
                text(*t, r);
            }
        }
    }
};

}  // namespace

// The batch borrows the atlas pointer, so atlas_ must stay declared before batch_: it is then
// built first and destroyed last. Without a font the batch is given null.
InterfaceRenderer::InterfaceRenderer(World& world)
    : world_(world),
      atlas_(GlyphAtlas::loadFromAssets(world, kFontFile)),
      batch_(std::make_unique<TextBatch>(atlas_.get())) {}

// Defined here because the header only forward-declares GlyphAtlas and TextBatch, and unique_ptr
// needs the complete types to delete them.
InterfaceRenderer::~InterfaceRenderer() = default;

TextMetrics InterfaceRenderer::metrics() const {
    TextMetrics m;
    if (!atlas_) return m;
    // The function holds a bare pointer to the batch, so the returned metrics must not be used for
    // widths after this renderer is gone.
    m.width = [batch = batch_.get()](std::string_view text) { return batch->width(text); };
    m.ascent = atlas_->ascent();
    m.descent = atlas_->descent();
    return m;
}

int InterfaceRenderer::drawWorldLabels(const std::vector<PlacedLabel>& labels, int width, int height) {
    if (!atlas_ || labels.empty()) return 0;
    const Mat4 flat(1.0f);
    for (const PlacedLabel& l : labels) {
        // The cast is unchecked: a source that is not null must point to a TextLabel. A null
        // source gives white letters.
        const auto* label = static_cast<const TextLabel*>(l.source);
        Color c = label ? label->color : Color{1, 1, 1, 1};
        // Far off, a label fades into the haze with what it stands on.
        const float clear = 1.0f - WorldPass::haze(l.depth);
        // The rim below takes its alpha from this faded colour, so both fade together: a haze of
        // 0.4 leaves an opaque label at 0.6 and its rim at 0.42.
        c = {c.r, c.g, c.b, c.a * clear};
        batch_->addText(flat, l.text, l.letterHeight, l.rect.min, l.rect.max(), TextPlacement{},
                        TextLook{c, {0.02f, 0.02f, 0.08f, 0.7f * c.a}, kWorldOutline});
    }
    return drawFlat(width, height);
}

int InterfaceRenderer::drawFlat(int width, int height) {
    if (batch_->empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // This blend adds the source colour unscaled, so it expects colours already multiplied by
    // their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // In the input's screen pixels, which cover the viewport whatever its
    // own size, as the 3D view does.
    const Vec2 screen = world_.input().screenSize();
    // A screen size of zero falls back to the viewport's. With a 400 wide screen and an 800 wide
    // viewport, x 400 still lands on the right edge.
    const float w = screen.x > 0 ? screen.x : static_cast<float>(width);
    const float h = screen.y > 0 ? screen.y : static_cast<float>(height);
    const int calls = batch_->draw(glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    return calls;
}

int InterfaceRenderer::drawInterface(int width, int height) {
    UiSystem* ui = world_.system<UiSystem>();
    if (!ui) return 0;
    for (Canvas* canvas : ui->canvasesInDrawOrder()) {
        // Each canvas has its own scale, so it gets its own frame, but all frames fill the same
        // batch and nothing is drawn until the last canvas is in.
        InterfaceFrame frame{*batch_, canvas->scaleFactor()};
        forEachPlaced(*canvas, [&](const Object& o, const ScreenRect& r) { frame.widgets(o, r); });
    }
    return drawFlat(width, height);
}

}  // namespace throng
