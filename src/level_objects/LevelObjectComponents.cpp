/*
 * Adds the component types of the objects a crowd meets to the registry passed in, one add call
 * per type, and keeps nothing itself. A new type needs both its header here and its own line in
 * the function; without that line this call does not register it.
 */
#include "level_objects/LevelObjectComponents.h"

#include "level_objects/CutterEnding.h"
#include "level_objects/DiamondGem.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/EndingLightBlinker.h"
#include "level_objects/EndingLine.h"
#include "level_objects/EndingPodium.h"
#include "level_objects/EndingStair.h"
#include "level_objects/FameCurrency.h"
#include "level_objects/FeedbackCue.h"
#include "level_objects/LevelRewardManager.h"
#include "level_objects/MultiplayerPortal.h"
#include "level_objects/Opponent.h"
#include "level_objects/Trap.h"

void registerLevelObjectComponents(throng::Registry& r) {
    r.add<EndingPodium>();
    r.add<FameCurrency>();
    r.add<Trap>();
    r.add<CutterEnding>();
    r.add<EndingLine>();
    r.add<EndingStair>();
    r.add<LevelRewardManager>();
    r.add<EndingLightBlinker>();
    r.add<DiamondsInLevelManager>();
    r.add<MultiplayerPortal>();
    r.add<Opponent>();
    r.add<DiamondGem>();
    r.add<FeedbackCue>();
}
