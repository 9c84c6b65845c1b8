/*
 * Fills a registry with the engine's component types; the scene loader looks up a component's
 * "type" text in Registry::global() and reports a name it doesn't find there as a problem.
 */
#include "platform/animation/Animator.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Registry.h"
#include "platform/spline/TrackSpline.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace throng {

void registerEngineComponents(Registry& r) {
    // Entries are keyed by type name, not call order; adding a name again replaces its entry.
    r.add<TrackSpline>();
    r.add<Animator>();
    r.add<Body>();
    r.add<SphereCollider>();
    r.add<BoxCollider>();
    r.add<MeshCollider>();
    r.add<PhysicsSettings>();
    r.add<Camera>();
    r.add<TextLabel>();
    r.add<SpriteRenderer>();
    r.add<MeshRenderer>();
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<UiText>();
    r.add<UiImage>();
    r.add<UiSlider>();
    r.add<UiButton>();
}

}  // namespace throng
