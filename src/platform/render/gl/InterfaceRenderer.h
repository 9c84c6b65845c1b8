#pragma once
// The window's text: the world's labels (crowd counts, gate numbers, stair
// multipliers) drawn with the glyph atlas over the 3D view, and the
// interface canvases drawn over everything, both in screen pixels.
//
// The interface follows UiSystem's draw order: canvases by sortingOrder,
// then in hierarchy order, and within a canvas a parent before its children
// and later siblings over earlier ones. Every widget of a frame goes into
// one batch, so the interface costs one draw call however busy it is.
//
// What each widget draws:
// - UiImage: its shape filling its rectangle in its colour, cut off from the
//   right to fillAmount (a progress bar fills from the left). An image on an
//   object with a button gets a darker lip below it, so it reads as pressable.
// - UiSlider: a track (the object's UiImage, or a dark see-through bar
//   without one) and a fill from the left to normalizedValue: the image of
//   the slider's child named "Fill" when it has one, else the track's shape
//   in the track's colour made opaque.
// - UiText: its lines in its rectangle with its alignment, letters fontSize
//   canvas units high (times the canvas's scale); light text gets a thin
//   dark outline and a soft shadow, so it reads over the bright world.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/LabelLayout.h"

namespace throng {

class Camera;
class GlyphAtlas;
class TextBatch;

class InterfaceRenderer {
public:
    // Reads the font from the world's assets folder; without it (logged)
    // no text is drawn, and the interface's shapes still are.
    explicit InterfaceRenderer(World& world);
    ~InterfaceRenderer();

    // The world's labels where LabelLayout put them, over the 3D view and
    // under the interface, in the order given (farthest first), each in its
    // TextLabel's colour (`source`). One call for all.
    int drawWorldLabels(const std::vector<PlacedLabel>& labels, int width, int height);
    // Every live canvas over the picture, no depth test. One call per frame.
    int drawInterface(int width, int height);

    bool hasFont() const { return atlas_ != nullptr; }
    // The font's measures, for laying labels out; without a font no text
    // has a width.
    TextMetrics metrics() const;

private:
    // The batch over the screen's pixels, no depth test.
    int drawFlat(int width, int height);

    World& world_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<TextBatch> batch_;
};

}  // namespace throng
