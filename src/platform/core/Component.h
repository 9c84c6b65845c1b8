#pragma once
// Component: the unit of behaviour on an object. A component type derives
// from Component, names itself with THRONG_COMPONENT, overrides the callbacks
// it needs and describes its fields once in `static void describe(Table<T>&)`
// (see platform/scene/Table.h). The engine calls only the callbacks a type
// overrides; see World::runFrame for the order within a frame.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SmallPool.h"

namespace throng {

class Object;
class World;
class Collider;
class Gizmos;
struct TypeInfo;

namespace detail {
struct CallbackProbe;
}

// Names a component type (the name scene files and dumps use) and lets the
// engine see which callbacks it overrides.
#define THRONG_COMPONENT(Name)                     \
    friend struct ::throng::detail::CallbackProbe; \
                                                   \
public:                                            \
    static constexpr std::string_view kTypeName = #Name;

class Component {
public:
    virtual ~Component();
    // Objects and components come from the engine's small pool, so those made
    // together lie together in memory.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isLive() const;
    bool isDestroyed() const { return !life_->alive; }
    // Its removal from the object is asked for and waits for the frame's end.
    bool isRemovePending() const { return removePending_; }

    const LifeToken& lifeToken() const { return life_; }

    // Starts a waiting routine owned by this component. It runs at once, up to
    // its first wait, inside this call. It ends when the object is destroyed
    // or deactivated. On an inactive object the routine is not started.
    void startRoutine(Routine routine);
    // Ends every routine of this component.
    void stopAllRoutines();

protected:
    Component() = default;

    // Creation: once, when the object is first active in the hierarchy.
    virtual void onCreate() {}
    // Each time the component becomes live (enabled, object active).
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Once, at the start of the first frame in which the component is live.
    virtual void onStart() {}
    // Right after onStart, in play only: the steps an edited scene must not
    // take (a layout tool switching itself off for play, say).
    virtual void onPlayStart() {}
    // Each fixed physics step, before the physics world steps.
    virtual void onPhysicsStep() {}
    // Each frame.
    virtual void onFrame() {}
    // After each frame's updates, routines and tweens.
    virtual void onAfterFrame() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onCollisionEnter(Collider& /*other*/) {}
    // Editor and debug drawing of guide lines.
    virtual void onDrawGizmos(Gizmos& /*g*/) {}
    // The same for the object the editor has selected, after every
    // component's onDrawGizmos: lines only a selection shows, or the same
    // in a highlight.
    virtual void onDrawGizmosSelected(Gizmos& /*g*/) {}
    // When the destruction takes effect.
    virtual void onDestroy() {}
    // In edit mode, when the component is added to an object or reset there
    // (a positioner makes its box a trigger, a lattice adds its volume).
    virtual void onReset() {}

private:
    friend class Object;
    friend class World;
    friend class CallbackList;
    friend class RoutineScheduler;

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    LifeToken life_ = std::make_shared<Life>();
    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool live_ = false;     // onEnable has run without a matching onDisable
    bool started_ = false;  // onStart has run
    bool removePending_ = false;
    int routineCount_ = 0;
    int32_t slots_[4] = {-1, -1, -1, -1};  // places in the world's callback lists
    uint32_t visits_[4] = {0, 0, 0, 0};    // the latest walk of each list that called it
};

// Flags of the callbacks a component type overrides, so the frame loop visits
// only the components that have something to do.
enum CallbackBits : uint32_t {
    kCbStart = 1u << 0,
    kCbPhysicsStep = 1u << 1,
    kCbFrame = 1u << 2,
    kCbAfterFrame = 1u << 3,
};

// The contact callbacks a component type overrides, kept apart from the
// frame loop's flags: physics leaves out the pairs nobody can hear.
enum ContactBits : uint32_t {
    kHearsTriggers = 1u << 0,
    kHearsCollisions = 1u << 1,
};

namespace detail {
// Friend-accessible probes: does T override a protected callback of Component?
struct CallbackProbe : Component {
    template <class T>
    static constexpr uint32_t flagsOf() {
        uint32_t f = 0;
        if constexpr (!std::is_same_v<decltype(&T::onStart), decltype(&CallbackProbe::onStart)>) f |= kCbStart;
        if constexpr (!std::is_same_v<decltype(&T::onPlayStart), decltype(&CallbackProbe::onPlayStart)>) f |= kCbStart;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&CallbackProbe::onPhysicsStep)>)
            f |= kCbPhysicsStep;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&CallbackProbe::onFrame)>) f |= kCbFrame;
        if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), decltype(&CallbackProbe::onAfterFrame)>)
            f |= kCbAfterFrame;
        return f;
    }
    template <class T>
    static constexpr uint32_t contactsOf() {
        uint32_t f = 0;
        if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&CallbackProbe::onTriggerEnter)>)
            f |= kHearsTriggers;
        if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), decltype(&CallbackProbe::onCollisionEnter)>)
            f |= kHearsCollisions;
        return f;
    }
};
}  // namespace detail

}  // namespace throng
