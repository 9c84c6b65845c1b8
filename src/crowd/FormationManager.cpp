#include "crowd/FormationManager.h"

#include <charconv>

#include "flow/CoreLoopUi.h"
#include "flow/RunEnded.h"
#include "level_objects/EndingLine.h"
#include "platform/core/World.h"
#include "run/CameraFollow.h"
#include "run/PlayerMovement.h"

using namespace throng;

void FormationManager::describe(Table<FormationManager>& t) {
    t.setting("isPlayer", &FormationManager::isPlayer).tooltip("The player's crowd, not an opponent's");
    t.setting("sphereCollider", &FormationManager::sphereCollider)
        .tooltip("The crowd's contact volume and ring; its radius here is the player's smallest");
    t.setting("crowdPerMeter", &FormationManager::crowdPerMeter).tooltip("Runners per unit of collider radius");
    t.setting("crowdToSpawn", &FormationManager::crowdToSpawn).tooltip("The runner cloned when the crowd grows");
    t.setting("counterHolder", &FormationManager::counterHolder)
        .tooltip("Carries the count; hidden once the tower stands");
    t.setting("countText", &FormationManager::countText);
    t.setting("myAnimator", &FormationManager::myAnimator).tooltip("Plays the crowd's outcome");
    t.state("currentSizeOfCrowd", &FormationManager::currentSizeOfCrowd);
    t.state("canSpawn", &FormationManager::canSpawn);
    t.state("canDestroy", &FormationManager::canDestroy);
    t.state("isDead", &FormationManager::isDead);
    t.state("hasWon", &FormationManager::hasWon);
    t.state("hasEndingFormed", &FormationManager::hasEndingFormed);
    t.state("firstGateDone", &FormationManager::firstGateDone);
    t.state("minColliderRadius", &FormationManager::minColliderRadius);
    t.state("circlePositioner", &FormationManager::circlePositioner);
    t.state("playerMovement", &FormationManager::playerMovement);
    t.operation("spawnXNumberOfCrowd", &FormationManager::spawnXNumberOfCrowd);
    t.operation("destroyXNumberOfCrowd", &FormationManager::destroyXNumberOfCrowd);
    t.operation("checkIfExpanding", &FormationManager::checkIfExpanding);
    t.operation("retunrnTheSize", &FormationManager::retunrnTheSize);
    t.operation("returnIsDead", &FormationManager::returnIsDead);
    t.operation("checkIfEndingHasFormed", &FormationManager::checkIfEndingHasFormed);
    t.operation("doTheEndingFormation", &FormationManager::doTheEndingFormation);
    t.operation("destroyRemainingOnPodium", &FormationManager::destroyRemainingOnPodium);
}

void FormationManager::onCreate() { instance(world()) = Ref<FormationManager>(this); }

void FormationManager::onStart() {
    minColliderRadius = sphereCollider ? sphereCollider->radius : 0.0f;
    circlePositioner = Ref<CirclePositioner>(object().getComponent<CirclePositioner>());
    playerMovement = Ref<PlayerMovement>(object().getComponentInParent<PlayerMovement>());
}

void FormationManager::onFrame() {
    currentSizeOfCrowd = static_cast<int>(object().childCount());

    if (TextLabel* label = countText.get()) {
        // Written every frame; to_chars keeps the label's buffer, so no allocation.
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, currentSizeOfCrowd).ptr;
        label->text.assign(digits, end);
    }

    if (currentSizeOfCrowd >= 1) {
        if (SphereCollider* collider = sphereCollider.get()) {
            float r = static_cast<float>(currentSizeOfCrowd) / crowdPerMeter;
            // The player's crowd never shrinks below the volume it was made with.
            if (isPlayer && r < minColliderRadius) r = minColliderRadius;
            collider->radius = r;
        }
    }

    checkIfDead();
    checkForPlayerDeathCondition();
}

bool FormationManager::lineCrossed() const {
    EndingLine* line = EndingLine::instance(world()).get();
    return line && line->checkIfCrossedWinLine();
}

void FormationManager::play(const char* state) {
    if (myAnimator) myAnimator->play(state);
}

void FormationManager::checkIfDead() {
    if (!isPlayer) {
        if (currentSizeOfCrowd <= 0 && !isDead) {
            isDead = true;
            play("Defeat");
        }
        return;
    }
    if (lineCrossed() && currentSizeOfCrowd <= 0 && !hasWon) {
        hasWon = true;
        play("Win");
        if (playerMovement) playerMovement->stopMoving();
        world().events().send(RunEnded{true});
        world().record("screens", "onWinningGame", &object());
        if (CoreLoopUi* ui = CoreLoopUi::instance(world()).get()) ui->onWinningGame();
        if (CameraFollow* camera = CameraFollow::instance(world()).get()) camera->showCameraConfetti();
    }
}

void FormationManager::checkForPlayerDeathCondition() {
    // Only a crowd that has finished a gain can lose, and only the player's
    // crowd ever gains, so this needs no side check of its own.
    if (currentSizeOfCrowd <= 0 && firstGateDone && !isDead && !lineCrossed()) {
        isDead = true;
        world().events().send(RunEnded{false});
        world().record("screens", "onLoosingGame", &object());
        if (CoreLoopUi* ui = CoreLoopUi::instance(world()).get()) ui->onLoosingGame();
        play("Defeat");
        if (playerMovement) playerMovement->stopMoving();
    }
}

void FormationManager::spawnXNumberOfCrowd(int num) {
    if (!canSpawn || hasWon || isDead || !isPlayer) return;
    // A routine cannot run on an inactive crowd; taking the request would
    // leave the crowd expanding for good.
    if (!object().activeInHierarchy()) return;
    canSpawn = false;
    startRoutine(delayedSpawn(static_cast<float>(num)));
}

void FormationManager::destroyXNumberOfCrowd(int num) {
    if (!canDestroy || hasWon || isDead) return;
    if (!object().activeInHierarchy()) return;
    canDestroy = false;
    startRoutine(delayedDestroy(static_cast<float>(num)));
}

Routine FormationManager::delayedSpawn(float num) {
    for (int i = 0; static_cast<float>(i) < num; ++i) {
        co_await wait(0.5f / num);
        // The clone keeps the template's local transform, now under the crowd
        // root, as its last child; the ring moves it into place.
        if (Object* runner = crowdToSpawn.get()) world().clone(*runner, &object());
    }
    co_await wait(0.6f);
    firstGateDone = true;
    canSpawn = true;
}

Routine FormationManager::delayedDestroy(float num) {
    for (int i = 0; static_cast<float>(i) < num; ++i) {
        // The oldest runner goes first: gains are added last.
        if (Object* first = object().child(0)) world().destroy(*first);
        co_await wait(0.5f / num);
    }
    co_await wait(0.6f);
    canDestroy = true;
}

void FormationManager::doTheEndingFormation() {
    if (currentSizeOfCrowd < 1) return;
    if (circlePositioner) circlePositioner->setEnabled(false);
    startRoutine(delayedEndingFormation());
}

Routine FormationManager::delayedEndingFormation() {
    co_await wait(0.1f);
    Object* first = object().child(0);
    // Emptied meanwhile: no tower; the outcome checks see the empty crowd.
    if (!first || !playerMovement) co_return;

    const float lastPos = playerMovement->object().position().y + 0.5f * first->localScale().y;
    // Whole-number quotient on purpose: a lone runner waits a full second,
    // any larger crowd places one runner per frame.
    auto step = [this] { return currentSizeOfCrowd != 0 ? 1 / currentSizeOfCrowd : 0; };

    // By index, re-reading the children each step: runners may go while the
    // tower is built.
    for (std::size_t i = 0; i < object().childCount(); ++i) {
        if (!playerMovement) co_return;
        Object& member = *object().child(i);
        Object& leader = playerMovement->object();
        // Each runner goes in at the bottom at a fixed height; lifting the
        // leader lifts everything placed so far with it.
        Vec3 local = leader.localPosition();
        local.y += member.localScale().y;
        leader.setLocalPosition(local);
        const Vec3 top = leader.position();
        member.setPosition(Vec3(top.x, lastPos, top.z));
        co_await wait(step());
    }
    co_await wait(step() + 0.1f);

    play("Walking");
    if (playerMovement) playerMovement->continueMoving();
    if (counterHolder) counterHolder->setActive(false);
    if (isPlayer) hasEndingFormed = true;
}
