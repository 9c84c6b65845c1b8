// The look table: the engine's unit shapes are always in it, unknown names
// draw as the cube and the default material, the game's effects are marked
// in it, and a look that names a missing model is refused where it is added.

#include <gtest/gtest.h>

#include "platform/render/LookTable.h"

namespace throng::test {
namespace {

TEST(LookTable, AFreshTableHoldsTheUnitShapesAtTheirIdsAndDrawsUnknownNamesAsTheCube) {
    const LookTable t;
    const struct {
        const char* name;
        int id;
    } shapes[] = {{"cube", kCubeModel}, {"sphere", kSphereModel}, {"quad", kQuadModel}, {"cylinder", kCylinderModel}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(t.modelId(s.name), s.id);
        const Look* look = t.findLook(s.name);
        ASSERT_NE(look, nullptr);
        ASSERT_EQ(look->parts.size(), 1u);
        EXPECT_EQ(look->parts[0].model, s.id);
        EXPECT_FALSE(t.models()[static_cast<std::size_t>(s.id)].build().indices.empty());
    }
    EXPECT_EQ(t.findLook("runner"), nullptr);
    EXPECT_EQ(&t.lookOr("runner"), t.findLook("cube"));
    EXPECT_EQ(t.findMaterial("lightOn"), nullptr);
    EXPECT_EQ(&t.materialOr("lightOn"), t.findMaterial("default"));
}

TEST(LookTable, ModelsTakeTheNextIdAndALookOfANameThereAlreadyReplacesIt) {
    LookTable t;
    const int blob = t.addModel({"blob", [] { return makeSphere(4, 3); }});
    EXPECT_EQ(blob, kCylinderModel + 1);
    EXPECT_EQ(t.modelId("blob"), blob);
    Look a{{{blob}}};
    t.addLook("thing", a);
    Look b{{{kCubeModel}, {blob}}};
    b.sizeFromBox = true;
    t.addLook("thing", b);
    ASSERT_NE(t.findLook("thing"), nullptr);
    EXPECT_EQ(t.findLook("thing")->parts.size(), 2u);
    EXPECT_TRUE(t.findLook("thing")->sizeFromBox);
    EXPECT_EQ(t.lookNames(), (std::vector<std::string>{"cube", "cylinder", "quad", "sphere", "thing"}));
}

TEST(LookTable, TheGameMarksItsEffectsInTheTableNotByName) {
    // The test binary registers the game's looks at start, as the game does.
    const LookTable& t = LookTable::global();
    for (const std::string& name : t.lookNames()) {
        SCOPED_TRACE(name);
        const Look& look = *t.findLook(name);
        const EffectKind expected =
            name == "burst" ? EffectKind::Burst : (name == "confetti" ? EffectKind::Confetti : EffectKind::None);
        EXPECT_EQ(look.effect, expected);
        // An effect is drawn as particles, anything else by its parts.
        EXPECT_EQ(look.parts.empty(), expected != EffectKind::None);
    }
}

TEST(LookTableDeathTest, ALookNamingAMissingModelOrATwiceAddedModelStopsWhereItIsAdded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LookTable t;
    EXPECT_DEATH(t.addLook("ghost", Look{{{kCylinderModel + 1}}}), "core: a look's part names a model that is not");
    EXPECT_DEATH(t.addModel({"cube", [] { return makeCube(); }}), "core: a model of this name is in the look table");
    EXPECT_DEATH((void)t.modelId("gem"), "core: no model of this name");
    // A far stand-in is drawn by the program of the model it stands in for.
    Model near{"near", [] { return makeCube(); }};
    near.farModel = kCylinderModel + 1;
    EXPECT_DEATH(t.addModel(near), "core: a model's far stand-in must be in the look table before it");
    near.farModel = kCubeModel;
    near.posed = true;
    EXPECT_DEATH(t.addModel(near), "core: a model's far stand-in is drawn by the same program");
}

}  // namespace
}  // namespace throng::test
