/*
 * Copies pointers to an object's direct children into a list; the returning overload fills a fresh
 * list through the other one, so both pick children by one rule.
 */
#include "crowd/TransformExtensions.h"

namespace TransformExtensions {

void GetChildrenTransforms(const throng::Component& component, bool includeInactive,
                           std::vector<throng::Object*>& out) {
    // Clearing drops stale pointers but keeps the capacity.
    out.clear();
    const auto& children = component.object().children();
    if (includeInactive) {
        out.assign(children.begin(), children.end());
        return;
    }
    for (throng::Object* c : children)
        if (c->activeSelf()) out.push_back(c);
}

std::vector<throng::Object*> GetChildrenTransforms(const throng::Component& component, bool includeInactive) {
    std::vector<throng::Object*> out;
    GetChildrenTransforms(component, includeInactive, out);
    return out;
}

}  // namespace TransformExtensions
