#pragma once
// Child lists the layout components share.

#include <vector>

#include "platform/core/Object.h"

namespace TransformExtensions {

// The direct children of the component's object, in child order. A child is
// taken when includeInactive is set or when its own active flag is on (not
// whether it is active through its parents). The object itself never is.
std::vector<throng::Object*> GetChildrenTransforms(const throng::Component& component, bool includeInactive);

// The same into a list the caller keeps, so a per-frame layout allocates
// nothing once the list has grown to the crowd's size.
void GetChildrenTransforms(const throng::Component& component, bool includeInactive, std::vector<throng::Object*>& out);

}  // namespace TransformExtensions
