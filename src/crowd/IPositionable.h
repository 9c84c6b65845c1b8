#pragma once
// The layout interface the positioners share: a set of places relative to
// the object, and a way to move the object's children onto them.

#include <vector>

#include "platform/core/Math.h"

class IPositionable {
public:
    virtual ~IPositionable() = default;
    // The layout is applied again in every frame.
    virtual bool UpdateInRealtime() const = 0;
    // The number of places the layout provides.
    virtual int TotalCount() const = 0;
    // Computes the layout afresh; positions relative to the object.
    virtual const std::vector<throng::Vec3>& GetPositions() = 0;
    virtual throng::Vec3 GetPosition(int i) = 0;
    // Computes the layout and moves the children onto it.
    virtual void ApplyPositioning() = 0;

protected:
    IPositionable() = default;
    IPositionable(const IPositionable&) = default;
    IPositionable& operator=(const IPositionable&) = default;
};
