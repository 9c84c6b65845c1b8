/*
 * Passes the flow component types one by one to the registry the caller supplies, and keeps no
 * state of its own. Each type is a template argument, which is why its header is included above; a
 * further flow component needs both its include and its add line here.
 */
#include "flow/FlowComponents.h"

#include "flow/AudioEventPlay.h"
#include "flow/AudioManager.h"
#include "flow/CoinMovingUi.h"
#include "flow/CoreLoopUi.h"
#include "flow/DangerEffect.h"
#include "flow/DiamondRewardSystem.h"
#include "flow/GameplayUiFeedback.h"
#include "flow/HapticManager.h"
#include "flow/LevelLoader.h"
#include "flow/LevelProgressManager.h"
#include "flow/LevelingSystem.h"
#include "flow/MovesUiManager.h"
#include "flow/PlayAudioClip.h"
#include "flow/PlayFromAnyScene.h"

void registerFlowComponents(throng::Registry& r) {
    r.add<LevelingSystem>();
    r.add<LevelLoader>();
    r.add<PlayFromAnyScene>();
    r.add<CoreLoopUi>();
    r.add<LevelProgressManager>();
    r.add<DiamondRewardSystem>();
    r.add<CoinMovingUi>();
    r.add<AudioManager>();
    r.add<AudioEventPlay>();
    r.add<PlayAudioClip>();
    r.add<HapticManager>();
    r.add<GameplayUiFeedback>();
    r.add<DangerEffect>();
    r.add<MovesUiManager>();
}
