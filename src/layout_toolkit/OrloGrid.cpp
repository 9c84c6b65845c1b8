/*
 * Fills a box collider with a lattice of clones. A run clears the old clones, works out the
 * positions from either a spacing or a count per axis, then makes one clone per position and
 * remembers it for the next clearing. The frame update repeats this while the scene is edited, if
 * asked to. A missing template stops a run right after the clearing, so the positions of the run
 * before it stay in the list.
 */
#include "layout_toolkit/OrloGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout_toolkit/LatticeSupport.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace throng;

void OrloGrid::describe(Table<OrloGrid>& t) {
    t.runInEditor();
    t.setting("DestroyOnStart", &OrloGrid::DestroyOnStart)
        .tooltip("Destroy this component and the collider after we're done.");
    t.setting("Prefab", &OrloGrid::Prefab).tooltip("The object to create.");
    t.setting("gameObjects", &OrloGrid::gameObjects);
    t.state("_boxCollider", &OrloGrid::_boxCollider);
    t.setting("Padding", &OrloGrid::Padding)
        .tooltip("The distance between each object (use Count if you'd rather define a total number instead).");
    t.setting("RandomVariance", &OrloGrid::RandomVariance).tooltip("[Optional] Random position variance.");
    t.setting("UseCount", &OrloGrid::UseCount).tooltip("Use a total count instead of calculating via Padding.");
    t.setting("Count", &OrloGrid::Count).tooltip("The total number of objects.");
    t.state("positions", &OrloGrid::positions);
    t.setting("UpdateInRealTime", &OrloGrid::UpdateInRealTime)
        .tooltip("Run automatically. (Right-click the script name to Run manually)");
    t.command("Run", &OrloGrid::Run);
    t.operation("Reset", &OrloGrid::Reset);
}

BoxCollider* OrloGrid::boxCollider() { return layout_toolkit::firstColliderAs(object(), _boxCollider); }

void OrloGrid::Reset() { layout_toolkit::ensureVolume<BoxCollider>(object()); }

void OrloGrid::onStart() {
    if (!world().app().isPlaying) return;
    // The clones made while editing stay as saved; the tool steps aside.
    setEnabled(false);
    if (BoxCollider* box = boxCollider()) box->setEnabled(false);
}

void OrloGrid::onFrame() {
    if (!UpdateInRealTime || world().app().isPlaying) return;
    try {
        Run();
        reportedFailure_ = false;
    } catch (const layout_toolkit::LatticeError& e) {
        // An empty Prefab would fail again on each frame. A run that succeeds clears the flag, so
        // a later failure is logged afresh.
        if (!reportedFailure_) log().error("{}", e.what());
        reportedFailure_ = true;
    }
}

void OrloGrid::Run() {
    layout_toolkit::clearForRun(*this, gameObjects, Prefab);
    positions = CreatePositions();
    CreateObjects();
    if (DestroyOnStart && world().app().isPlaying) layout_toolkit::retireAfterRun(*this, boxCollider());
}

namespace {

// The most positions one lattice makes: a Padding near 0 would otherwise ask
// for an endless one.
constexpr int64_t kMostPositions = int64_t(1) << 20;

// Below 1, or not a number, gives 0, which ends in an empty lattice. The cap comes before the
// cast, as converting a float too large for int is undefined.
int wholeCount(float n) { return n >= 1.0f ? static_cast<int>(std::min(n, static_cast<float>(kMostPositions))) : 0; }

}  // namespace

std::vector<Vec3> OrloGrid::CreatePositions() {
    std::vector<Vec3> list;
    BoxCollider* box = boxCollider();
    // Without a box there are no bounds to fill.
    if (!box) return list;
    const Vec3 s = box->size;
    const Vec3 c = box->center;

    // Positions per axis. By Padding, a size of 10 with a spacing of 3 gives 10 / 3 + 1, cut to 4:
    // at 0, 3, 6 and 9 from the low side.
    int n[3] = {0, 0, 0};
    if (UseCount) {
        for (int a = 0; a < 3; ++a) {
            // 3.7 becomes 3 and anything below 1 becomes 1, so UseCount asks for at least one
            // position on each axis.
            const float whole = std::trunc(Count[a]);
            Count[a] = whole >= 1.0f ? whole : 1.0f;
        }
        // The outer positions lie on the box's faces: size 10 with Count 3 gives a spacing of 5,
        // at 0, 5 and 10. A Count of 1 would divide by zero; its lone position sits at the low
        // side whatever the spacing.
        for (int a = 0; a < 3; ++a) Padding[a] = Count[a] == 1.0f ? s[a] + 1.0f : s[a] / (Count[a] - 1.0f);
        for (int a = 0; a < 3; ++a) n[a] = wholeCount(Count[a]);
    } else {
        // A Padding of 0 on an axis places one position on it.
        for (int a = 0; a < 3; ++a) n[a] = Padding[a] == 0.0f ? 1 : wholeCount(std::trunc(s[a] / Padding[a] + 1.0f));
    }
    // A negative Padding can bring a count to 0: size 10 with -3 gives about -2.3, and one such
    // axis leaves the whole lattice empty.
    if (n[0] < 1 || n[1] < 1 || n[2] < 1) return list;
    // Multiplied in 64 bits, as three capped counts can reach 2^60. A lattice over the limit is
    // dropped whole, not cut short.
    if (int64_t(n[0]) * n[1] * n[2] > kMostPositions) return list;

    const Vec3 low = c - 0.5f * s;
    const Vec3 high = low + s;
    Random& random = world().random();
    list.reserve(static_cast<std::size_t>(n[0]) * static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(n[2]));
    for (int ix = 0; ix < n[0]; ++ix)
        for (int iy = 0; iy < n[1]; ++iy)
            for (int iz = 0; iz < n[2]; ++iz) {
                const Vec3 base =
                    low + Padding * Vec3(static_cast<float>(ix), static_cast<float>(iy), static_cast<float>(iz));
                // The jittered position never leaves the box.
                list.push_back(glm::clamp(base + layout_toolkit::jitter(random, RandomVariance), low, high));
            }
    return list;
}

void OrloGrid::CreateObjects() {
    if (!Prefab) return;
    // The old children are marked before cloning starts, so the new clones outlast the end of the
    // frame.
    layout_toolkit::destroyChildrenAtEndOfFrame(object());
    for (const Vec3& p : positions) {
        Object& clone = layout_toolkit::cloneUnder(Prefab, object());
        clone.setLocalPosition(p);
        clone.setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        gameObjects.emplace_back(&clone);
    }
}
