#pragma once
// Lays the object's children out on one ring in the object's horizontal
// plane, around the centre of its sphere collider and with the collider's
// radius, and turns each child. On a crowd root the crowd resizes that
// collider every frame, so the ring widens and narrows with the count.
//
// It runs in the editor too, so designers see the ring while they edit. The
// object must carry a sphere collider; one is added (as a trigger) if it
// has none.

#include <cstdint>
#include <limits>
#include <vector>

#include "crowd/IPositionable.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class CirclePositioner : public throng::Component, public IPositionable {
    THRONG_COMPONENT(CirclePositioner)
public:
    enum class PositionType : int32_t { Dynamic = 0, Angle = 1, Distance = 2 };
    enum class OrientationType : int32_t { None = 0, Dynamic = 1, Fixed = 2, Incremental = 3 };
    enum class OrderType : int32_t { Clockwise = 0, AntiClockwise = 1 };

    // ---- Positioning
    bool m_UpdateInRealtime = false;
    PositionType m_PositionType = PositionType::Dynamic;
    // Angle: the step as a fraction of a turn. Distance: the arc between
    // neighbours, in local units.
    float CirclePositionValue = 0.0f;
    throng::Vec3 RandomPositionOffset{0.0f};
    float RandomCirclePositionOffset = 0.0f;
    // ---- Orientation
    OrientationType m_OrientationType = OrientationType::None;
    throng::Vec3 OrientationValue{0.0f};
    throng::Vec3 RandomOrientationOffset{0.0f};
    // ---- Ordering (kept for the editor; the ring does not read them)
    OrderType m_OrderType = OrderType::Clockwise;
    bool Reverse = false;
    bool CenterPositions = false;
    bool IncludeInactive = false;

    int32_t RotationOffset = 0;

    static void describe(throng::Table<CirclePositioner>& t);

    // ---- IPositionable
    bool UpdateInRealtime() const override { return m_UpdateInRealtime; }
    int TotalCount() const override { return ChildCount(); }
    const std::vector<throng::Vec3>& GetPositions() override { return CreatePositions(); }
    throng::Vec3 GetPosition(int /*i*/) override { return throng::Vec3(0.0f); }
    void ApplyPositioning() override;

    // The children the layout moves (see TransformExtensions). The list is
    // kept by the positioner and refilled by each call.
    const std::vector<throng::Object*>& Children();
    // Every direct child, active or not.
    int ChildCount() const { return static_cast<int>(object().childCount()); }
    int Count() const { return ChildCount(); }
    throng::SphereCollider* sphereCollider();
    float Radius();
    // The angular step between neighbours, in turns.
    float DynamicAngle();
    float Spacing() { return DynamicAngle(); }

    // Computes the layout into `positions` and `rotations` and returns the
    // positions, relative to the object.
    const std::vector<throng::Vec3>& CreatePositions();
    // Euler degrees of place i without its random part.
    throng::Vec3 GetOrientation(int i);

    // Editor: what adding or resetting the component does.
    void Reset();
    // The engine calls it there, in edit mode.
    void onReset() override { Reset(); }

    const std::vector<throng::Quat>& latestRotations() const { return rotations; }

protected:
    void onCreate() override;
    void onFrame() override;

private:
    throng::Ref<throng::SphereCollider> _sphereCollider;
    std::vector<throng::Vec3> positions;
    std::vector<throng::Quat> rotations;
    std::vector<throng::Object*> children_;
    // False when None orientation ran out of children to take rotations
    // from; such a layout is not applied.
    bool layoutComplete_ = true;

    // The half angles' sines and cosines of the places of a ring without
    // random parts, for the start and step they were made with.
    struct Trig {
        float hs = 0, hc = 0, sinT = 0, cosT = 0;
    };
    std::vector<Trig> trig_;

    // Per place: the rotation last given to a child's setter and the unit
    // rotation the setter made of it (see ApplyPositioning).
    struct UnitTurn {
        throng::Quat given{1.0f, 0.0f, 0.0f, 0.0f};
        throng::Quat unit{1.0f, 0.0f, 0.0f, 0.0f};
        bool known = false;
    };
    std::vector<UnitTurn> units_;
    float trigStep_ = std::numeric_limits<float>::quiet_NaN();
    float trigStart_ = std::numeric_limits<float>::quiet_NaN();
};

template <>
struct throng::EnumNames<CirclePositioner::PositionType> {
    static constexpr std::array<std::string_view, 3> names{"Dynamic", "Angle", "Distance"};
};
template <>
struct throng::EnumNames<CirclePositioner::OrientationType> {
    static constexpr std::array<std::string_view, 4> names{"None", "Dynamic", "Fixed", "Incremental"};
};
template <>
struct throng::EnumNames<CirclePositioner::OrderType> {
    static constexpr std::array<std::string_view, 2> names{"Clockwise", "AntiClockwise"};
};
