#pragma once
// On every runner of every crowd. Each frame the runner looks around itself
// and settles its own contacts: a player runner touching an opponent runner
// takes it along in an explosion, any runner touching a trap explodes, and a
// player runner of the finished ending tower that passes a cutter drops off
// the tower and falls away.

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class FormationManager;

class FameCurrency final : public throng::Component {
    THRONG_COMPONENT(FameCurrency)
public:
    static void describe(throng::Table<FameCurrency>& t);

    // The contact tests over the colliders overlapping the sphere that they
    // can act on (an overlap query with tags: opponent runners, traps and
    // cutters for a player runner, traps for an opponent), in the order of
    // the full query.
    void ExplosionDamage(throng::Vec3 center, float radius);
    // Leaves the explosion where the runner is: detached, shown, gone after 2 s.
    void playExplodeFx();
    // Diamonds are collected by player runners only.
    bool checkIfPlayer() const { return isPlayer; }
    // The overlap query's tags this runner's rules act on, and the world's
    // tagger they are read by (installed by the first query).
    uint32_t contactQueryTags() const;
    static uint32_t contactTagsOf(const throng::Collider& c);

    // The radius each runner looks around itself, in world units.
    static constexpr float kContactRadius = 1.0f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    // Out of the crowd and falling, never to touch the tower it left.
    void dropOffTheTower();

    bool isPlayer = false;
    throng::Ref<throng::Object> explodeParticle;

    throng::Ref<FormationManager> formationManager;
    bool hasFallenOff = false;
    bool hasPickedFormationManager = false;

    // Reused by every query of this runner, so a frame allocates nothing.
    std::vector<throng::Collider*> hits_;
};
