#pragma once
// Places clones of one template evenly on a horizontal circle around the
// object, the radius of its sphere volume, optionally turned to face
// outwards. An editing tool: "Run" places the clones as ordinary children
// of the object, saved with the scene, and remembers them so the next run
// removes them. In play it switches itself and its sphere off before the
// first frame.

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class OrloCircle : public throng::Component {
    THRONG_COMPONENT(OrloCircle)
public:
    bool DestroyOnStart = true;
    throng::Template Prefab;
    std::vector<throng::Ref<throng::Object>> gameObjects;
    int32_t RotationOffset = 0;
    int32_t Count = 4;
    float RandomVariance = 0.0f;
    bool FaceOutwards = false;
    // Saved and shown; the circle has no frame update, so nothing reads it.
    bool UpdateInRealTime = false;

    static void describe(throng::Table<OrloCircle>& t);

    throng::SphereCollider* sphereCollider();
    // Removes the previous clones and builds the circle anew. Throws
    // layout_toolkit::LatticeError with no Prefab, after the clearing.
    void Run();
    // Fills positions (object frame) and the matching outward rotations.
    void CreatePositions();
    // Clones Prefab at every entry of positions.
    void CreateObjects();

    // Editor: what adding or resetting the component does (the sphere volume
    // the circle needs comes with it).
    void Reset();
    // The engine calls it there, in edit mode.
    void onReset() override { Reset(); }

    const std::vector<throng::Vec3>& latestPositions() const { return positions; }
    const std::vector<throng::Quat>& latestRotations() const { return rotations; }

protected:
    void onStart() override;

private:
    throng::Ref<throng::SphereCollider> _sphereCollider;
    std::vector<throng::Vec3> positions;
    std::vector<throng::Quat> rotations;
};
