#pragma once
// One way to build a crowd, for the tests and the benchmarks: a crowd root
// (FormationManager) with its runners as its children, under the leader for
// the player's crowd or under an opponent's object. The root's components
// come in the order the level scenes give them (contact sphere, ring,
// crowd), so their callbacks run in the levels' order.
//
// No test framework here: the benchmarks build their crowds with it too.

#include <optional>
#include <string>
#include <utility>

#include "crowd/CirclePositioner.h"
#include "crowd/FormationManager.h"
#include "level_objects/FameCurrency.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Table.h"

namespace throng::test {

struct CrowdSpec {
    std::string name = "Crowd";
    bool isPlayer = true;
    int members = 0;  // runners made with the crowd
    // Runners per unit of the contact sphere's radius: how tightly they
    // stand, and so how far the sphere and the ring grow with the count.
    float crowdPerMeter = 10;
    // The crowd's contact sphere, a trigger; its radius as made is the
    // player's smallest. None: the crowd has no sphere (and no ring).
    std::optional<float> sphereRadius = std::nullopt;
    // A ring laying the runners out around the root every frame.
    bool ring = false;
    // Cloned for every member and for every gain. None: the members are
    // plain objects named "Runner" and gains add nobody.
    const Object* runner = nullptr;
    // A "Character" animator that plays the crowd's outcome and a "Counter"
    // label that shows its count, beside the root as the levels have them.
    bool counted = false;
};

struct CrowdRig {
    Object& root;
    FormationManager& manager;
    const Object* runner;
    Animator* character = nullptr;
    TextLabel* counter = nullptr;

    std::size_t size() const { return root.childCount(); }
    // More runners, made as the crowd's own were.
    void addRunners(int n) {
        World& world = root.world();
        for (int i = 0; i < n; ++i) {
            if (runner)
                world.clone(*runner, &root);
            else
                world.createObject("Runner", &root);
        }
    }
};

// The crowd as the last child of `parent` (or a root).
inline CrowdRig makeCrowd(World& world, Object* parent, const CrowdSpec& want) {
    Animator* character = nullptr;
    TextLabel* counter = nullptr;
    if (want.counted) {
        character = &world.createObject("Character", parent).addComponent<Animator>();
        counter = &world.createObject("Counter", parent).addComponent<TextLabel>();
    }
    Object& root = world.createObject(want.name, parent);
    const std::string path = world.pathOf(root);
    if (want.sphereRadius) {
        auto& sphere = root.addComponent<SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = *want.sphereRadius;
        if (want.ring) {
            auto& ring = root.addComponent<CirclePositioner>();
            ring.m_UpdateInRealtime = true;
            ring.m_PositionType = CirclePositioner::PositionType::Dynamic;
            ring.m_OrientationType = CirclePositioner::OrientationType::Dynamic;
        }
    }
    auto& manager = root.addComponent<FormationManager>();
    setField(world, manager, "isPlayer", want.isPlayer);
    setField(world, manager, "crowdPerMeter", want.crowdPerMeter);
    if (want.sphereRadius) setField(world, manager, "sphereCollider", path);
    if (want.runner) setField(world, manager, "crowdToSpawn", world.pathOf(*want.runner));
    if (want.counted) {
        setField(world, manager, "counterHolder", world.pathOf(counter->object()));
        setField(world, manager, "countText", world.pathOf(counter->object()));
        setField(world, manager, "myAnimator", world.pathOf(character->object()));
    }
    CrowdRig rig{root, manager, want.runner, character, counter};
    rig.addRunners(want.members);
    return rig;
}

// A runner with what the contact rules read: its side (FameCurrency), a
// small trigger sphere (radius 0.25) and its explosion, an inactive child
// "Fx". `parent` is its crowd's root, or none for a runner on its own.
inline Object& makeContactRunner(World& world, Object* parent, bool isPlayer, std::string name = "Runner") {
    Object& runner = world.createObject(std::move(name), parent);
    auto& fame = runner.addComponent<FameCurrency>();
    auto& sphere = runner.addComponent<SphereCollider>();
    sphere.radius = 0.25f;
    sphere.isTrigger = true;
    Object& fx = world.createObject("Fx", &runner);
    fx.setActive(false);
    setField(world, fame, "isPlayer", isPlayer);
    setField(world, fame, "explodeParticle", world.pathOf(fx));
    return runner;
}

}  // namespace throng::test
