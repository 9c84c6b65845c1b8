/*
 * Works out the win reward and pays it out as two separate operations. setTheDiamondsAmount stores
 * and shows the product, while spawnDiamonds pays whatever amount it is passed and never looks at
 * the stored one, so paying the reward means passing on what returnTheDiamonds gives. The counter
 * is read from the settings store on each physics step.
 */
#include "flow/DiamondRewardSystem.h"

#include "flow/HapticManager.h"
#include "flow/LevelingSystem.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/store/SettingsStore.h"

using namespace throng;

void DiamondRewardSystem::onCreate() { instance(world()) = Ref<DiamondRewardSystem>(this); }

void DiamondRewardSystem::onPhysicsStep() {
    if (totalDiamondsText)
        totalDiamondsText->text = std::to_string(SettingsStore::of(world()).getInt(LevelingSystem::kDiamonds));
}

void DiamondRewardSystem::setTheDiamondsAmount() {
    const DiamondsInLevelManager* inLevel = DiamondsInLevelManager::instance(world()).get();
    const std::int32_t collected = inLevel ? inLevel->returnTotalDiamonds() : 0;
    // No stair reached leaves the multiplier at 1.
    const LevelRewardManager* stairs = LevelRewardManager::instance(world()).get();
    const std::int32_t multiplier = stairs ? stairs->returnCurrentX() : 1;
    diamonds = collected * multiplier;
    if (diamondCollectedText) diamondCollectedText->text = "+" + std::to_string(diamonds);
}

void DiamondRewardSystem::spawnDiamonds(std::int32_t amount) {
    if (HapticManager* haptics = HapticManager::instance(world()).get()) haptics->playTheSoftHaptics();
    if (panel) panel->setActive(false);
    if (nextButton) nextButton->setActive(false);
    // An amount of 70 saves 20 here and leaves 50 to fly; an amount of 50 saves nothing here.
    if (amount > kMostFlying) {
        LevelingSystem::addToSaved(world(), LevelingSystem::kDiamonds, amount - kMostFlying);
        amount = kMostFlying;
    } else if (amount < 1) {
        // The panel and button are already hidden by now, so a reward of zero still clears them.
        return;
    }
    Object* original = flyingDiamond.get();
    if (!original) return;
    World& w = world();
    for (std::int32_t i = 0; i < amount; ++i) {
        Object& copy = w.clone(*original, original->parent());
        // Read anew for each copy, in case something moves the original.
        const Vec3 at = original->position();
        // Separate draws for x and y scatter the copies over a square; one shared draw would line
        // them up on a diagonal.
        const float r1 = w.random().range(coinMin, coinMax);
        const float r2 = w.random().range(coinMin, coinMax);
        copy.setPosition(Vec3(at.x + r1, at.y + r2, 0.0f));
        copy.setActive(true);
    }
}
