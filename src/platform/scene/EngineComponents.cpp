#include "platform/animation/Animator.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Registry.h"
#include "platform/spline/TrackSpline.h"

namespace throng {

void registerEngineComponents(Registry& r) {
    r.add<TrackSpline>();
    r.add<Animator>();
    r.add<Body>();
    r.add<SphereCollider>();
    r.add<BoxCollider>();
    r.add<MeshCollider>();
}

}  // namespace throng
