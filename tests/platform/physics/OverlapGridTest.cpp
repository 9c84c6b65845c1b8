// The overlap grid on its own: a snapshot of colliders, queried by spheres.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/OverlapGrid.h"

namespace throng::test {
namespace {

struct Grid {
    World world;
    std::vector<Collider*> colliders;
    OverlapGrid grid;

    Collider& sphere(const char* name, Vec3 at, float radius) {
        Object& o = world.createObject(name);
        o.setLocalPosition(at);
        auto& c = o.addComponent<SphereCollider>();
        c.radius = radius;
        colliders.push_back(&c);
        return c;
    }
    Collider& box(const char* name, Vec3 at, Vec3 size, float yawDegrees = 0) {
        Object& o = world.createObject(name);
        o.setLocalPosition(at);
        o.setLocalEulerAngles(Vec3(0, yawDegrees, 0));
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        colliders.push_back(&c);
        return c;
    }
    // What the query answers, by name, in its order.
    std::vector<std::string> inOrder(Vec3 p, float r) {
        std::vector<Collider*> out;
        const std::size_t n = grid.query(p, r, out);
        EXPECT_EQ(n, out.size());
        std::vector<std::string> names;
        for (Collider* c : out) names.push_back(c->object().name());
        return names;
    }
    std::vector<std::string> near(Vec3 p, float r) {
        std::vector<std::string> names = inOrder(p, r);
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Names = std::vector<std::string>;

// A collider's tag for the queries with a mask, as a component: tags follow
// an object's components.
class Tag final : public Component {
    THRONG_COMPONENT(Tag)
public:
    uint32_t bits = 0;
};

uint32_t tagOf(const Collider& c) {
    const Tag* t = c.object().getComponent<Tag>();
    return t ? t->bits : 0;
}

// Gives the object a tag of `bits` in place of the one it had.
void setTag(Object& o, uint32_t bits) {
    if (Tag* t = o.getComponent<Tag>()) o.removeComponent(*t);
    if (bits != 0) o.addComponent<Tag>().bits = bits;
}

TEST(OverlapGrid, FindsSmallAndLargeCollidersByTheirExactShapes) {
    Grid g;
    g.sphere("Runner", Vec3(0, 0, 0), 0.25f);
    g.sphere("Crowd", Vec3(0, 0, 30), 6.0f);  // beyond the grid's size: tested one by one
    // A long box turned 45 degrees: its bounding sphere reaches (3, 0, 3)
    // but the box itself does not.
    g.box("Gate", Vec3(10, 0, 0), Vec3(8, 2, 0.5f), 45);
    g.grid.rebuild(g.colliders);

    EXPECT_EQ(g.near(Vec3(0.5f, 0, 0), 0.3f), Names{"Runner"});
    EXPECT_EQ(g.near(Vec3(0.6f, 0, 0), 0.3f), Names{}) << "0.05 apart";
    EXPECT_EQ(g.near(Vec3(4, 0, 30), 1.0f), Names{"Crowd"});
    EXPECT_EQ(g.near(Vec3(12.5f, 0, -2.5f), 0.5f), Names{"Gate"}) << "along the turned box";
    EXPECT_EQ(g.near(Vec3(12.5f, 0, 2.5f), 0.5f), Names{}) << "inside the bounding sphere, off the box";
    // A query wider than the grid is worth tests everything once.
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 1000.0f), (Names{"Crowd", "Gate", "Runner"}));
}

// The order a query answers in is part of play (the first hit acts first):
// the small colliders as the buckets give them, each bucket in list order,
// then the large ones in list order, wherever they are filed.
TEST(OverlapGrid, AnswersSmallCollidersFirstThenLargeOnesInListOrder) {
    Grid g;
    g.box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));  // too many cells: tested by every query
    g.sphere("A", Vec3(0.5f, 0, 0.5f), 0.25f);
    g.sphere("Zone", Vec3(0, 0, 8), 9.0f);  // filed in the cells its box covers
    g.sphere("B", Vec3(0.8f, 0, 0.8f), 0.25f);
    g.sphere("FarCrowd", Vec3(1.1e10f, 0, 0), 6.0f);
    g.sphere("Lost", Vec3(NAN, 0, 0), 6.0f);
    g.grid.rebuild(g.colliders);

    EXPECT_EQ(g.inOrder(Vec3(0.6f, 0, 0.6f), 0.5f), (Names{"A", "B", "Ground", "Zone"}));
    EXPECT_EQ(g.near(Vec3(199, 0, -199), 0.5f), Names{"Ground"}) << "a far corner of the ground";
    EXPECT_EQ(g.near(Vec3(1.1e10f, 0, 5), 1.0f), Names{"FarCrowd"});
    EXPECT_EQ(g.near(Vec3(0, 5, 16.5f), 1.0f), Names{"Zone"});
    EXPECT_EQ(g.near(Vec3(0, 5, 17.5f), 1.0f), Names{});
}

// With a mask: the same order, less the untagged. A grid asked only with
// masks files only its tagged colliders, so a crowd of untagged runners
// moving across cells costs no filing.
// The cells are the floors of half the coordinates: below zero a cell runs
// from an even number up to the next, and a range that ends on an even
// number ends in the cell that starts there. The order of an answer shows
// which cells each collider went into: the query walks its cells by x, then
// by z.
TEST(OverlapGrid, FilesBelowZeroAndAtCellEdgesByTheFloor) {
    struct Case {
        const char* what;
        Vec3 first, second;  // two small spheres of radius 0.25, in list order
        Vec3 query;
        float radius;
        Names answer;
    };
    const Case cases[] = {
        // In the cells from -2 to 0, not in the cell round zero.
        {"below zero in x", Vec3(0.5f, 0, 0.5f), Vec3(-0.5f, 0, 0.5f), Vec3(0, 0, 0.5f), 0.8f, {"Second", "First"}},
        {"below zero in z", Vec3(0.5f, 0, 0.5f), Vec3(0.5f, 0, -0.5f), Vec3(0.5f, 0, 0), 0.8f, {"Second", "First"}},
        {"both below zero",
         Vec3(-0.5f, 0, -0.5f),
         Vec3(-2.5f, 0, -0.5f),
         Vec3(-1.5f, 0, -0.5f),
         1.2f,
         {"Second", "First"}},
        // First reaches from -2 to -1.5: the cell from -2 alone. Second sits
        // in the cell below; the query covers both.
        {"an edge below zero",
         Vec3(-1.75f, 0, 0.5f),
         Vec3(-2.5f, 0, 0.5f),
         Vec3(-2, 0, 0.5f),
         0.6f,
         {"Second", "First"}},
        // First reaches from 2 to 2.5: the cell from 2 alone.
        {"an edge above zero", Vec3(2.25f, 0, 0.5f), Vec3(1.5f, 0, 0.5f), Vec3(2, 0, 0.5f), 0.6f, {"Second", "First"}},
        // Past the grid's last cells every place folds onto them: both in
        // one cell, answered in list order.
        {"folded at the far edge",
         Vec3(0x1p25f + 8, 0, 0.5f),
         Vec3(0x1p25f, 0, 0.5f),
         Vec3(0x1p25f + 4, 0, 0.5f),
         4.5f,
         {"First", "Second"}},
        {"folded at the near edge",
         Vec3(-0x1p25f, 0, 0.5f),
         Vec3(-0x1p25f - 8, 0, 0.5f),
         Vec3(-0x1p25f - 4, 0, 0.5f),
         4.5f,
         {"First", "Second"}},
    };
    for (const Case& c : cases) {
        Grid g;
        g.sphere("First", c.first, 0.25f);
        g.sphere("Second", c.second, 0.25f);
        for (int i = 0; i < 60; ++i) g.sphere("Far", Vec3(500, 0, 500.0f + 3.0f * static_cast<float>(i)), 0.25f);
        g.grid.rebuild(g.colliders);
        EXPECT_EQ(g.inOrder(c.query, c.radius), c.answer) << c.what;
    }
}

// A query covering more cells than the snapshot has entries tests the list
// in order instead; the cells it covers are counted by the same floors.
TEST(OverlapGrid, CountsAQuerysCellsByTheFloorToChooseTheList) {
    struct Case {
        const char* what;
        Vec3 query;
        float radius;
        Names answer;
    };
    // x from -2 to 1 covers the cells from -2 and from 0; the snapshot has
    // five entries.
    const Case cases[] = {
        {"four cells", Vec3(-0.5f, 0, 0.25f), 1.5f, {"Second", "First"}},
        {"six cells: z from -1 to 2", Vec3(-0.5f, 0, 0.5f), 1.5f, {"First", "Second"}},
        {"four cells below zero", Vec3(-0.5f, 0, -0.25f), 1.5f, {"Second", "First"}},
    };
    for (const Case& c : cases) {
        Grid g;
        g.sphere("First", Vec3(0.5f, 0, 0), 0.25f);
        g.sphere("Second", Vec3(-1.5f, 0, 0), 0.25f);
        for (int i = 0; i < 3; ++i) g.sphere("Far", Vec3(500, 0, 500.0f + 3.0f * static_cast<float>(i)), 0.25f);
        g.grid.rebuild(g.colliders);
        EXPECT_EQ(g.inOrder(c.query, c.radius), c.answer) << c.what;
    }
}

TEST(OverlapGrid, AQueryWithAMaskKeepsTheOrderAndFilesOnlyTaggedColliders) {
    Grid g;
    setTag(g.box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400)).object(), 1);
    g.sphere("A", Vec3(0.5f, 0, 0.5f), 0.25f);
    setTag(g.sphere("Zone", Vec3(0, 0, 8), 9.0f).object(), 2);
    setTag(g.sphere("B", Vec3(0.8f, 0, 0.8f), 0.25f).object(), 2);
    Collider& runner = g.sphere("Runner", Vec3(0.7f, 0, 0.4f), 0.25f);
    g.grid.rebuild(g.colliders, tagOf);
    auto inOrder = [&](uint32_t mask) {
        std::vector<Collider*> out;
        const std::size_t n = g.grid.query(Vec3(0.6f, 0, 0.6f), 0.5f, out, mask);
        EXPECT_EQ(n, out.size());
        Names names;
        for (Collider* c : out) names.push_back(c->object().name());
        return names;
    };
    EXPECT_EQ(inOrder(2), (Names{"B", "Zone"}));
    EXPECT_EQ(inOrder(1), (Names{"Ground"}));
    EXPECT_EQ(inOrder(3), (Names{"B", "Ground", "Zone"}));
    EXPECT_EQ(inOrder(4), Names{});

    runner.object().setLocalPosition(Vec3(20, 0, 20));
    g.grid.rebuild(g.colliders, tagOf);
    EXPECT_EQ(g.grid.lastWork().recomputed, 1u);
    EXPECT_EQ(g.grid.lastWork().rebucketed, 0u) << "untagged, and no query without a mask was asked";
    setTag(runner.object(), 4);  // tagged after the snapshot: filed where it has the runner
    runner.object().setLocalPosition(Vec3(40, 0, 40));
    g.grid.retag(tagOf);
    std::vector<Collider*> out;
    g.grid.query(Vec3(20, 0, 20), 0.5f, out, 4);
    EXPECT_EQ(out, std::vector<Collider*>{&runner});
    EXPECT_EQ(inOrder(2), (Names{"B", "Zone"}));
}

// A query with a mask passes by the buckets that hold nothing it asks for,
// so a collider whose tag changes while it stays filed where it was must
// still be found by its new bits: read again by retag, or by a rebuild that
// leaves it in its cells, and after a neighbour with other bits left its
// bucket. Each is asked by a query inside one cell and by one over four.
TEST(OverlapGrid, AColliderWhoseTagChangesInPlaceIsFoundByItsNewTag) {
    Grid g;
    Collider& trap = g.sphere("Trap", Vec3(0.5f, 0, 0.5f), 0.25f);
    setTag(trap.object(), 1);
    setTag(g.sphere("Runner", Vec3(0.7f, 0, 0.7f), 0.25f).object(), 2);
    g.sphere("Far", Vec3(50, 0, 50), 0.25f);
    g.grid.rebuild(g.colliders, tagOf);
    auto answers = [&](uint32_t mask) {
        Names both[2];
        const Vec3 at[2] = {Vec3(0.6f, 0, 0.6f), Vec3(0.1f, 0, 0.1f)};  // one cell; the four round (0, 0)
        for (int k = 0; k < 2; ++k) {
            std::vector<Collider*> out;
            g.grid.query(at[k], 0.6f, out, mask);
            for (Collider* c : out) both[k].push_back(c->object().name());
        }
        EXPECT_EQ(both[0], both[1]) << "mask " << mask;
        return both[0];
    };
    EXPECT_EQ(answers(1), Names{"Trap"});
    EXPECT_EQ(answers(2), Names{"Runner"});

    setTag(trap.object(), 4);
    g.grid.retag(tagOf);
    EXPECT_EQ(answers(4), Names{"Trap"}) << "read again by retag";
    EXPECT_EQ(answers(1), Names{});

    setTag(trap.object(), 8);
    g.grid.rebuild(g.colliders, tagOf);
    EXPECT_EQ(g.grid.lastWork().rebucketed, 0u) << "its cells are as they were";
    EXPECT_EQ(answers(8), Names{"Trap"}) << "read again by a rebuild";

    // The runner leaves and the far one takes its place in the list.
    Collider* runner = g.colliders[1];
    g.colliders[1] = g.colliders.back();
    g.colliders.pop_back();
    g.grid.forget(*runner);
    g.world.destroyImmediate(runner->object());
    g.grid.rebuild(g.colliders, tagOf);
    EXPECT_EQ(answers(8), Names{"Trap"}) << "after a neighbour left its buckets";
    EXPECT_EQ(answers(2), Names{});
}

TEST(OverlapGrid, IsASnapshotUntilRebuiltAndForgetsACollider) {
    Grid g;
    Collider& a = g.sphere("A", Vec3(0, 0, 0), 0.5f);
    g.sphere("B", Vec3(0, 0, 0.5f), 0.5f);
    g.grid.rebuild(g.colliders);
    a.object().setLocalPosition(Vec3(50, 0, 0));
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 0.1f), (Names{"A", "B"})) << "where they were at the snapshot";
    g.grid.forget(a);
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 0.1f), Names{"B"});
    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.near(Vec3(50, 0, 0), 0.1f), Names{"A"});
}

// Only what moved is filed again: a snapshot keeps the entries and cells of
// colliders whose objects and settings are as they were.
TEST(OverlapGrid, ARebuildRecomputesOnlyWhatChanged) {
    Grid g;
    for (int i = 0; i < 10; ++i) g.sphere("Still", Vec3(3.0f * static_cast<float>(i), 0, 0), 0.25f);
    g.box("Ground", Vec3(0, -0.5f, 50), Vec3(8, 1, 200));
    Collider& mover = g.sphere("Mover", Vec3(20, 0, 10), 0.25f);
    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.grid.lastWork().recomputed, 12u);

    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.grid.lastWork().recomputed, 0u);
    EXPECT_EQ(g.grid.lastWork().rebucketed, 0u);

    mover.object().setLocalPosition(Vec3(20.1f, 0, 10));  // within its cells
    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.grid.lastWork().recomputed, 1u);
    EXPECT_EQ(g.grid.lastWork().rebucketed, 0u);
    EXPECT_EQ(g.near(Vec3(20.6f, 0, 10), 0.3f), Names{"Mover"});

    static_cast<SphereCollider&>(mover).radius = 0.5f;  // a setting, not the object
    mover.object().setLocalPosition(Vec3(30.5f, 0, 130));
    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.grid.lastWork().recomputed, 1u);
    EXPECT_EQ(g.grid.lastWork().rebucketed, 1u);
    EXPECT_EQ(g.near(Vec3(31.2f, 0, 130), 0.3f), Names{"Mover"});
    EXPECT_EQ(g.near(Vec3(0, 0, 149), 0.5f), Names{"Ground"}) << "the far end of a large box, from its cells";
    EXPECT_EQ(g.near(Vec3(4.6f, 0, 149), 0.5f), Names{}) << "beside it";
}

// Random scenes changed step by step as play changes them (moves, a parent
// carrying children, settings, colliders coming and going with the last
// taking a freed place, or only coming, when the snapshot keeps each entry
// where it was). After every step the kept snapshot answers exactly
// as one made afresh, order included, and both find what a test of every
// collider finds.
TEST(OverlapGrid, AKeptSnapshotAnswersAsAFreshOneAndAsTestingEveryCollider) {
    std::mt19937 rng(7);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    for (int scene = 0; scene < 20; ++scene) {
        World world;
        Object& carrier = world.createObject("Carrier");
        std::vector<Collider*> colliders;
        int made = 0;
        auto add = [&] {
            Object& o = world.createObject("C" + std::to_string(made++), chance(0.3f) ? &carrier : nullptr);
            o.setLocalPosition(Vec3(uniform(-30, 30), uniform(-2, 2), uniform(-30, 30)));
            o.setLocalEulerAngles(Vec3(chance(0.2f) ? uniform(0, 90) : 0, uniform(0, 360), 0));
            Collider* c = nullptr;
            if (chance(0.5f)) {
                auto& s = o.addComponent<SphereCollider>();
                s.radius = chance(0.1f) ? uniform(4.5f, 15) : uniform(0.1f, 1.5f);
                c = &s;
            } else {
                auto& b = o.addComponent<BoxCollider>();
                b.size = chance(0.15f) ? Vec3(uniform(1, 10), 1, uniform(20, 200))
                                       : Vec3(uniform(0.2f, 5), 1, uniform(0.2f, 3));
                c = &b;
            }
            c->center = chance(0.2f) ? Vec3(uniform(-1, 1), 0, uniform(-1, 1)) : Vec3(0.0f);
            colliders.push_back(c);
        };
        for (int i = 0; i < 60; ++i) add();

        OverlapGrid kept;
        for (int step = 0; step < 15; ++step) {
            if (step > 0) {
                for (Collider* c : colliders)
                    if (chance(0.2f))
                        c->object().setLocalPosition(c->object().localPosition() +
                                                     Vec3(uniform(-3, 3), 0, uniform(-3, 3)));
                if (chance(0.5f)) carrier.setLocalPosition(carrier.localPosition() + Vec3(0, 0, uniform(0, 4)));
                for (Collider* c : colliders)
                    if (chance(0.05f) && c->shape() == Collider::Shape::Sphere)
                        static_cast<SphereCollider*>(c)->radius = uniform(0.1f, 6);
                // Half the steps keep the list (added to at most), as most
                // frames of play do; the others take some out.
                const bool removing = chance(0.5f);
                for (int k = 0; k < 4 && removing && !colliders.empty(); ++k) {
                    if (!chance(0.5f)) continue;
                    const auto i = std::uniform_int_distribution<std::size_t>(0, colliders.size() - 1)(rng);
                    Collider* gone = colliders[i];
                    colliders[i] = colliders.back();
                    colliders.pop_back();
                    kept.forget(*gone);
                    world.destroyImmediate(gone->object());
                }
                for (int k = 0; k < 3; ++k)
                    if (chance(0.5f)) add();
            }
            kept.rebuild(colliders);
            OverlapGrid fresh;
            fresh.rebuild(colliders);

            for (int q = 0; q < 60; ++q) {
                const Vec3 p(uniform(-40, 40), uniform(-2, 2), uniform(-40, 40));
                const float r = chance(0.05f) ? uniform(20, 60) : uniform(0.2f, 3);
                std::vector<Collider*> a, b;
                kept.query(p, r, a);
                fresh.query(p, r, b);
                ASSERT_EQ(a, b) << "scene " << scene << " step " << step << " query " << q;
                // Every collider tested, from its own world place; those
                // within rounding of the edge are left out of the comparison.
                for (Collider* c : colliders) {
                    float gap = 0;
                    if (c->shape() == Collider::Shape::Sphere) {
                        gap = glm::length(c->worldCenter() - p) - r - c->worldRadius();
                    } else {
                        const Vec3 local = glm::inverse(c->object().rotation()) * (p - c->worldCenter());
                        const Vec3 h = c->halfExtents();
                        gap = glm::length(local - glm::clamp(local, -h, h)) - r;
                    }
                    if (std::abs(gap) < 1e-3f) continue;
                    const bool found = std::find(a.begin(), a.end(), c) != a.end();
                    ASSERT_EQ(found, gap < 0)
                        << "scene " << scene << " step " << step << " query " << q << " " << c->object().name();
                }
            }
        }
    }
}

// The query with a mask keeps exactly the colliders of the full answer whose
// tag meets it, in the full answer's order. Two copies of each random scene
// are made in step: one grid is asked only with masks, so its full table is
// never filed, while the other is asked both ways. The scenes hold spheres,
// boxes turned and tilted, scaled objects and a scaled parent, large
// colliders filed by their cells and ones tested by every query; tags come
// and go between snapshots, and after a snapshot some colliders leave, some
// move and some tags change (read again by retag, with the places as the
// snapshot saw them). The radii reach past the tagged colliders' count of
// cells, where a small table alone would test its entries in list order.
TEST(OverlapGrid, AQueryWithAMaskAnswersTheFullAnswersTaggedColliders) {
    std::mt19937 rng(11);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    auto randomTag = [&]() { return chance(0.6f) ? 0 : std::uniform_int_distribution<int>(1, 15)(rng); };
    struct Copy {
        World world;
        Object* carrier = nullptr;
        std::vector<Collider*> colliders;
        OverlapGrid grid;
    };
    std::size_t kept = 0;
    for (int scene = 0; scene < 30; ++scene) {
        Copy copies[2];  // [0] asked with masks only, [1] asked both ways
        for (Copy& k : copies) {
            k.carrier = &k.world.createObject("Carrier");
            k.carrier->setLocalScale(Vec3(1.5f, 1, 0.75f));
        }
        int made = 0;
        auto add = [&] {
            const std::string name = "C" + std::to_string(made++);
            const bool carried = chance(0.3f);
            const Vec3 at(uniform(-30, 30), uniform(-2, 2), uniform(-30, 30));
            const Vec3 angles(chance(0.2f) ? uniform(0, 90) : 0, uniform(0, 360), chance(0.1f) ? uniform(0, 45) : 0);
            const Vec3 scale = chance(0.2f) ? Vec3(uniform(0.3f, 3), uniform(0.3f, 3), uniform(0.3f, 3)) : Vec3(1.0f);
            const Vec3 centre = chance(0.2f) ? Vec3(uniform(-1, 1), 0, uniform(-1, 1)) : Vec3(0.0f);
            const float kind = uniform(0, 1);
            const float radius = chance(0.1f) ? uniform(4.5f, 15) : uniform(0.1f, 1.5f);
            const Vec3 size = chance(0.03f)   ? Vec3(400, 1, 400)  // tested by every query
                              : chance(0.15f) ? Vec3(uniform(1, 10), 1, uniform(20, 200))
                                              : Vec3(uniform(0.2f, 5), 1, uniform(0.2f, 3));
            const int tag = randomTag();
            for (Copy& k : copies) {
                Object& o = k.world.createObject(name, carried ? k.carrier : nullptr);
                o.setLocalPosition(at);
                o.setLocalEulerAngles(angles);
                o.setLocalScale(scale);
                Collider* c = nullptr;
                if (kind < 0.5f) {
                    auto& sphere = o.addComponent<SphereCollider>();
                    sphere.radius = radius;
                    c = &sphere;
                } else {
                    auto& box = o.addComponent<BoxCollider>();
                    box.size = size;
                    c = &box;
                }
                c->center = centre;
                setTag(o, static_cast<uint32_t>(tag));
                k.colliders.push_back(c);
            }
        };
        for (int i = 0; i < 70; ++i) add();

        for (int step = 0; step < 12; ++step) {
            if (step > 0) {
                for (std::size_t i = 0; i < copies[0].colliders.size(); ++i) {
                    const bool move = chance(0.2f), retagged = chance(0.1f);
                    const Vec3 by(uniform(-3, 3), 0, uniform(-3, 3));
                    const int tag = randomTag();
                    for (Copy& k : copies) {
                        Object& o = k.colliders[i]->object();
                        if (move) o.setLocalPosition(o.localPosition() + by);
                        if (retagged) setTag(o, static_cast<uint32_t>(tag));
                    }
                }
                if (chance(0.5f)) {
                    const float by = uniform(0, 4);
                    for (Copy& k : copies) k.carrier->setLocalPosition(k.carrier->localPosition() + Vec3(0, 0, by));
                }
                const bool removing = chance(0.5f);
                for (int n = 0; n < 4 && removing && !copies[0].colliders.empty(); ++n) {
                    if (!chance(0.5f)) continue;
                    const auto i = std::uniform_int_distribution<std::size_t>(0, copies[0].colliders.size() - 1)(rng);
                    for (Copy& k : copies) {
                        Collider* gone = k.colliders[i];
                        k.colliders[i] = k.colliders.back();
                        k.colliders.pop_back();
                        k.grid.forget(*gone);
                        k.world.destroyImmediate(gone->object());
                    }
                }
                for (int n = 0; n < 3; ++n)
                    if (chance(0.5f)) add();
            }
            for (Copy& k : copies) k.grid.rebuild(k.colliders, tagOf);
            std::vector<uint32_t> snapshotTags;
            for (Collider* c : copies[1].colliders) snapshotTags.push_back(tagOf(*c));

            // After the snapshot: some colliders leave it, some move (still
            // answered where they were) and some change tags.
            for (std::size_t i = 0; i < copies[0].colliders.size(); ++i) {
                const bool leave = chance(0.03f), move = chance(0.1f), retagged = chance(0.05f);
                const int tag = randomTag();
                for (Copy& k : copies) {
                    Collider& c = *k.colliders[i];
                    if (leave) k.grid.forget(c);
                    if (move) c.object().setLocalPosition(c.object().localPosition() + Vec3(5, 0, 5));
                    if (retagged) setTag(c.object(), static_cast<uint32_t>(tag));
                }
            }
            const bool retag = chance(0.5f);
            if (retag)
                for (Copy& k : copies) k.grid.retag(tagOf);

            for (int q = 0; q < 60; ++q) {
                const Vec3 p(uniform(-40, 40), uniform(-2, 2), uniform(-40, 40));
                const float band = uniform(0, 1);
                const float r = band < 0.8f ? uniform(0.2f, 3) : band < 0.95f ? uniform(3, 10) : uniform(20, 60);
                const auto mask = static_cast<uint32_t>(std::uniform_int_distribution<int>(1, 15)(rng));
                std::vector<Collider*> full, masked, maskedOnly;
                copies[1].grid.query(p, r, full);
                copies[1].grid.query(p, r, masked, mask);
                copies[0].grid.query(p, r, maskedOnly, mask);
                // The tags the grids hold: read at the snapshot, or now if
                // they were read again.
                std::vector<std::string> expected, a, b;
                for (Collider* c : full) {
                    const auto i =
                        static_cast<std::size_t>(std::find(copies[1].colliders.begin(), copies[1].colliders.end(), c) -
                                                 copies[1].colliders.begin());
                    ASSERT_LT(i, copies[1].colliders.size());
                    if ((retag ? tagOf(*c) : snapshotTags[i]) & mask) expected.push_back(c->object().name());
                }
                for (Collider* c : masked) a.push_back(c->object().name());
                for (Collider* c : maskedOnly) b.push_back(c->object().name());
                ASSERT_EQ(a, expected) << "scene " << scene << " step " << step << " query " << q;
                ASSERT_EQ(b, expected) << "scene " << scene << " step " << step << " query " << q;
                kept += expected.size();
            }
        }
    }
    EXPECT_GT(kept, 1000u) << "the masks kept too little to show anything";
}

}  // namespace
}  // namespace throng::test
