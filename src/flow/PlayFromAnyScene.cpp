/*
 * Loads scene 0 when enabled in a world that has no CoreLoopUi instance.
 */
#include "flow/PlayFromAnyScene.h"

#include "flow/CoreLoopUi.h"
#include "platform/scene/SceneManager.h"

using namespace throng;

void PlayFromAnyScene::onEnable() {
    if (CoreLoopUi::instance(world())) return;
    if (SceneManager* scenes = SceneManager::find(world())) scenes->loadScene(0);
}
