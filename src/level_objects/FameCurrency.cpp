#include "level_objects/FameCurrency.h"

#include "crowd/FormationManager.h"
#include "level_objects/ContactRoles.h"
#include "level_objects/CutterEnding.h"
#include "level_objects/Trap.h"
#include "platform/core/World.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Effects.h"

using namespace throng;

namespace {

// What the contact rules below act on, as the overlap query's tags: the
// query keeps only these, so a player runner in the middle of its crowd
// reads near-empty cells. A collider's tag is read again whenever its
// object's components change, but not when a setting does: the query
// assumes a runner's side (isPlayer) stays as it was when its components
// last changed, which holds as no game code changes isPlayer at run time.
constexpr uint32_t kTagOpponentRunner = 1, kTagTrap = 2, kTagCutter = 4;

}  // namespace

uint32_t FameCurrency::contactTagsOf(const Collider& c) {
    const contact::Roles roles(c);
    uint32_t tags = 0;
    if (const FameCurrency* runner = roles.get<FameCurrency>(); runner && !runner->checkIfPlayer())
        tags |= kTagOpponentRunner;
    if (roles.get<Trap>()) tags |= kTagTrap;
    if (roles.get<CutterEnding>()) tags |= kTagCutter;
    return tags;
}

// An opponent runner never clashes or cuts: it only meets traps.
uint32_t FameCurrency::contactQueryTags() const {
    return isPlayer ? kTagOpponentRunner | kTagTrap | kTagCutter : kTagTrap;
}

void FameCurrency::describe(Table<FameCurrency>& t) {
    t.setting("isPlayer", &FameCurrency::isPlayer).tooltip("A runner of the player's crowd");
    t.setting("explodeParticle", &FameCurrency::explodeParticle).tooltip("The explosion, an inactive child");
    t.state("formationManager", &FameCurrency::formationManager);
    t.state("hasFallenOff", &FameCurrency::hasFallenOff);
    t.state("hasPickedFormationManager", &FameCurrency::hasPickedFormationManager);
    t.operation("playExplodeFx", &FameCurrency::playExplodeFx);
    t.operation("checkIfPlayer", &FameCurrency::checkIfPlayer);
}

void FameCurrency::onStart() {
    formationManager = Ref<FormationManager>(object().getComponentInParent<FormationManager>());
}

void FameCurrency::onFrame() { ExplosionDamage(object().position(), kContactRadius); }

void FameCurrency::playExplodeFx() {
    if (Object* fx = explodeParticle.get()) playDetachedEffect(*fx, 2.0);
}

void FameCurrency::dropOffTheTower() {
    Object& self = object();
    // The body that carried it: the leader's, whose compound holds the tower.
    Body* tower = nullptr;
    if (const Collider* own = self.getComponent<Collider>()) tower = own->attachedBody();
    self.setParent(nullptr, true);
    // A body of its own, so it falls under gravity rather than hang where it
    // was cut; it never touches the tower it left, so a cut runner cannot
    // hold the leader up off the stairs. It still lands on the steps.
    if (self.getComponent<Body>()) return;
    Body& body = self.addComponent<Body>();
    if (tower) PhysicsWorld::of(world()).ignoreCollisions(body, *tower);
}

void FameCurrency::ExplosionDamage(Vec3 center, float radius) {
    hits_.clear();
    // Only what a rule below can act on, in the order the full query gives it.
    PhysicsWorld& physics = PhysicsWorld::of(world());
    physics.setQueryTags(&contactTagsOf);
    physics.overlapSphere(center, radius, hits_, contactQueryTags());

    Object& self = object();

    for (Collider* hit : hits_) {
        Object& other = hit->object();
        // Its own collider: a runner is neither an opponent, a trap nor a cutter.
        if (&other == &self) continue;

        // What the other object is, kept on its collider: this runs for
        // every neighbour of every runner each frame.
        const contact::Roles roles(*hit);
        FameCurrency* otherRunner = roles.get<FameCurrency>();
        const bool isTrap = roles.get<Trap>() != nullptr;
        CutterEnding* cutter = roles.get<CutterEnding>();

        // Clash: only player runners start one, and both sides go.
        if (isPlayer && otherRunner && !otherRunner->isPlayer) {
            otherRunner->playExplodeFx();
            playExplodeFx();
            world().destroy(other);
            world().destroy(self);
        }
        // Trap: any runner.
        if (isTrap) {
            playExplodeFx();
            world().destroy(self);
        }
        // Cut: a player runner of the finished tower drops off, out of the
        // crowd, and falls from where it was cut.
        if (isPlayer && cutter && !hasFallenOff && formationManager && formationManager->checkIfEndingHasFormed()) {
            hasFallenOff = true;
            cutter->onCutting();
            dropOffTheTower();
        }
    }
}
