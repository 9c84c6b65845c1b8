#pragma once
// World: owns the scenes and their objects and runs the frame loop.
//
// One frame (runFrame), in this order:
//   1. sample input for the frame;
//   2. "before the first frame" (onStart) for live components that have not
//      had it;
//   3. zero or more fixed physics steps: each runs every onPhysicsStep, then
//      the physics world step, then trigger and collision callbacks (at most
//      kLongestFrameDt's worth in one frame; a longer frame drops the rest);
//   4. every onFrame;
//   5. resume waiting routines whose time has come;
//   6. advance tweens;
//   7. every onAfterFrame;
//   8. draw (when there is a window);
//   9. end of frame: destructions requested in this frame take effect, then
//      a scene load requested in this frame happens.
// A world in edit mode (a scene opened to be edited, not played) runs only
// the components whose type is marked to run in the editor: the others get
// no callback at all, not even creation, and start no routine. The marked
// ones get every callback but onPlayStart, and no physics step runs.
// A component made during a frame is not visited by that frame's walks; it
// gets onStart at the start of the next frame. A component switched off and
// on again during a walk is visited once, at its new place.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/CallRecorder.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/input/Input.h"

namespace throng {

struct Scene {
    std::string name;
    std::string file;  // relative to the assets folder, or empty
    int buildIndex = -1;
    std::vector<Object*> roots;
    bool loaded = true;
    // Unique in the world: an unloaded scene's record is freed, and a later
    // one may come at its address.
    uint64_t serial = 0;
};

// An engine facility that takes part in the frame (physics, tweens, drawing).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void physicsStep(float /*step*/) {}
    virtual void dispatchContacts() {}
    virtual void advanceTweens(float /*dt*/) {}
    virtual void draw() {}
    // An object moved to another parent (or to a scene root), at once.
    virtual void onParentChanged(Object& /*o*/) {}
    // The end of the frame, after its destructions and end-of-frame requests.
    virtual void endOfFrame() {}
};

class CallbackList {
public:
    explicit CallbackList(int slot) : slot_(slot) {}
    void add(Component* c);
    void remove(Component* c);
    void compact();
    std::size_t size() const { return items_.size(); }
    Component* at(std::size_t i) const { return items_[i]; }
    // Calls `fn` once for every started component in the list. The length
    // is read as the walk goes, so a component switched off and on again
    // during the walk (which moves it to the end) is still visited, and the
    // stamp keeps it from being visited twice. Components made during the
    // walk have not started and are skipped.
    template <class Fn>
    void walk(Fn&& fn) {
        const uint32_t stamp = ++walks_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Component* c = items_[i];
            if (!c || !isStarted(c) || c->visits_[slot_] == stamp) continue;
            c->visits_[slot_] = stamp;
            fn(c);
        }
    }

private:
    static bool isStarted(const Component* c);
    std::vector<Component*> items_;
    int slot_;
    std::size_t holes_ = 0;
    uint32_t walks_ = 0;
};

// Whether the world plays its scenes or only holds them to be edited.
enum class WorldMode { Play, Edit };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- play or edit ----
    // Chosen before anything is built: the mode decides which components
    // were created, so it cannot change under them. It sets app().isPlaying
    // to match.
    void setMode(WorldMode m);
    WorldMode mode() const { return mode_; }
    bool editing() const { return mode_ == WorldMode::Edit; }
    // Whether this component gets callbacks in this world's mode.
    bool runs(const Component& c) const;

    // ---- the frame ----
    void runFrame(double dt);
    bool inFrame() const { return inFrame_; }

    // Game time at the end of the current frame's advance (frame 1: its dt).
    double time() const { return time_; }
    float deltaTime() const { return static_cast<float>(dt_); }
    int64_t frameCount() const { return frame_; }
    // The fixed physics step length in seconds (0.02 by default).
    float fixedDeltaTime() const { return static_cast<float>(fixedStep_); }
    void setFixedStep(double seconds) { fixedStep_ = seconds; }
    int64_t physicsStepCount() const { return physicsSteps_; }

    Input& input() { return input_; }
    void setInputSource(InputSource* source) { inputSource_ = source; }
    Random& random() { return random_; }
    Application& app() { return app_; }
    CallRecorder& calls() { return calls_; }
    void record(std::string facility, std::string call, const Object* target, nlohmann::ordered_json args = {});
    // Typed notices for what follows the run as it goes (see Events.h).
    Events& events() { return events_; }

    void addSystem(std::unique_ptr<FrameSystem> s) { systems_.push_back(std::move(s)); }
    // Makes the system on first use. Lookups by type are a slot read: the
    // crowds ask for the physics every frame for every runner, so the making
    // stays out of line and the read needs no registers saved.
    template <class T>
    T& ensureSystem() {
        const std::size_t slot = slotOf<FrameSystem, T>();
        if (slot < bySlot_.size() && bySlot_[slot]) [[likely]]
            return *static_cast<T*>(bySlot_[slot]);
        return makeSystem<T>();
    }
    template <class T>
    T* system() const {
        const std::size_t slot = slotOf<FrameSystem, T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T*>(bySlot_[slot]);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- scene singletons ----
    // The world's one slot for a scene singleton of type T (a game class's
    // `instance`): the singleton sets it in onCreate, anyone in the same world
    // reads it. It holds a Ref, so it reads empty once its target is
    // destroyed. It belongs to the world, not to a scene: a scene load leaves
    // it as it was, so a singleton that survives loads stays in it and one
    // that went with its scene reads empty. Each world has its own, so two
    // worlds in one process never see each other's.
    template <class T>
    Ref<T>& singleton() {
        const std::size_t slot = slotOf<SingletonSlot, T>();
        if (singletons_.size() <= slot) singletons_.resize(slot + 1);
        std::unique_ptr<SingletonSlot>& held = singletons_[slot];
        if (!held) held = std::make_unique<TypedSingletonSlot<T>>();
        return static_cast<TypedSingletonSlot<T>&>(*held).ref;
    }

    // ---- scenes and objects ----
    Scene& createScene(std::string name, std::string file = {}, int buildIndex = -1);
    // A scene outside the loaded list: not dumped, not searched, never
    // unloaded (the template cache lives in one).
    Scene& createHiddenScene(std::string name);
    // Adds a scene built while hidden to the loaded list and makes it active.
    void listScene(Scene& s);
    // Where objects made without a parent go: the scene loaded last.
    Scene* activeScene() const { return activeScene_; }
    const std::vector<Scene*>& scenes() const { return loadedScenes_; }
    // The scene records held: loaded, hidden, and unloaded ones whose
    // objects are not freed yet (at the end of the frame).
    std::size_t sceneRecordCount() const { return allScenes_.size() + retiredScenes_.size(); }
    // Takes a component off its object (see Object::removeComponent).
    void removeComponent(Component& c);

    // Destroys every object of every loaded scene at once and forgets the
    // scenes (their records go with the destroyed objects, at the end of the
    // frame); objects marked to survive loads stay.
    void unloadAll();
    // Marks the root of `o` (and so its whole tree) to survive scene loads.
    // It keeps the name of the scene it came from. Destroying it ends it.
    void markSurvivesLoads(Object& o);

    // A new active object, as the last child of `parent` (or a root of the
    // active scene). Components added to it are created and enabled at once.
    Object& createObject(std::string name, Object* parent = nullptr);
    // A deep copy of `original` (a template or any object) as the last child
    // of `parent`, or a root of the active scene, keeping the original's local
    // transform. References that point inside the copied tree point to the
    // copies. Callbacks run after the whole copy is built.
    Object& clone(const Object& original, Object* parent = nullptr);
    // The same copy, left under construction (no callbacks yet) in `scene`:
    // for scene files that place a template; finishConstruction starts it.
    Object& cloneUnstarted(const Object& original, Object* parent, Scene* scene);

    // Destruction takes effect at the end of the frame (or after `delay`
    // seconds, at the end of the frame that reaches it).
    void destroy(Object& o, double delay = 0);
    // Takes effect at once: callbacks run and every Ref reads absent now.
    void destroyImmediate(Object& o);

    // A request to run at the end of this frame, after destructions (scene
    // loads). Outside a frame it runs at once.
    void atEndOfFrame(std::function<void()> fn);

    // Object paths: names from the scene root down, joined by '/'; the second
    // and later of same-named siblings carry their index among them: "A/B[1]".
    std::string pathOf(const Object& o) const;
    Object* find(std::string_view path) const;
    Object* findInScene(const Scene& s, std::string_view path) const;
    // One part of a path as find() reads it: "Name[3]" is ("Name", 3), a
    // plain name (or one ending in a bracket that is no index) has index 0.
    static std::pair<std::string_view, std::size_t> splitPathPart(std::string_view part);

    std::size_t objectCount() const { return pool_.size(); }

    // Engine facilities that deliver callbacks outside the frame walk.
    static void drawGizmosOf(Component& c, Gizmos& g) { c.onDrawGizmos(g); }
    static void drawSelectedGizmosOf(Component& c, Gizmos& g) { c.onDrawGizmosSelected(g); }
    // The editor's reset hook (see resetComponent in platform/scene/Table.h).
    static void resetHookOf(Component& c) { c.onReset(); }
    static void triggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
    static void collisionEnter(Component& c, Collider& other) { c.onCollisionEnter(other); }

    // ---- construction (scene loading and cloning) ----
    // Builds an object whose callbacks wait for finishConstruction, so that
    // a whole tree is built and its references resolved first.
    Object& constructObject(std::string name, Scene* scene, Object* parent);
    // Runs creation and enable callbacks of the tree, depth-first, parent
    // before children.
    void finishConstruction(Object& root);
    // Throws away a tree that failed to build; no callbacks run.
    void discardConstruction(Object& root);

private:
    friend class Object;
    friend class Component;

    template <class T>
    [[gnu::noinline]] T& makeSystem() {
        if (T* t = system<T>()) return *t;
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        systems_.push_back(std::move(s));
        const std::size_t slot = slotOf<FrameSystem, T>();
        if (bySlot_.size() <= slot) bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = &ref;
        return ref;
    }

    void parentChanged(Object& o) {
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onParentChanged(o);
    }
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    void removeFromLists(Component& c);
    void destroyNow(Object& o);
    void removeNow(Component& c);
    void collectSubtree(Object& o, std::vector<Object*>& out);
    void moveToGraveyard(const std::vector<Object*>& tree);
    void endFrame();
    // Frees destroyed objects and the records of the scenes they were in.
    void freeTheDead();
    Scene& addScene(std::string name);
    std::vector<Object*>& siblingsOf(const Object& o);

    std::vector<std::unique_ptr<Object>> pool_;
    uint64_t objectsMade_ = 0;
    uint64_t transformStamps_ = 0;  // the latest of the objects' transform stamps
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Scene>> allScenes_;
    // Unloaded scenes, freed with the graveyard: its objects still point to them.
    std::vector<std::unique_ptr<Scene>> retiredScenes_;
    uint64_t scenesMade_ = 0;
    std::vector<Scene*> loadedScenes_;
    Scene* activeScene_ = nullptr;
    Scene* survivors_ = nullptr;

    CallbackList startList_{0}, physicsList_{1}, frameList_{2}, afterList_{3};
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::vector<FrameSystem*> bySlot_;  // ensureSystem's systems by type slot

    struct SingletonSlot {
        virtual ~SingletonSlot() = default;
    };
    template <class T>
    struct TypedSingletonSlot final : SingletonSlot {
        Ref<T> ref;
    };
    std::vector<std::unique_ptr<SingletonSlot>> singletons_;  // by type slot

    // A number per type, counted from 0 for each kind of slot (systems,
    // singletons), so each kind's table stays as short as its types. Atomic,
    // because worlds on several threads (the level checker) may each meet a
    // type first at the same time.
    template <class Kind>
    static std::size_t nextSlot() {
        static std::atomic<std::size_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    template <class Kind, class T>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot<Kind>();
        return slot;
    }

    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Ref<Component>> pendingRemoval_;
    // Removed components, freed with the graveyard.
    std::vector<std::unique_ptr<Component>> removedComponents_;
    struct Delayed {
        double at;
        Ref<Object> object;
    };
    std::vector<Delayed> delayedDestroy_;
    std::vector<std::function<void()>> endOfFrame_;

    double time_ = 0, dt_ = 0, fixedStep_ = 0.02, accumulator_ = 0;
    double timeBase_ = 0, timeDt_ = -1;
    int64_t timeCount_ = 0;
    int64_t frame_ = 0, physicsSteps_ = 0;
    bool inFrame_ = false;
    WorldMode mode_ = WorldMode::Play;
    bool warnedDroppedTime_ = false;  // a frame too long for its physics steps was logged

    Input input_;
    InputSource* inputSource_ = nullptr;
    Random random_;
    Application app_;
    CallRecorder calls_;
    Events events_;
};

}  // namespace throng
