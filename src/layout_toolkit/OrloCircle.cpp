/*
 * Turns a sphere collider's radius and a count into clones standing round the object. A run clears
 * the old clones, fills the paired lists of positions and rotations, then makes one clone per
 * entry. The order matters: the clearing empties the list of remembered clones, which the last
 * step fills again.
 */
#include "layout_toolkit/OrloCircle.h"

#include "layout_toolkit/LatticeSupport.h"
#include "platform/core/World.h"

using namespace throng;

void OrloCircle::describe(Table<OrloCircle>& t) {
    t.runInEditor();
    t.setting("DestroyOnStart", &OrloCircle::DestroyOnStart)
        .tooltip("Destroy this component and the collider after we're done.");
    t.setting("Prefab", &OrloCircle::Prefab).tooltip("The object we're trying to create.");
    t.setting("gameObjects", &OrloCircle::gameObjects);
    t.state("_sphereCollider", &OrloCircle::_sphereCollider);
    t.setting("RotationOffset", &OrloCircle::RotationOffset).tooltip("Offset the rotation by a step.").range(0, 1);
    t.setting("Count", &OrloCircle::Count).tooltip("The total number of objects.").range(1, 360);
    t.setting("RandomVariance", &OrloCircle::RandomVariance)
        .tooltip("How much variance there is within the circle.")
        .range(0, 1);
    t.setting("FaceOutwards", &OrloCircle::FaceOutwards)
        .tooltip("Determines whether each object should be rotated to face outwards from the center.");
    t.state("positions", &OrloCircle::positions);
    t.state("rotations", &OrloCircle::rotations);
    t.setting("UpdateInRealTime", &OrloCircle::UpdateInRealTime)
        .tooltip("Run automatically. (Right-click the script name to Run manually)");
    t.command("Run", &OrloCircle::Run);
    t.operation("Reset", &OrloCircle::Reset);
}

SphereCollider* OrloCircle::sphereCollider() { return layout_toolkit::firstColliderAs(object(), _sphereCollider); }

void OrloCircle::Reset() { layout_toolkit::ensureVolume<SphereCollider>(object()); }

void OrloCircle::onStart() {
    if (!world().app().isPlaying) return;
    // DestroyOnStart is not asked here; it matters only to a Run made in play.
    setEnabled(false);
    if (SphereCollider* sphere = sphereCollider()) sphere->setEnabled(false);
}

void OrloCircle::Run() {
    layout_toolkit::clearForRun(*this, gameObjects, Prefab);
    CreatePositions();
    CreateObjects();
    if (DestroyOnStart && world().app().isPlaying) layout_toolkit::retireAfterRun(*this, sphereCollider());
}

void OrloCircle::CreatePositions() {
    positions.clear();
    rotations.clear();
    // Without a sphere there is no radius to read, and below one object
    // there is no circle.
    SphereCollider* sphere = sphereCollider();
    // Both lists are already empty at this point, so CreateObjects then places nothing.
    if (!sphere || Count < 1) return;
    const float step = 360.0f / static_cast<float>(Count);
    const float r = sphere->radius;
    // One draw for the whole circle: every gap stretches or shrinks alike.
    const float bound = step * RandomVariance;
    const float jitter = world().random().range(-bound, bound);
    const float start = step * 0.5f * static_cast<float>(RotationOffset);
    // With Count 4 the step is 90 degrees; a draw of 5 makes the spacing 95, giving 0, 95, 190 and
    // 285 and leaving 75 to close the circle. A RotationOffset of 1 starts half a step on, at 45.
    const float spacing = step + jitter;
    positions.reserve(static_cast<std::size_t>(Count));
    rotations.reserve(static_cast<std::size_t>(Count));
    for (int k = 0; k < Count; ++k) {
        const float angle = start + spacing * static_cast<float>(k);
        // The turn that carries +z out to the point also faces a clone's own +z outwards, so the
        // two lists must stay matched index by index.
        const Quat turn = vec::fromEuler(Vec3(0.0f, angle, 0.0f));
        positions.push_back(turn * Vec3(0.0f, 0.0f, r));
        rotations.push_back(turn);
    }
}

void OrloCircle::CreateObjects() {
    if (!Prefab) return;
    // Must come before the loop: it marks the children present now, so the new clones are left
    // alone.
    layout_toolkit::destroyChildrenAtEndOfFrame(object());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        Object& clone = layout_toolkit::cloneUnder(Prefab, object());
        clone.setLocalPosition(positions[k]);
        clone.setLocalRotation(FaceOutwards ? rotations[k] : Quat(1.0f, 0.0f, 0.0f, 0.0f));
        gameObjects.emplace_back(&clone);
    }
}
