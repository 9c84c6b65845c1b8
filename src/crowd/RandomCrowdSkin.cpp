#include "crowd/RandomCrowdSkin.h"

#include "platform/core/World.h"

using namespace throng;

// On creation, so a runner cloned during play has its look before it is
// first drawn.
void RandomCrowdSkin::onCreate() {
    for (const auto& skin : allSkins)
        if (skin) skin->setActive(false);
    // A runner without looks is a fault of the template; it stays as it is.
    if (allSkins.empty()) return;
    const int k = world().random().range(0, static_cast<int>(allSkins.size()));
    if (Object* skin = allSkins[static_cast<std::size_t>(k)].get()) skin->setActive(true);
}
