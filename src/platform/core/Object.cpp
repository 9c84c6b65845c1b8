#include "platform/core/Object.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/core/Assert.h"
#include "platform/core/ComponentChanges.h"
#include "platform/core/World.h"

namespace throng {

// The frame loop walks thousands of objects; the flags at the end of the
// class keep one within five cache lines on 64-bit builds.
static_assert(sizeof(void*) != 8 || sizeof(Object) <= 320, "an Object outgrew five cache lines");

namespace {
std::atomic<uint64_t> componentListChangeCount{0};
}  // namespace

uint64_t componentListChanges() { return componentListChangeCount.load(std::memory_order_relaxed); }
void noteComponentListChange() { componentListChangeCount.fetch_add(1, std::memory_order_relaxed); }

Object::Object(World& w, std::string name, Scene* scene) : world_(&w), scene_(scene), name_(std::move(name)) {
    stampLocal(true);
}

Object::~Object() = default;

void Object::setActive(bool on) {
    if (activeSelf_ == on || isDestroyed()) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && !isTemplate_ && !constructing_ && !isDestroyed();
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        for (std::size_t i = 0; i < components_.size(); ++i) world_->componentBecameActive(*components_[i]);
    } else {
        // Deactivating an object ends its routines, even those of disabled components.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            world_->routines_.cancelOwnedBy(*components_[i]);
            world_->componentBecameInactive(*components_[i]);
        }
    }
    // A callback may have changed the flag again; children follow what holds now.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

int Object::siblingIndex() const {
    const auto& sibs = parent_ ? parent_->children_ : (scene_ ? scene_->roots : children_);
    auto it = std::find(sibs.begin(), sibs.end(), this);
    return it == sibs.end() ? -1 : static_cast<int>(it - sibs.begin());
}

bool Object::isDescendantOf(const Object& other) const {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void Object::setParent(Object* newParent, bool keepWorld) {
    THRONG_ASSERT(newParent != this && (!newParent || !newParent->isDescendantOf(*this)),
                  "setParent: an object cannot become its own descendant");
    if (isDestroyed() || (newParent && newParent->isDestroyed())) return;
    if (newParent == parent_) return;
    const Vec3 wPos = position();
    const Quat wRot = rotation();
    const Vec3 wScale = lossyScale();

    auto& oldSibs = world_->siblingsOf(*this);
    oldSibs.erase(std::remove(oldSibs.begin(), oldSibs.end(), this), oldSibs.end());
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        // A child is in its parent's scene: the scene it came from may be
        // unloaded, and its record freed, while the child lives on.
        if (newParent->scene_ != scene_) {
            std::vector<Object*> tree;
            world_->collectSubtree(*this, tree);
            for (Object* o : tree) o->scene_ = newParent->scene_;
        }
    } else if (scene_) {
        scene_->roots.push_back(this);
    }
    if (keepWorld) {
        if (parent_) {
            Vec3 ps = parent_->lossyScale();
            localScale_ =
                Vec3(ps.x != 0 ? wScale.x / ps.x : 0, ps.y != 0 ? wScale.y / ps.y : 0, ps.z != 0 ? wScale.z / ps.z : 0);
            localRot_ = glm::normalize(glm::inverse(parent_->rotation()) * wRot);
            localPos_ = Vec3(glm::inverse(parent_->localToWorld()) * Vec4(wPos, 1.0f));
        } else {
            localScale_ = wScale;
            localRot_ = wRot;
            localPos_ = wPos;
        }
    }
    stampLocal(true);
    markTransformDirty();
    world_->parentChanged(*this);
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::markTransformDirty() {
    if (worldDirty_) return;  // a dirty object's descendants are dirty already
    worldDirty_ = true;
    for (Object* c : children_) c->markTransformDirty();
}

void Object::updateWorld() const {
    if (!worldDirty_) return;
    // Affine only: rotation-scale columns and a translation, composed with
    // the parent's without the full 4x4 products (runners move every frame).
    glm::mat3 rs = glm::mat3_cast(localRot_);
    rs[0] *= localScale_.x;
    rs[1] *= localScale_.y;
    rs[2] *= localScale_.z;
    if (parent_) {
        const Mat4& p = parent_->localToWorld();
        const glm::mat3 prs(p);
        const glm::mat3 w = prs * rs;
        const Vec3 t = prs * localPos_ + Vec3(p[3]);
        worldMatrix_ = Mat4(Vec4(w[0], 0.0f), Vec4(w[1], 0.0f), Vec4(w[2], 0.0f), Vec4(t, 1.0f));
    } else {
        worldMatrix_ = Mat4(Vec4(rs[0], 0.0f), Vec4(rs[1], 0.0f), Vec4(rs[2], 0.0f), Vec4(localPos_, 1.0f));
    }
    // The world rotation waits until asked: most objects' matrices are read
    // every frame, their rotations seldom.
    rotationDirty_ = true;
    worldDirty_ = false;
    ++worldVersion_;
}

const Mat4& Object::localToWorld() const {
    updateWorld();
    return worldMatrix_;
}

void Object::stampLocal(bool scale) {
    localStamp_ = ++world_->transformStamps_;
    if (scale) scaleStamp_ = localStamp_;
}

// A setter given what the object has, bit for bit, changes nothing: no
// stamp, and no subtree marked to compose the same matrices again (a ring
// layout sets every runner's place each frame, most of them where they are).
void Object::setLocalPosition(const Vec3& p) {
    if (vec::sameBits(p, localPos_)) return;
    stampLocal(false);
    localPos_ = p;
    markTransformDirty();
}
void Object::setLocalRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    if (vec::sameBits(n, localRot_)) return;
    stampLocal(false);
    localRot_ = n;
    markTransformDirty();
}
void Object::setLocalScale(const Vec3& s) {
    if (vec::sameBits(s, localScale_)) return;
    stampLocal(true);
    localScale_ = s;
    markTransformDirty();
}

Vec3 Object::position() const { return Vec3(localToWorld()[3]); }
Quat Object::rotation() const {
    updateWorld();
    if (rotationDirty_) {
        worldRot_ = parent_ ? glm::normalize(parent_->rotation() * localRot_) : localRot_;
        rotationDirty_ = false;
    }
    return worldRot_;
}
Vec3 Object::lossyScale() const {
    Vec3 s = localScale_;
    for (const Object* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Object::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * Vec4(p, 1.0f)) : p);
}
void Object::setRotation(const Quat& q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

void Object::translate(const Vec3& delta, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? rotation() * delta : delta));
}

void Object::lookAt(const Vec3& worldPoint, const Vec3& upDir) {
    setRotation(vec::lookRotation(worldPoint - position(), upDir));
}

Vec3 Object::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Object::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

Component& Object::addComponentOfType(const TypeInfo& type) {
    THRONG_ASSERT(type.create, "addComponentOfType: this type has no factory");
    auto c = type.create();
    Component& ref = *c;
    attachComponent(std::move(c), type);
    return ref;
}

void Object::removeComponent(Component& c) {
    THRONG_ASSERT(c.object_ == this, "removeComponent: the component is on another object");
    world_->removeComponent(c);
}

void Object::attachComponent(std::unique_ptr<Component> c, const TypeInfo& type) {
    THRONG_ASSERT(!isDestroyed(), "addComponent on a destroyed object");
    c->object_ = this;
    c->type_ = &type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    ++componentsVersion_;
    noteComponentListChange();
    if (activeInHierarchy_) world_->componentBecameActive(ref);
    // Added by hand while editing (not built from a file or a copy): the
    // type says what comes with it.
    if (world_->editing() && !constructing_ && !ref.isDestroyed() && world_->runs(ref)) World::resetHookOf(ref);
}

}  // namespace throng
