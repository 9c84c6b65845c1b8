#include "platform/core/World.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/ComponentChanges.h"
#include "platform/core/Log.h"

namespace throng {

// ---------------------------------------------------------------- CallbackList

void CallbackList::add(Component* c) {
    if (c->slots_[slot_] >= 0) return;
    c->slots_[slot_] = static_cast<int32_t>(items_.size());
    items_.push_back(c);
}

void CallbackList::remove(Component* c) {
    int32_t i = c->slots_[slot_];
    if (i < 0) return;
    items_[static_cast<std::size_t>(i)] = nullptr;
    c->slots_[slot_] = -1;
    ++holes_;
}

bool CallbackList::isStarted(const Component* c) { return c->started_; }

void CallbackList::compact() {
    if (holes_ == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < items_.size(); ++r) {
        if (Component* c = items_[r]) {
            c->slots_[slot_] = static_cast<int32_t>(w);
            items_[w++] = c;
        }
    }
    items_.resize(w);
    holes_ = 0;
}

// ---------------------------------------------------------------- World

World::World() = default;

World::~World() {
    routines_.cancelAll();
    // No callbacks at teardown: just invalidate every reference.
    for (auto& o : pool_) {
        o->life_->alive = false;
        for (auto& c : o->components_) c->life_->alive = false;
    }
}

void World::record(std::string facility, std::string call, const Object* target, nlohmann::ordered_json args) {
    // Unkept, the call is only counted: building its path would be the
    // dearest part of it.
    if (!calls_.keeping()) return calls_.countUnkept();
    if (args.is_null()) args = nlohmann::ordered_json::array();
    calls_.record(CallRecord{time_, frame_, std::move(facility), std::move(call), target ? pathOf(*target) : "",
                             std::move(args)});
}

// The frame loop. This is the one place that fixes the order of a frame.
void World::runFrame(double dt) {
    THRONG_ASSERT(!inFrame_, "runFrame: frames do not nest");
    inFrame_ = true;
    ++frame_;
    dt_ = dt;
    // Game time as base + n * dt while dt holds, so long runs do not drift.
    if (dt != timeDt_) {
        timeBase_ = time_;
        timeDt_ = dt;
        timeCount_ = 0;
    }
    ++timeCount_;
    time_ = timeBase_ + static_cast<double>(timeCount_) * dt;

    // 1. input
    InputEvents events;
    if (inputSource_) inputSource_->poll(time_, events);
    input_.beginFrame(events);

    // 2. before the first frame
    for (std::size_t i = 0, n = startList_.size(); i < n; ++i) {
        Component* c = startList_.at(i);
        if (!c) continue;
        startList_.remove(c);
        if (c->started_ || !c->isLive()) continue;
        c->started_ = true;
        c->onStart();
        if (!editing() && !c->isDestroyed() && c->isLive()) c->onPlayStart();
    }

    // 3. fixed physics steps. The tolerance keeps 1/60 s frames against 0.02 s
    // steps at exactly five steps every six frames.
    // A frame's steps cover at most the longest frame step the game takes
    // (with what was left over from the frame before), so every frame up to
    // that length gets all its steps. A longer frame's remaining time is
    // dropped, as engines cap their substeps: physics falls behind the clock
    // for that frame instead of the frame never ending.
    // An edited scene does not move by itself: no physics at all.
    if (!editing()) accumulator_ += dt;
    const double tolerance = fixedStep_ * 1e-6;
    const double mostSteps = std::ceil(kLongestFrameDt / fixedStep_) + 1;
    double steps = 0;
    while (fixedStep_ > 0 && accumulator_ + tolerance >= fixedStep_) {
        if (steps >= mostSteps) {
            if (!warnedDroppedTime_)
                log().warn(
                    "a frame of {} s is longer than the {} s that physics steps through in one frame; it "
                    "drops the {} s left, and runs behind the game clock (said once per run)",
                    dt, kLongestFrameDt, accumulator_);
            warnedDroppedTime_ = true;
            accumulator_ = 0;
            break;
        }
        ++steps;
        accumulator_ -= fixedStep_;
        if (accumulator_ < 0) accumulator_ = 0;
        ++physicsSteps_;
        physicsList_.walk([](Component* c) { c->onPhysicsStep(); });
        // By index: a callback may make a system for the first time.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(static_cast<float>(fixedStep_));
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->dispatchContacts();
    }

    // 4. each frame
    frameList_.walk([](Component* c) { c->onFrame(); });

    // 5. waiting routines
    routines_.resumeDue(time_, frame_);

    // 6. tweens
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->advanceTweens(static_cast<float>(dt));

    // 7. after each frame
    afterList_.walk([](Component* c) { c->onAfterFrame(); });

    // 8. draw
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->draw();

    // 9. end of frame
    endFrame();
    inFrame_ = false;
}

void World::endFrame() {
    // The ones not yet due close up in place, in their order: a frame with
    // timed destructions waiting (effects that go after a while) makes no
    // new list. Destroying without a delay only marks the object, so the
    // list does not change under the loop.
    if (!delayedDestroy_.empty()) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < delayedDestroy_.size(); ++i) {
            Delayed& d = delayedDestroy_[i];
            if (time_ + RoutineScheduler::kTimeTolerance >= d.at) {
                if (Object* o = d.object.get()) destroy(*o);
            } else {
                if (kept != i) delayedDestroy_[kept] = std::move(d);
                ++kept;
            }
        }
        delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<std::ptrdiff_t>(kept), delayedDestroy_.end());
    }
    // onDestroy callbacks may ask for more destructions; those happen now too.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(pendingDestroy_);
        for (auto& r : batch)
            if (Object* o = r.get()) destroyNow(*o);
    }
    // Components taken off objects that live on; onDestroy may ask for more.
    while (!pendingRemoval_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingRemoval_);
        for (auto& r : batch)
            if (Component* c = r.get()) removeNow(*c);
    }
    while (!endOfFrame_.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(endOfFrame_);
        for (auto& fn : batch) fn();
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
    startList_.compact();
    physicsList_.compact();
    frameList_.compact();
    afterList_.compact();
    freeTheDead();
}

void World::freeTheDead() {
    graveyard_.clear();
    removedComponents_.clear();
    retiredScenes_.clear();
}

void World::atEndOfFrame(std::function<void()> fn) {
    if (inFrame_)
        endOfFrame_.push_back(std::move(fn));
    else
        fn();
}

// ---------------------------------------------------------------- components

void World::setMode(WorldMode m) {
    THRONG_ASSERT(pool_.empty(), "setMode: the mode is chosen before any object is built");
    mode_ = m;
    // What the game's code asks to tell play from editing.
    app_.isPlaying = m == WorldMode::Play;
}

bool World::runs(const Component& c) const { return !editing() || c.type_->runInEditor; }

void World::componentBecameActive(Component& c) {
    if (c.isDestroyed() || !runs(c)) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
        if (c.isDestroyed() || !c.object_->activeInHierarchy()) return;
    }
    if (!c.enabled_ || c.live_) return;
    c.live_ = true;
    const uint32_t f = c.type_->callbacks;
    if (!c.started_ && f) startList_.add(&c);
    if (f & kCbPhysicsStep) physicsList_.add(&c);
    if (f & kCbFrame) frameList_.add(&c);
    if (f & kCbAfterFrame) afterList_.add(&c);
    c.onEnable();
}

void World::componentBecameInactive(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    removeFromLists(c);
    c.onDisable();
}

void World::removeFromLists(Component& c) {
    startList_.remove(&c);
    physicsList_.remove(&c);
    frameList_.remove(&c);
    afterList_.remove(&c);
}

// ---------------------------------------------------------------- scenes and objects

Scene& World::addScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name = std::move(name);
    s->serial = ++scenesMade_;
    allScenes_.push_back(std::move(s));
    return *allScenes_.back();
}

Scene& World::createScene(std::string name, std::string file, int buildIndex) {
    Scene& s = addScene(std::move(name));
    s.file = std::move(file);
    s.buildIndex = buildIndex;
    loadedScenes_.push_back(&s);
    activeScene_ = &s;
    return s;
}

Scene& World::createHiddenScene(std::string name) {
    Scene& s = addScene(std::move(name));
    s.loaded = false;
    return s;
}

void World::listScene(Scene& s) {
    s.loaded = true;
    loadedScenes_.push_back(&s);
    activeScene_ = &s;
}

void World::unloadAll() {
    std::vector<Scene*> keep;
    for (Scene* s : loadedScenes_) {
        if (s == survivors_) {
            keep.push_back(s);
            continue;
        }
        while (!s->roots.empty()) destroyNow(*s->roots.back());
        s->loaded = false;
        // An unloaded scene is never loaded again (a load makes a new one),
        // so its record would only pile up, one per load.
        auto it = std::find_if(allScenes_.begin(), allScenes_.end(), [s](const auto& p) { return p.get() == s; });
        retiredScenes_.push_back(std::move(*it));
        allScenes_.erase(it);
    }
    loadedScenes_ = keep;
    activeScene_ = nullptr;
}

void World::markSurvivesLoads(Object& o) {
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->isDestroyed() || (survivors_ && root->scene_ == survivors_)) return;
    if (!survivors_) {
        survivors_ = &addScene("DontDestroyOnLoad");
        loadedScenes_.insert(loadedScenes_.begin(), survivors_);
    }
    auto& sibs = siblingsOf(*root);
    sibs.erase(std::remove(sibs.begin(), sibs.end(), root), sibs.end());
    survivors_->roots.push_back(root);
    std::vector<Object*> tree;
    collectSubtree(*root, tree);
    for (Object* t : tree) t->scene_ = survivors_;
}

std::vector<Object*>& World::siblingsOf(const Object& o) {
    if (o.parent_) return o.parent_->children_;
    THRONG_ASSERT(o.scene_, "a root object belongs to a scene");
    return o.scene_->roots;
}

Object& World::constructObject(std::string name, Scene* scene, Object* parent) {
    if (!scene) scene = parent ? parent->scene_ : activeScene_;
    if (!scene) scene = &createScene("Untitled");
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name), scene));
    Object* raw = o.get();
    raw->originScene_ = scene->name;
    raw->poolIndex_ = static_cast<uint32_t>(pool_.size());
    raw->serial_ = ++objectsMade_;
    raw->constructing_ = true;
    pool_.push_back(std::move(o));
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(raw);
    else
        scene->roots.push_back(raw);
    return *raw;
}

void World::finishConstruction(Object& root) {
    std::vector<Object*> tree;
    collectSubtree(root, tree);
    for (Object* o : tree) o->constructing_ = false;
    root.refreshActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

void World::discardConstruction(Object& root) {
    std::vector<Object*> tree;
    collectSubtree(root, tree);
    auto& sibs = siblingsOf(root);
    sibs.erase(std::remove(sibs.begin(), sibs.end(), &root), sibs.end());
    root.parent_ = nullptr;
    for (Object* o : tree) {
        o->life_->alive = false;
        for (auto& c : o->components_) c->life_->alive = false;
    }
    moveToGraveyard(tree);
    if (!inFrame_) freeTheDead();
}

Object& World::createObject(std::string name, Object* parent) {
    Object& o = constructObject(std::move(name), nullptr, parent);
    finishConstruction(o);
    return o;
}

// Out of the pool; the memory goes at the end of the frame, so nothing taken
// during the frame dangles.
void World::moveToGraveyard(const std::vector<Object*>& tree) {
    for (Object* o : tree) {
        std::size_t i = o->poolIndex_;
        graveyard_.push_back(std::move(pool_[i]));
        if (i != pool_.size() - 1) {
            pool_[i] = std::move(pool_.back());
            pool_[i]->poolIndex_ = static_cast<uint32_t>(i);
        }
        pool_.pop_back();
    }
}

void World::collectSubtree(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (Object* c : o.children_) collectSubtree(*c, out);
}

void World::destroy(Object& o, double delay) {
    if (o.isDestroyed()) return;
    if (delay > 0) {
        delayedDestroy_.push_back(Delayed{time_ + delay, Ref<Object>(o)});
        return;
    }
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    pendingDestroy_.emplace_back(o);
}

void World::removeComponent(Component& c) {
    THRONG_ASSERT(&c.object().world() == this, "removeComponent: the component belongs to another world");
    if (c.isDestroyed() || c.removePending_) return;
    c.removePending_ = true;
    if (inFrame_) {
        pendingRemoval_.emplace_back(c);
        return;
    }
    removeNow(c);
    freeTheDead();
}

void World::removeNow(Component& c) {
    routines_.cancelOwnedBy(c);
    componentBecameInactive(c);
    if (c.created_ && !c.isDestroyed()) c.onDestroy();
    if (c.isDestroyed()) return;  // its object went in the callback
    routines_.cancelOwnedBy(c);
    removeFromLists(c);
    c.live_ = false;
    c.life_->alive = false;
    auto& list = c.object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            removedComponents_.push_back(std::move(*it));
            list.erase(it);
            ++c.object_->componentsVersion_;
            noteComponentListChange();
            break;
        }
}

void World::destroyImmediate(Object& o) {
    if (!o.isDestroyed()) destroyNow(o);
    if (!inFrame_) freeTheDead();
}

void World::destroyNow(Object& root) {
    // Callbacks first, on the tree as it stands: disable, then destroy.
    std::vector<Object*> tree;
    collectSubtree(root, tree);
    for (Object* o : tree) {
        if (o->isDestroyed()) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.cancelOwnedBy(c);
            componentBecameInactive(c);
        }
        o->activeInHierarchy_ = false;
    }
    for (Object* o : tree) {
        if (o->isDestroyed()) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) c.onDestroy();
        }
    }
    if (root.isDestroyed()) return;
    // The tree may have changed in the callbacks: take it again.
    tree.clear();
    collectSubtree(root, tree);
    auto& sibs = siblingsOf(root);
    sibs.erase(std::remove(sibs.begin(), sibs.end(), &root), sibs.end());
    for (Object* o : tree) {
        o->life_->alive = false;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            routines_.cancelOwnedBy(*c);
            removeFromLists(*c);
            c->live_ = false;
            c->life_->alive = false;
        }
    }
    moveToGraveyard(tree);
}

// ---------------------------------------------------------------- paths

std::string World::pathOf(const Object& o) const {
    std::vector<std::string> parts;
    for (const Object* p = &o; p; p = p->parent_) {
        const std::vector<Object*>* sibs =
            p->parent_ ? &p->parent_->children_ : (p->scene_ ? &p->scene_->roots : nullptr);
        int k = 0;
        if (sibs) {
            for (const Object* s : *sibs) {
                if (s == p) break;
                if (s->name_ == p->name_) ++k;
            }
        }
        parts.push_back(k ? p->name_ + "[" + std::to_string(k) + "]" : p->name_);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

std::pair<std::string_view, std::size_t> World::splitPathPart(std::string_view part) {
    if (!part.empty() && part.back() == ']') {
        auto open = part.rfind('[');
        if (open != std::string_view::npos) {
            std::size_t k = 0;
            auto digits = part.substr(open + 1, part.size() - open - 2);
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
            if (ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty())
                return {part.substr(0, open), k};
        }
    }
    return {part, 0};
}

namespace {

Object* pick(const std::vector<Object*>& list, std::string_view seg) {
    auto [name, k] = World::splitPathPart(seg);
    std::size_t seen = 0;
    for (Object* o : list) {
        if (o->name() == name) {
            if (seen == k) return o;
            ++seen;
        }
    }
    // A name that itself ends in "[n]" is matched whole.
    if (name != seg)
        for (Object* o : list)
            if (o->name() == seg) return o;
    return nullptr;
}
}  // namespace

Object* World::findInScene(const Scene& s, std::string_view path) const {
    const std::vector<Object*>* list = &s.roots;
    Object* cur = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        cur = pick(*list, seg);
        if (!cur) return nullptr;
        list = &cur->children();
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return cur;
}

Object* World::find(std::string_view path) const {
    for (Scene* s : loadedScenes_)
        if (Object* o = findInScene(*s, path)) return o;
    return nullptr;
}

}  // namespace throng
