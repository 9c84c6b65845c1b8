/*
 * Registers itself as its world's instance on creation and counts collected diamonds.
 */
#include "level_objects/DiamondsInLevelManager.h"

using namespace throng;

void DiamondsInLevelManager::onCreate() { instance(world()) = Ref<DiamondsInLevelManager>(this); }

void DiamondsInLevelManager::increaseTheDiamondCount() { ++totalDiamonds; }
