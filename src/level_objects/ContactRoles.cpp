/*
 * Builds the one list of component types by which colliders are asked for their contact roles.
 */
#include "level_objects/ContactRoles.h"

#include "crowd/FormationManager.h"
#include "level_objects/CutterEnding.h"
#include "level_objects/EndingPodium.h"
#include "level_objects/EndingStair.h"
#include "level_objects/FameCurrency.h"
#include "level_objects/Trap.h"
#include "run/PlayerMovement.h"

using namespace throng;

namespace contact {

namespace {
// Roles are told by exact type, as getComponent finds a final type.
template <class T>
const TypeInfo* finalType() {
    // std::is_final needs a complete type, hence the component headers included above.
    static_assert(std::is_final_v<T>, "a role is a final component type");
    return &typeInfoOf<T>();
}
}  // namespace

// The order must match roleIndex in the header: roleOf casts the entry at that index without
// checking its type.
const ColliderRoles& roles() {
    static const ColliderRoles set{finalType<FameCurrency>(),     finalType<Trap>(),
                                   finalType<CutterEnding>(),     finalType<PlayerMovement>(),
                                   finalType<FormationManager>(), finalType<EndingPodium>(),
                                   finalType<EndingStair>()};
    return set;
}

}  // namespace contact
