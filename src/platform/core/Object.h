#pragma once
// Object: a node of the scene graph. It has a name, its own active flag, an
// ordered list of children, a transform and its components. The world owns
// every object; hold objects through Ref<Object>.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SmallPool.h"
#include "platform/scene/TypeInfo.h"

namespace throng {

class World;
struct Scene;

enum class Space { Self, World };

class Object {
public:
    ~Object();
    // Objects and components come from the engine's small pool, so those made
    // together lie together in memory.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return *world_; }
    // The scene the object was loaded or created in.
    Scene* scene() const { return scene_; }
    // The name of the scene it was loaded or made in (it stays when the
    // object survives a scene load).
    const std::string& originScene() const { return originScene_; }
    const LifeToken& lifeToken() const { return life_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // ---- activity ----
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    // A template is kept inactive in its scene and only cloned; its clones
    // come out active.
    bool isTemplate() const { return isTemplate_; }
    // Makes the object a template (inactive from now on) or an ordinary one.
    void setTemplate(bool on) {
        if (isTemplate_ == on) return;
        isTemplate_ = on;
        refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    }
    // Destroyed: the destruction has taken effect (every Ref reads absent).
    bool isDestroyed() const { return !life_->alive; }
    // A destruction is requested and takes effect at the end of the frame.
    bool isDestroyPending() const { return destroyPending_; }

    // ---- hierarchy ----
    Object* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    // Index among the parent's children (or among the scene's roots).
    int siblingIndex() const;
    // The object's number in its world, counting from 1 in the order objects
    // were made: the same from run to run, so what is drawn from it (a
    // runner's step, a gem's turn) is too.
    uint64_t serial() const { return serial_; }
    bool isDescendantOf(const Object& other) const;
    // Attaches under `newParent` (null: detach to a scene root), as its last
    // child, at once. With keepWorld the world transform stays and the local
    // one is recomputed; without it the local transform stays.
    void setParent(Object* newParent, bool keepWorld = true);

    // ---- transform ----
    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return vec::toEuler(localRot_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(vec::fromEuler(degrees)); }
    void setLocalScale(const Vec3& s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return vec::toEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(vec::fromEuler(degrees)); }

    Vec3 forward() const { return vec::forward(rotation()); }
    Vec3 right() const { return vec::right(rotation()); }
    Vec3 up() const { return vec::up(rotation()); }
    // Moves by `delta`, given along the object's own axes (Space::Self) or
    // the world's.
    void translate(const Vec3& delta, Space relativeTo = Space::Self);
    // Turns +z toward a world point.
    void lookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    const Mat4& localToWorld() const;
    // Changes each time the world matrix is computed anew (after a change of
    // this object's transform or an ancestor's), so a cache of something
    // drawn from it can tell that it still holds.
    uint64_t worldVersion() const {
        if (worldDirty_) updateWorld();
        return worldVersion_;
    }
    // When this object's local transform last changed (any part of it, or
    // its parent), and its local scale (or its parent): stamps from one
    // counter per world that only grows. A setter given the value the
    // object has, bit for bit, changes nothing. Something composed from a
    // chain of local transforms holds while the largest stamp on the chain
    // is the one it was composed at: any change since gives a larger one.
    uint64_t localStamp() const { return localStamp_; }
    uint64_t scaleStamp() const { return scaleStamp_; }

    // ---- components ----
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T& ref = *c;
        attachComponent(std::move(c), typeInfoOf<T>());
        return ref;
    }
    // Adds a component made by its type's factory (scene loading, cloning).
    Component& addComponentOfType(const TypeInfo& type);
    // Takes `c` off this object, as destroying an object does: during a
    // frame the removal takes effect at the frame's end (until then the
    // component keeps its callbacks and its place), outside one at once.
    // Then it is disabled, gets onDestroy if it was created, every Ref to it
    // reads absent and it leaves components().
    void removeComponent(Component& c);

    // For a final component class the lookup compares type records, not
    // dynamic_cast: runners ask what they touch every frame.
    template <class T>
    T* getComponent() const {
        if constexpr (std::is_final_v<T>) {
            const TypeInfo* want = &typeInfoOf<T>();
            for (const auto& c : components_)
                if (c->type_ == want) return static_cast<T*>(c.get());
        } else {
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // On this object or its descendants, depth-first in child order. Inactive
    // objects are skipped unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !constructing_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Object* c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // On this object or its nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component joins or leaves components(), so what is
    // found by scanning them can be kept until then.
    uint64_t componentsVersion() const { return componentsVersion_; }

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    friend class SceneLoader;
    Object(World& w, std::string name, Scene* scene);

    void attachComponent(std::unique_ptr<Component> c, const TypeInfo& type);
    void markTransformDirty();
    void stampLocal(bool scale);
    void updateWorld() const;
    void refreshActive(bool parentActive);

    World* world_;
    Scene* scene_;
    std::string originScene_;
    std::string name_;
    LifeToken life_ = std::make_shared<Life>();
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPos_{0.0f};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    mutable Mat4 worldMatrix_{1.0f};
    mutable Quat worldRot_{1, 0, 0, 0};
    mutable uint64_t worldVersion_ = 0;
    uint64_t localStamp_ = 0, scaleStamp_ = 0;
    uint64_t componentsVersion_ = 0;
    uint64_t serial_ = 0;
    uint32_t poolIndex_ = 0;

    // The flags share the last word, the four read least as bits, so that an
    // object fills five cache lines (320 bytes) and no more: the frame loop
    // walks thousands of them.
    mutable bool worldDirty_ = true;
    mutable bool rotationDirty_ = true;  // worldRot_ is stale while the matrix is not
    bool activeInHierarchy_ = false;
    bool activeSelf_ : 1 = true;
    bool isTemplate_ : 1 = false;
    bool constructing_ : 1 = false;  // built by a load or clone, callbacks not yet run
    bool destroyPending_ : 1 = false;
};

}  // namespace throng
