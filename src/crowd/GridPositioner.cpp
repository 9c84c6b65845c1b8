/*
 * Spreads an object's children over a three-dimensional lattice filling its box collider, and sets
 * their rotations. ApplyPositioning gathers the children, has CreatePositions build the whole
 * point list, then pairs child i with point i. Count gives the points per axis and Spacing the
 * gaps between them; both read the settings and the box afresh, so a change to either shows at the
 * next layout. The box itself is looked up once and kept in _boxCollider.
 */
#include "crowd/GridPositioner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "crowd/TransformExtensions.h"
#include "platform/core/World.h"

using namespace throng;

void GridPositioner::describe(Table<GridPositioner>& t) {
    // In edit mode the component runs as well, which is why onStart has to ask whether the
    // application is playing.
    t.runInEditor();
    t.setting("m_UpdateInRealtime", &GridPositioner::m_UpdateInRealtime).tooltip("Apply the layout every frame");
    t.setting("m_PositionType", &GridPositioner::m_PositionType)
        .heading("Positioning")
        .tooltip("Grid: points per axis. Distance: the wanted distance between points per axis");
    t.setting("PositionValue", &GridPositioner::PositionValue)
        .tooltip("Grid: the number of points per axis. Distance: the distance between points, each positive");
    t.setting("RandomPositionOffset", &GridPositioner::RandomPositionOffset)
        .tooltip("Bound of a random shift per axis");
    t.setting("m_OrientationType", &GridPositioner::m_OrientationType)
        .heading("Orientation")
        .tooltip("None: keep. Fixed: one rotation. Incremental: a step per child");
    t.setting("OrientationValue", &GridPositioner::OrientationValue)
        .tooltip("Euler degrees: the rotation (Fixed) or the step per child (Incremental)");
    t.setting("RandomOrientationOffset", &GridPositioner::RandomOrientationOffset);
    t.setting("m_OrderType", &GridPositioner::m_OrderType).heading("Ordering");
    t.setting("Reverse", &GridPositioner::Reverse);
    t.setting("CenterPositions", &GridPositioner::CenterPositions)
        .tooltip("Centre partly filled rows, layers and stacks");
    t.setting("IncludeInactive", &GridPositioner::IncludeInactive).tooltip("Also count and move children switched off");
    t.setting("ClampWithinBounds", &GridPositioner::ClampWithinBounds)
        .tooltip("Keep every point inside the box, random shift included");
    t.state("_boxCollider", &GridPositioner::_boxCollider);
    t.command("ApplyPositioning", &GridPositioner::ApplyPositioning);
    t.operation("Reset", &GridPositioner::Reset);
}

void GridPositioner::onCreate() {
    // The grid needs a box collider; an object without one gets one that
    // reports overlaps rather than blocking.
    if (!boxCollider() && !object().getComponent<BoxCollider>()) {
        auto& added = object().addComponent<BoxCollider>();
        added.isTrigger = true;
        // Stored directly because boxCollider() judges an object by its first collider alone:
        // behind a sphere, for instance, the new box would not be found by searching.
        _boxCollider = Ref<BoxCollider>(&added);
    }
}

void GridPositioner::onStart() {
    // The box only shapes the grid; in play it must not collide.
    if (!world().app().isPlaying) return;
    // A disabled box still shapes the grid: boxCollider() and boxSize() don't look at whether it
    // is enabled.
    if (BoxCollider* box = boxCollider()) box->setEnabled(false);
}

// With the switch off, children move only when ApplyPositioning is called from elsewhere, such as
// through its command.
void GridPositioner::onFrame() {
    if (UpdateInRealtime()) ApplyPositioning();
}

void GridPositioner::Reset() {
    if (BoxCollider* box = boxCollider()) box->isTrigger = true;
}

const std::vector<Object*>& GridPositioner::Children() {
    TransformExtensions::GetChildrenTransforms(*this, IncludeInactive, children_);
    return children_;
}

// CreatePositions centres by this number, so it must count the same children that Children()
// gathers; otherwise the rows are centred for the wrong fill.
int GridPositioner::ChildCount() const {
    if (IncludeInactive) return static_cast<int>(object().childCount());
    const auto& all = object().children();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const Object* c) { return c->activeSelf(); }));
}

// Returns the cached box, or searches and caches it. The search ends at the first collider of
// whatever kind: if that is not a box the result is null, even when a box follows, and nothing is
// cached, so the next call searches again.
BoxCollider* GridPositioner::boxCollider() {
    if (BoxCollider* c = _boxCollider.get()) return c;
    for (const auto& c : object().components()) {
        if (auto* collider = dynamic_cast<Collider*>(c.get())) {
            auto* box = dynamic_cast<BoxCollider*>(collider);
            if (box) _boxCollider = Ref<BoxCollider>(box);
            return box;
        }
    }
    return nullptr;
}

// Without a box, size and centre are both zero, which gathers all the points at the object's
// origin before any random shift.
Vec3 GridPositioner::boxSize() {
    BoxCollider* box = boxCollider();
    return box ? box->size : Vec3(0.0f);
}

Vec3 GridPositioner::boxCenter() {
    BoxCollider* box = boxCollider();
    return box ? box->center : Vec3(0.0f);
}

Vec3 GridPositioner::Count() {
    switch (m_PositionType) {
        case PositionType::Grid:
            return glm::floor(PositionValue);
        case PositionType::Distance:
            // The added 1 counts the point at the starting face: a side of 10 with a wanted
            // distance of 3 gives floor(3.33 + 1) = 4 points.
            return glm::floor(boxSize() / PositionValue + Vec3(1.0f));
    }
    return Vec3(0.0f);
}

// Stretches the gaps so that the outer points lie on the box's faces: 4 points on a side of 10
// stand 3.33 apart, even if a distance of 3 was asked for. An axis with a single point keeps a gap
// of 0, which also avoids dividing by zero.
Vec3 GridPositioner::Spacing() {
    const Vec3 count = Count();
    const Vec3 size = boxSize();
    Vec3 spacing(0.0f);
    for (int a = 0; a < 3; ++a)
        if (count[a] > 1.0f) spacing[a] = size[a] / (count[a] - 1.0f);
    return spacing;
}

// The limit kMostPoints is not applied here, so this can exceed the number of points
// CreatePositions returns.
int GridPositioner::TotalCount() const {
    // Count() reads the collider through its cache; the count itself does not
    // change the positioner.
    const Vec3 count = const_cast<GridPositioner*>(this)->Count();
    const float total = count.x * count.y * count.z;
    // A count past what an int holds (a Distance of 0) is not a grid.
    return std::abs(total) < 2147483648.0f ? static_cast<int>(total) : 0;
}

namespace {

// The most points a grid makes: a Distance of 0 (which the settings must
// not hold) would otherwise ask for an endless one.
constexpr int64_t kMostPoints = int64_t(1) << 20;

// A count held in a float as an int; what is not a count of at least one
// point (negative or not a number) is none.
int wholeCount(float c) { return c >= 1.0f ? static_cast<int>(std::min(c, static_cast<float>(kMostPoints))) : 0; }

// Separate statements fix the order of the draws as x, y, z; the arguments of an ordinary function
// call have no guaranteed order.
Vec3 shift(Random& random, const Vec3& bound) {
    const float x = random.range(-bound.x, bound.x);
    const float y = random.range(-bound.y, bound.y);
    const float z = random.range(-bound.z, bound.z);
    return {x, y, z};
}

// 1 - (used - 1) / (points - 1): the share of the room the used points leave.
float centring(float half, float used, int points) {
    // Needs at least 2 points, or it divides by zero. With half 5 and 3 of 5 points used, the
    // shift is 5 * (1 - 2/4) = 2.5, half of the 5 units left free.
    return half * (1.0f - (used - 1.0f) / static_cast<float>(points - 1));
}

}  // namespace

std::vector<Vec3> GridPositioner::CreatePositions() {
    std::vector<Vec3> list;
    const Vec3 count = Count();
    const int cX = wholeCount(count.x), cY = wholeCount(count.y), cZ = wholeCount(count.z);
    if (cY < 1 || cX < 1 || cZ < 1) return list;
    // Each count can be as large as kMostPoints, so the product is taken in 64 bits; an int could
    // overflow before the comparison.
    if (int64_t(cX) * cY * cZ > kMostPoints) return list;
    const Vec3 spacing = Spacing();
    const Vec3 size = boxSize();
    const Vec3 half = size * 0.5f;
    const Vec3 corner = boxCenter() - half;
    const int n = ChildCount();
    Random& random = world().random();

    const int perLayer = cZ * cX;
    // Layers in use, rounded up: 10 children at 9 per layer need 2. Dividing as integers would
    // drop the remainder before ceil sees it.
    const float oY =
        cY >= 2 ? centring(half.y, std::ceil(static_cast<float>(n) / static_cast<float>(perLayer)), cY) : 0.0f;
    list.reserve(static_cast<std::size_t>(cX) * static_cast<std::size_t>(cY) * static_cast<std::size_t>(cZ));
    // Places in the rows already finished, so n - made is the number of children still to be
    // seated when a row begins.
    int made = 0;
    for (int y = 0; y < cY; ++y) {
        float oZ = 0.0f;
        if (cZ >= 2) {
            const int left = std::clamp(n - made, 0, perLayer);
            // Rows used by this layer's children, counted by the points along z.
            oZ = centring(half.z, std::ceil(static_cast<float>(left) / static_cast<float>(cZ)), cZ);
        }
        for (int z = 0; z < cZ; ++z) {
            float oX = 0.0f;
            // Only a partly filled row moves: 2 children in a row of 4 with half 5 shift by 3.33,
            // from 0 and 3.33 to 3.33 and 6.67.
            if (cX >= 2) oX = centring(half.x, static_cast<float>(std::clamp(n - made, 0, cX)), cX);
            for (int x = 0; x < cX; ++x) {
                const Vec3 point(spacing.x * static_cast<float>(x), spacing.y * static_cast<float>(y),
                                 spacing.z * static_cast<float>(z));
                Vec3 p = corner + point + shift(random, RandomPositionOffset);
                if (CenterPositions) p += Vec3(oX, oY, oZ);
                // Comes last, since both the random shift and the centring can carry a point out
                // of the box.
                if (ClampWithinBounds) p = glm::clamp(p, corner, corner + size);
                // x runs fastest, then z, then y, so children fill a row, then a layer, then the
                // next layer up. In a grid 4 wide, index 5 is x = 1, z = 1.
                list.push_back(p);
            }
            made += cX;
        }
    }
    return list;
}

// The reference points at scratch_, which the next call overwrites with freshly drawn shifts.
const std::vector<Vec3>& GridPositioner::GetPositions() {
    scratch_ = CreatePositions();
    return scratch_;
}

// Gives the lattice point plus a new random shift, without the centring or clamping of
// CreatePositions. The indices are not checked against Count().
Vec3 GridPositioner::GetPosition(int x, int y, int z) {
    const Vec3 spacing = Spacing();
    const Vec3 corner = boxCenter() - boxSize() * 0.5f;
    return corner + spacing * Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) +
           shift(world().random(), RandomPositionOffset);
}

Vec3 GridPositioner::orientationOf(int i, const std::vector<Object*>& children) const {
    switch (m_OrientationType) {
        case OrientationType::None: {
            const auto k = static_cast<std::size_t>(i);
            return i >= 0 && k < children.size() ? children[k]->localEulerAngles() : Vec3(0.0f);
        }
        case OrientationType::Fixed:
            return OrientationValue;
        // The first child gets no turn; with a step of 30 degrees, child 3 gets 90.
        case OrientationType::Incremental:
            return OrientationValue * static_cast<float>(i);
    }
    return Vec3(0.0f);
}

Vec3 GridPositioner::GetOrientation(int i) { return orientationOf(i, Children()); }

void GridPositioner::ApplyPositioning() {
    const std::vector<Object*>& list = Children();
    const std::vector<Vec3> points = CreatePositions();
    // Leaves the children untouched when there is no grid, and guarantees that points.back() below
    // has an element to return.
    if (points.empty()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Children beyond the grid all stand on its last point.
        list[i]->setLocalPosition(i < points.size() ? points[i] : points.back());
        // Passes the list already gathered; GetOrientation would refill children_, the very vector
        // this loop walks, for each child.
        list[i]->setLocalEulerAngles(orientationOf(static_cast<int>(i), list));
    }
}
