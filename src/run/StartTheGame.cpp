/*
 * Polls input each frame and passes a desktop-editor press or a new touch off the interface to
 * hideTutorial, whose firstClick flag lets the start happen once.
 */
#include "run/StartTheGame.h"

#include "flow/HapticManager.h"
#include "platform/core/World.h"
#include "run/PlayerMovement.h"

using namespace throng;

void StartTheGame::onFrame() {
    World& w = world();
    const Input& in = w.input();
    if (w.app().isDesktopEditor() && in.pointerPressed() && !in.isPointerOverUi()) {
        hideTutorial();
        return;
    }
    if (in.touchCount() > 0) {
        // Only touch 0 counts: a finger landing as touch 1 while another is held starts nothing.
        const Touch t = in.touch(0);
        if (t.phase == TouchPhase::Began && !in.isPointerOverUi(t.fingerId)) hideTutorial();
    }
}

void StartTheGame::hideTutorial() {
    // Without a leader the run cannot start; a later touch may try again.
    PlayerMovement* leader = PlayerMovement::instance(world()).get();
    if (firstClick || !leader) return;
    // Set before the calls below, so a repeated call returns early.
    firstClick = true;
    if (startingPanel) startingPanel->setActive(false);
    if (HapticManager* haptics = HapticManager::instance(world()).get()) haptics->playTheSoftHaptics();
    leader->onFirstClick();
}
