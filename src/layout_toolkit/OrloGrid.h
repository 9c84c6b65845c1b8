#pragma once
// Fills the object's box volume with clones of one template in a regular 3D
// lattice, with optional random jitter, given either the spacing (Padding)
// or the number of objects per axis (Count). An editing tool: "Run" places
// the clones as ordinary children of the object, saved with the scene, and
// remembers them so the next run removes them; while the scene is edited it
// re-runs every frame when UpdateInRealTime is set. In play it switches
// itself and its box off before the first frame.

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class OrloGrid : public throng::Component {
    THRONG_COMPONENT(OrloGrid)
public:
    bool DestroyOnStart = true;
    throng::Template Prefab;
    std::vector<throng::Ref<throng::Object>> gameObjects;
    throng::Vec3 Padding{1.0f, 2.0f, 1.0f};
    throng::Vec3 RandomVariance{0.0f};
    bool UseCount = false;
    throng::Vec3 Count{3.0f, 1.0f, 3.0f};
    bool UpdateInRealTime = false;

    static void describe(throng::Table<OrloGrid>& t);

    throng::BoxCollider* boxCollider();
    // Removes the previous clones and builds the lattice anew. Throws
    // layout_toolkit::LatticeError with no Prefab, after the clearing.
    void Run();
    // The lattice positions in the object's frame, x-major, z fastest. With
    // UseCount it writes whole counts back into Count and the spacing they
    // give into Padding.
    std::vector<throng::Vec3> CreatePositions();
    // Clones Prefab at every entry of the last run's positions.
    void CreateObjects();

    // Editor: what adding or resetting the component does (the box volume
    // the lattice needs comes with it).
    void Reset();
    // The engine calls it there, in edit mode.
    void onReset() override { Reset(); }

    const std::vector<throng::Vec3>& latestPositions() const { return positions; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    throng::Ref<throng::BoxCollider> _boxCollider;
    std::vector<throng::Vec3> positions;
    // A live run without a Prefab says so once, not every frame.
    bool reportedFailure_ = false;
};
