#pragma once
// What a runner's query or a trigger meets, told by the collider it met:
// a runner, a trap, a cutter, the leader, a crowd root, the podium or a
// stair. The collider keeps the answer until its object's components change,
// so the contact rules, which ask it of every neighbour of every runner each
// frame, do not scan components.

#include <type_traits>

#include "platform/physics/Collider.h"

class CutterEnding;
class EndingPodium;
class EndingStair;
class FameCurrency;
class FormationManager;
class PlayerMovement;
class Trap;

namespace contact {

const throng::ColliderRoles& roles();

// Each role's place in roles(), in the order it lists them.
template <class T>
constexpr std::size_t roleIndex() {
    if constexpr (std::is_same_v<T, FameCurrency>)
        return 0;
    else if constexpr (std::is_same_v<T, Trap>)
        return 1;
    else if constexpr (std::is_same_v<T, CutterEnding>)
        return 2;
    else if constexpr (std::is_same_v<T, PlayerMovement>)
        return 3;
    else if constexpr (std::is_same_v<T, FormationManager>)
        return 4;
    else if constexpr (std::is_same_v<T, EndingPodium>)
        return 5;
    else {
        static_assert(std::is_same_v<T, EndingStair>, "not a contact role");
        return 6;
    }
}

// The first T on the collider's object, as getComponent<T>() finds it.
template <class T>
T* roleOf(const throng::Collider& c) {
    return static_cast<T*>(c.roles(roles())[roleIndex<T>()]);
}

// One collider's roles, read once for several.
class Roles {
public:
    explicit Roles(const throng::Collider& c) : found_(c.roles(roles())) {}
    template <class T>
    T* get() const {
        return static_cast<T*>(found_[roleIndex<T>()]);
    }

private:
    const std::array<throng::Component*, throng::ColliderRoles::kMax>& found_;
};

}  // namespace contact
