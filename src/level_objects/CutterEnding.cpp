#include "level_objects/CutterEnding.h"

#include "platform/core/World.h"
#include "platform/scene/Effects.h"
#include "run/PlayerMovement.h"

using namespace throng;

void CutterEnding::onCutting() {
    // The effect is gone 3 s after the first cut; later cuts still drop the
    // runner, only without an effect.
    Object* effect = fx.get();
    if (!effect) return;
    // Shown in the leader's lane: its local x is its sideways swerve offset.
    if (PlayerMovement* leader = PlayerMovement::instance(world()).get()) {
        Vec3 p = effect->localPosition();
        p.x = leader->object().localPosition().x;
        effect->setLocalPosition(p);
    }
    playEffect(*effect, 3.0);
}
