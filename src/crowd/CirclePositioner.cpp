#include "crowd/CirclePositioner.h"

#include <cmath>

#include "crowd/TransformExtensions.h"
#include "platform/core/World.h"

using namespace throng;

void CirclePositioner::describe(Table<CirclePositioner>& t) {
    t.runInEditor();
    // Positioning
    t.setting("m_UpdateInRealtime", &CirclePositioner::m_UpdateInRealtime).tooltip("Apply the layout every frame");
    t.setting("m_PositionType", &CirclePositioner::m_PositionType)
        .heading("Positioning")
        .tooltip("Dynamic: evenly round the circle. Angle: a fixed step. Distance: a fixed arc");
    t.setting("CirclePositionValue", &CirclePositioner::CirclePositionValue)
        .tooltip("Angle: the step in turns. Distance: the arc between neighbours");
    t.setting("RandomPositionOffset", &CirclePositioner::RandomPositionOffset)
        .tooltip("Bound of a random shift per axis");
    t.setting("RandomCirclePositionOffset", &CirclePositioner::RandomCirclePositionOffset)
        .tooltip("Bound of a random change of the step, as a fraction of it")
        .range(0.0f, 1.0f);
    // Orientation
    t.setting("m_OrientationType", &CirclePositioner::m_OrientationType)
        .heading("Orientation")
        .tooltip("None: keep. Dynamic: face outward. Fixed: one rotation. Incremental: a step per child");
    t.setting("OrientationValue", &CirclePositioner::OrientationValue)
        .tooltip("Euler degrees: the rotation (Fixed) or the step per child (Incremental)");
    t.setting("RandomOrientationOffset", &CirclePositioner::RandomOrientationOffset)
        .tooltip("Bound of random Euler degrees added per axis");
    // Ordering
    t.setting("m_OrderType", &CirclePositioner::m_OrderType).heading("Ordering");
    t.setting("Reverse", &CirclePositioner::Reverse);
    t.setting("CenterPositions", &CirclePositioner::CenterPositions);
    t.setting("IncludeInactive", &CirclePositioner::IncludeInactive).tooltip("Also move children switched off");
    t.state("_sphereCollider", &CirclePositioner::_sphereCollider);
    t.setting("RotationOffset", &CirclePositioner::RotationOffset)
        .tooltip("Offset the rotation by a step.")
        .range(0.0f, 1.0f);
    t.state("positions", &CirclePositioner::positions);
    t.state("rotations", &CirclePositioner::rotations);
    t.command("ApplyPositioning", &CirclePositioner::ApplyPositioning);
    t.operation("Reset", &CirclePositioner::Reset);
}

void CirclePositioner::onCreate() {
    // The ring needs a sphere collider; an object without one gets one that
    // reports overlaps rather than blocking.
    if (!sphereCollider() && !object().getComponent<SphereCollider>()) {
        auto& added = object().addComponent<SphereCollider>();
        added.isTrigger = true;
        _sphereCollider = Ref<SphereCollider>(&added);
    }
}

void CirclePositioner::Reset() {
    if (SphereCollider* c = sphereCollider()) c->isTrigger = true;
}

void CirclePositioner::onFrame() {
    if (UpdateInRealtime()) ApplyPositioning();
}

const std::vector<Object*>& CirclePositioner::Children() {
    TransformExtensions::GetChildrenTransforms(*this, IncludeInactive, children_);
    return children_;
}

SphereCollider* CirclePositioner::sphereCollider() {
    if (SphereCollider* c = _sphereCollider.get()) return c;
    for (const auto& c : object().components()) {
        if (auto* collider = dynamic_cast<Collider*>(c.get())) {
            auto* sphere = dynamic_cast<SphereCollider*>(collider);
            if (sphere) _sphereCollider = Ref<SphereCollider>(sphere);
            return sphere;
        }
    }
    return nullptr;
}

float CirclePositioner::Radius() {
    SphereCollider* c = sphereCollider();
    return c ? c->radius : 0.0f;
}

float CirclePositioner::DynamicAngle() {
    switch (m_PositionType) {
        case PositionType::Dynamic:
            return 1.0f / static_cast<float>(ChildCount());
        case PositionType::Angle:
            return CirclePositionValue;
        case PositionType::Distance:
            return CirclePositionValue / (Radius() * 6.2831855f);
    }
    return 0.1f;
}

const std::vector<Vec3>& CirclePositioner::CreatePositions() {
    positions.clear();
    rotations.clear();
    layoutComplete_ = true;

    const int n = ChildCount();
    if (n < 1) return positions;
    const float s = DynamicAngle();
    SphereCollider* collider = sphereCollider();
    const float r = collider ? collider->radius : 0.0f;
    const Vec3 c = collider ? collider->center : Vec3(0.0f);

    // None keeps each child's own rotation, taken from the children the
    // layout moves.
    const std::vector<Object*>* kept = nullptr;
    if (m_OrientationType == OrientationType::None) kept = &Children();

    positions.reserve(static_cast<std::size_t>(n));
    rotations.reserve(static_cast<std::size_t>(n));

    const float S = s * 360.0f;
    const float a0 = S * 0.5f * static_cast<float>(RotationOffset);
    const float jBound = S * RandomCirclePositionOffset;
    const Vec3& pBound = RandomPositionOffset;
    const Vec3& oBound = RandomOrientationOffset;
    Random& random = world().random();
    constexpr float kHalfRadians = 3.14159265358979f / 360.0f;

    // A draw over [-0, 0] always gives +0, so a draw with a zero bound only
    // has to move the generator on: an integer draw over the one value 0
    // takes exactly one number from it and does no float work.
    const auto draw = [&random](float bound) {
        if (bound == 0.0f) {
            random.range(0, 1);
            return 0.0f;
        }
        return random.range(-bound, bound);
    };

    // With every bound 0 (the usual ring) the seven draws are seven zeros:
    // the generator is only moved on, past all of them at once.
    const bool noRandom = jBound == 0.0f && pBound == Vec3(0.0f) && oBound == Vec3(0.0f);

    if (noRandom) {
        // A ring that keeps its children's rotations stops at the first
        // place with no child, after that place's draws.
        std::size_t places = static_cast<std::size_t>(n);
        if (kept && kept->size() < places) places = kept->size() + 1;
        random.skip(7ull * places);
    }

    // Without random parts the angles of the places depend on the start and
    // the step alone, and the crowd keeps its count most frames: the sines
    // and cosines of the last ring are used again while both are the same,
    // bit for bit. A fixed rotation (or none at all) is the same for every
    // place then, so it is made once.
    if (noRandom && !(vec::sameBits(S, trigStep_) && vec::sameBits(a0, trigStart_))) {
        trig_.clear();
        trigStep_ = S;
        trigStart_ = a0;
    }
    Quat sameTurn(1.0f, 0.0f, 0.0f, 0.0f);
    const bool oneTurn = noRandom && m_OrientationType != OrientationType::Dynamic &&
                         m_OrientationType != OrientationType::None &&
                         m_OrientationType != OrientationType::Incremental;
    if (oneTurn)
        sameTurn =
            vec::fromEuler(m_OrientationType == OrientationType::Fixed ? OrientationValue + Vec3(0.0f) : Vec3(0.0f));

    for (int i = 0; i < n; ++i) {
        // Seven draws per child in a fixed order, bounds of 0 included, so a
        // seed lays out the same ring whatever the settings: j, then each
        // vector's x, y and z, one statement each, so no compiler's choice
        // of argument order can change the ring.
        float j = 0.0f;
        Vec3 P(0.0f), O(0.0f);
        if (!noRandom) {
            j = draw(jBound);
            P.x = draw(pBound.x);
            P.y = draw(pBound.y);
            P.z = draw(pBound.z);
            O.x = draw(oBound.x);
            O.y = draw(oBound.y);
            O.z = draw(oBound.z);
        }
        const float theta = a0 + (S + j) * static_cast<float>(i);

        // One sine and cosine of the half angle give both the place on the
        // ring and the turn about the vertical axis.
        const auto k = static_cast<std::size_t>(i);
        Trig t;
        if (noRandom && k < trig_.size()) {
            t = trig_[k];
        } else {
            t.hs = std::sin(theta * kHalfRadians);
            t.hc = std::cos(theta * kHalfRadians);
            t.sinT = 2.0f * t.hs * t.hc;
            t.cosT = t.hc * t.hc - t.hs * t.hs;
            if (noRandom) trig_.push_back(t);
        }
        const float hs = t.hs, hc = t.hc, sinT = t.sinT, cosT = t.cosT;
        positions.push_back(c + Vec3(r * sinT, 0.0f, r * cosT) + P);

        if (oneTurn) {
            rotations.push_back(sameTurn);
            continue;
        }

        switch (m_OrientationType) {
            case OrientationType::Dynamic:
                if (O.x == 0.0f && O.y == 0.0f && O.z == 0.0f)
                    rotations.emplace_back(hc, 0.0f, hs, 0.0f);
                else
                    rotations.push_back(vec::fromEuler(Vec3(O.x, theta + O.y, O.z)));
                break;
            case OrientationType::None:
                if (static_cast<std::size_t>(i) >= kept->size()) {
                    // No child to take this place's rotation from.
                    layoutComplete_ = false;
                    return positions;
                }
                rotations.push_back((*kept)[static_cast<std::size_t>(i)]->localRotation());
                break;
            case OrientationType::Fixed:
                rotations.push_back(vec::fromEuler(OrientationValue + O));
                break;
            case OrientationType::Incremental:
                rotations.push_back(vec::fromEuler(OrientationValue * static_cast<float>(i) + O));
                break;
            default:
                rotations.push_back(vec::fromEuler(O));
                break;
        }
    }
    return positions;
}

// A child already where the ring puts it costs nothing: the setters leave
// a transform given the value it has alone. The rotation setter normalises
// what it is given before it compares, and the ring gives each place the
// same rotation frame after frame, so the unit rotation the setter made of
// it last time is kept per place: a child that already has it is passed
// by, which is what the setter would do, without normalising again.
void CirclePositioner::ApplyPositioning() {
    const std::vector<Object*>& list = Children();
    CreatePositions();
    if (!layoutComplete_) return;
    const std::size_t count = std::min(list.size(), positions.size());
    if (units_.size() < count) units_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Object& child = *list[i];
        if (!vec::sameBits(child.localPosition(), positions[i])) child.setLocalPosition(positions[i]);
        const Quat& q = rotations[i];
        UnitTurn& u = units_[i];
        if (u.known && vec::sameBits(u.given, q)) {
            if (!vec::sameBits(child.localRotation(), u.unit)) child.setLocalRotation(q);
            continue;
        }
        child.setLocalRotation(q);
        // Whether it moved or not, the child now holds the setter's unit
        // rotation of q.
        u = UnitTurn{q, child.localRotation(), true};
    }
}

Vec3 CirclePositioner::GetOrientation(int i) {
    if (i < 0) return Vec3(0.0f);
    const auto k = static_cast<std::size_t>(i);
    switch (m_OrientationType) {
        case OrientationType::None: {
            const auto& list = Children();
            return k < list.size() ? list[k]->localEulerAngles() : Vec3(0.0f);
        }
        case OrientationType::Dynamic:
            return k < rotations.size() ? vec::toEuler(rotations[k]) : Vec3(0.0f);
        case OrientationType::Fixed:
            return OrientationValue;
        case OrientationType::Incremental:
            return OrientationValue * static_cast<float>(i);
    }
    return Vec3(0.0f);
}
