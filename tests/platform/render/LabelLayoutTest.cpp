#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/LabelLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace throng::test {
namespace {

// A camera at the origin looking down +z with a 60 degree view on a square
// screen: a point d in front is 866 / d pixels per world unit.
constexpr float kScreen = 1000.0f;
const float kFocal = 0.5f * kScreen / std::tan(glm::radians(30.0f));

// Every letter 0.6 letter heights wide.
TextMetrics evenLetters() {
    TextMetrics m;
    m.width = [](std::string_view t) { return 0.6f * static_cast<float>(t.size()); };
    m.ascent = 1.2f;
    m.descent = -0.25f;
    return m;
}

class LabelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.input().setScreenSize({kScreen, kScreen});
        camera = &world.createObject("Camera").addComponent<Camera>();
    }

    LabelRequest label(const char* text, Vec3 at, uint64_t key, float size = 1.0f) {
        LabelRequest r;
        r.at = at;
        r.text = text;
        r.size = size;
        r.key = key;
        return r;
    }

    std::vector<PlacedLabel> place(const std::vector<LabelRequest>& labels,
                                   const std::vector<ScreenRect>& keepClear = {}) {
        return layout.place(*camera, {kScreen, kScreen}, labels, keepClear, evenLetters());
    }

    World world;
    Camera* camera = nullptr;
    LabelLayout layout;
};

const PlacedLabel& named(const std::vector<PlacedLabel>& placed, const std::string& text) {
    for (const PlacedLabel& p : placed)
        if (p.text == text) return p;
    throw std::runtime_error("no label " + text);
}

TEST_F(LabelLayoutTest, TheNearerLabelKeepsItsPlaceAndTheFartherOneTakesTheNearestFreePlace) {
    // A crowd's count passing in front of a gate's number.
    const auto placed = place({label("+20", {0, 0, 20}, 1), label("46", {0, 0, 10}, 2)});
    ASSERT_EQ(placed.size(), 2u);
    const PlacedLabel& count = named(placed, "46");
    const PlacedLabel& gate = named(placed, "+20");
    // Farthest first, the order they are drawn in.
    EXPECT_EQ(placed.front().text, "+20");
    EXPECT_EQ(count.rect.centre(), Vec2(500, 500));
    EXPECT_NEAR(count.letterHeight, kFocal / 10, 1e-3);
    EXPECT_FALSE(overlaps(count.rect, gate.rect));
    EXPECT_TRUE(count.clear && gate.clear);
    // Straight up or down, just far enough to leave both their gaps.
    EXPECT_FLOAT_EQ(gate.rect.centre().x, 500);
    const float least =
        0.5f * (count.rect.size.y + gate.rect.size.y) + LabelLayout::kGap * (count.letterHeight + gate.letterHeight);
    EXPECT_NEAR(std::abs(gate.rect.centre().y - 500), least, 0.5f);
}

TEST_F(LabelLayoutTest, ManyLabelsOnOneSpotAllFindPlacesApart) {
    std::vector<LabelRequest> labels;
    for (int i = 0; i < 20; ++i)
        labels.push_back(label(("X" + std::to_string(i + 1)).c_str(),
                               {0.1f * static_cast<float>(i), 0, 12.0f + static_cast<float>(i)},
                               static_cast<uint64_t>(i)));
    const auto placed = place(labels);
    ASSERT_EQ(placed.size(), labels.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const ScreenRect& r = placed[i].rect;
        EXPECT_TRUE(placed[i].clear) << placed[i].text;
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max().x <= kScreen && r.max().y <= kScreen) << placed[i].text;
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(overlaps(placed[i].rect, placed[j].rect)) << placed[i].text << " on " << placed[j].text;
    }
}

TEST_F(LabelLayoutTest, ALabelMovesOffTheInterfaceAndStaysOnTheScreen) {
    // A bar across the top of the screen over a far gate's number.
    const ScreenRect bar{{0, 860}, {kScreen, 80}};
    const auto placed = place({label("+5", {0, 9, 20}, 1)}, {bar});
    ASSERT_EQ(placed.size(), 1u);
    const PlacedLabel& l = placed.front();
    EXPECT_GT(l.anchor.y, bar.min.y) << "the case needs the label under the bar";
    EXPECT_TRUE(l.clear);
    EXPECT_FALSE(overlaps(l.rect, bar));
    EXPECT_GE(l.rect.min.y, 0);
    EXPECT_LE(l.rect.max().y, kScreen);
}

TEST_F(LabelLayoutTest, LabelsTheCameraCannotSeeAreLeftOut) {
    camera->farClip = 100;
    const struct {
        const char* why;
        LabelRequest request;
    } cases[] = {
        {"behind the camera", label("1", {0, 0, -5}, 1)},
        {"beyond the far clip", label("1", {0, 0, 150}, 1)},
        {"off the screen to the side", label("1", {40, 0, 10}, 1)},
        {"with no text", label("", {0, 0, 10}, 1)},
    };
    for (const auto& c : cases) EXPECT_TRUE(place({c.request}).empty()) << c.why;
    // The same label in view is placed.
    EXPECT_EQ(place({label("1", {0, 0, 10}, 1)}).size(), 1u);
}

TEST_F(LabelLayoutTest, ATextWiderThanItsMostIsDrawnSmallerToFit) {
    LabelRequest wide = label("+35", {0, 0, 10}, 7, 1.2f);
    wide.maxWidth = 1.0f;  // the text is 3 x 0.6 x 1.2 = 2.16 wide at its size
    LabelRequest narrow = label("+5", {0, 0, 10}, 8, 0.5f);
    narrow.maxWidth = 1.0f;  // 0.6 wide: within its most
    for (const auto& [request, size] : {std::pair{wide, 1.0f / 1.8f}, std::pair{narrow, 0.5f}}) {
        const auto placed = place({request});
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_NEAR(placed.front().letterHeight, size * kFocal / 10, 1e-3) << request.text;
    }
}

TEST(LabelLayoutInterface, TheInterfaceGivesItsShapesUnlessAPanelCoversTheScreen) {
    World world;
    world.input().setScreenSize({1080, 1920});
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    const auto widget = [&](const char* name, Vec2 at, Vec2 size) -> Object& {
        Object& o = world.createObject(name, &canvas);
        UiRect& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return o;
    };
    widget("Bar", {40, 1700}, {1000, 100}).addComponent<UiImage>();
    // A wide rectangle with a short text in its middle: only the letters
    // are in the way.
    widget("Title", {0, 1000}, {1080, 200}).addComponent<UiText>().text = "GO";
    widget("Clear", {0, 0}, {100, 100}).addComponent<UiImage>().color = {1, 1, 1, 0};
    const TextMetrics m = evenLetters();
    const auto shapes = LabelLayout::interfaceShapes(world, m);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].min, Vec2(40, 1700));
    EXPECT_EQ(shapes[0].size, Vec2(1000, 100));
    // "GO" at 36 units is 43.2 wide, centred, with a margin of a tenth of
    // its height round its letters.
    EXPECT_NEAR(shapes[1].centre().x, 540, 0.01f);
    EXPECT_NEAR(shapes[1].size.x, 43.2f + 7.2f, 0.01f);
    EXPECT_LT(shapes[1].size.y, 100);

    widget("Panel", {0, 0}, {1080, 1920}).addComponent<UiImage>().color = {0, 0, 0, 0.7f};
    EXPECT_TRUE(LabelLayout::interfaceShapes(world, m).empty());
}

}  // namespace
}  // namespace throng::test
