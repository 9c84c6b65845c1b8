#pragma once
// Lays the object's children out on the points of a regular 3D grid that
// fills the object's box collider, and turns each child. The grid fills
// layer by layer from the bottom (y), row by row within a layer (z) and from
// left to right within a row (x); CenterPositions shifts a partly filled
// row, layer and stack away from the box's lower corner.
//
// It runs in the editor too, so designers see the grid while they edit. The
// object must carry a box collider; in play the collider is switched off
// before the first frame so it takes no part in physics. An object without
// one gets one (as a trigger).

#include <cstdint>
#include <vector>

#include "crowd/IPositionable.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class GridPositioner : public throng::Component, public IPositionable {
    THRONG_COMPONENT(GridPositioner)
public:
    enum class PositionType : int32_t { Grid = 0, Distance = 1 };
    enum class OrientationType : int32_t { None = 0, Fixed = 1, Incremental = 2 };
    enum class OrderType : int32_t { XYZ = 0, XZY = 1, YXZ = 2, YZX = 3, ZXY = 4, ZYX = 5 };

    // ---- Positioning
    bool m_UpdateInRealtime = false;
    PositionType m_PositionType = PositionType::Grid;
    // Grid: the number of points per axis (rounded down). Distance: the
    // wanted distance between neighbours per axis, each positive.
    throng::Vec3 PositionValue{0.0f};
    throng::Vec3 RandomPositionOffset{0.0f};
    // ---- Orientation
    OrientationType m_OrientationType = OrientationType::None;
    throng::Vec3 OrientationValue{0.0f};
    throng::Vec3 RandomOrientationOffset{0.0f};  // kept for the editor; the grid does not read it
    // ---- Ordering (the filling order is always y, z, x as above)
    OrderType m_OrderType = OrderType::XYZ;
    bool Reverse = false;
    bool CenterPositions = false;
    bool IncludeInactive = false;
    bool ClampWithinBounds = false;

    static void describe(throng::Table<GridPositioner>& t);

    // ---- IPositionable
    bool UpdateInRealtime() const override { return m_UpdateInRealtime; }
    int TotalCount() const override;
    // The grid, kept in a list the positioner reuses.
    const std::vector<throng::Vec3>& GetPositions() override;
    throng::Vec3 GetPosition(int /*i*/) override { return throng::Vec3(0.0f); }
    void ApplyPositioning() override;

    // The children the layout counts and moves (see TransformExtensions).
    const std::vector<throng::Object*>& Children();
    // Unlike the ring, inactive children count only with IncludeInactive.
    int ChildCount() const;
    throng::BoxCollider* boxCollider();
    // The number of points along x, y and z, whole numbers held in floats.
    throng::Vec3 Count();
    // The distance between neighbouring points along each axis.
    throng::Vec3 Spacing();

    // Every point of the grid, cX × cY × cZ of them whatever the number of
    // children, relative to the object.
    std::vector<throng::Vec3> CreatePositions();
    // Grid point (x, y, z) with a fresh random shift, neither centred nor
    // clamped.
    throng::Vec3 GetPosition(int x, int y, int z);
    // Euler degrees for child i.
    throng::Vec3 GetOrientation(int i);

    // Editor: what adding or resetting the component does.
    void Reset();
    // The engine calls it there, in edit mode.
    void onReset() override { Reset(); }

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    throng::Vec3 boxSize();
    throng::Vec3 boxCenter();
    throng::Vec3 orientationOf(int i, const std::vector<throng::Object*>& children) const;

    throng::Ref<throng::BoxCollider> _boxCollider;
    std::vector<throng::Object*> children_;
    std::vector<throng::Vec3> scratch_;
};

template <>
struct throng::EnumNames<GridPositioner::PositionType> {
    static constexpr std::array<std::string_view, 2> names{"Grid", "Distance"};
};
template <>
struct throng::EnumNames<GridPositioner::OrientationType> {
    static constexpr std::array<std::string_view, 3> names{"None", "Fixed", "Incremental"};
};
template <>
struct throng::EnumNames<GridPositioner::OrderType> {
    static constexpr std::array<std::string_view, 6> names{"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
};
