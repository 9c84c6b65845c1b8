#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ui/Widgets.h"

namespace throng {

UiSystem& UiSystem::of(World& w) { return w.ensureSystem<UiSystem>(); }

// The input dies before the world's systems, so the hit test is never
// removed: it cannot be called once this is gone.
UiSystem::UiSystem(World& w) : world_(w) {
    world_.input().setHitTest([this](Vec2 p) { return isOverUi(p); });
}

void UiSystem::addCanvas(Canvas& c) {
    for (const auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.emplace_back(c);
}

void UiSystem::removeCanvas(Canvas& c) {
    std::erase_if(canvases_, [&c](const Ref<Canvas>& r) { return r.get() == &c || !r; });
}

namespace {

int sceneIndex(const World& w, const Object& o) {
    const auto& scenes = w.scenes();
    return static_cast<int>(std::find(scenes.begin(), scenes.end(), o.scene()) - scenes.begin());
}

// Scene order, then sibling indices from the root down: a parent sorts
// before its children, and earlier siblings before later ones.
std::vector<int> hierarchyKey(const World& w, const Object& o) {
    std::vector<int> key;
    for (const Object* p = &o; p; p = p->parent()) key.push_back(p->siblingIndex());
    key.push_back(sceneIndex(w, o));
    std::reverse(key.begin(), key.end());
    return key;
}

bool isTarget(const Component& c) {
    if (!c.isLive()) return false;
    if (const auto* image = dynamic_cast<const UiImage*>(&c)) return image->raycastTarget;
    return dynamic_cast<const UiButton*>(&c) != nullptr;
}

}  // namespace

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() const {
    std::vector<Canvas*> out;
    std::vector<DrawEntry> entries;
    drawOrderInto(out, entries);
    return out;
}

void UiSystem::drawOrderInto(std::vector<Canvas*>& out, std::vector<DrawEntry>& live) const {
    out.clear();
    out.reserve(canvases_.size());
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isLive()) out.push_back(c);
    // The hierarchy decides only between canvases of one sortingOrder, and
    // its keys take a walk up each canvas's parents: made only for a tie.
    bool tied = false;
    for (std::size_t i = 0; i < out.size() && !tied; ++i)
        for (std::size_t j = i + 1; j < out.size() && !tied; ++j) tied = out[i]->sortingOrder == out[j]->sortingOrder;
    if (!tied) {
        std::sort(out.begin(), out.end(),
                  [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        return;
    }
    // The scene's place decides between canvases of different scenes; the
    // full key is made only for two of one scene.
    live.clear();
    live.reserve(out.size());
    for (Canvas* c : out) live.push_back({c, sceneIndex(world_, c->object()), {}});
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = 0; j < live.size(); ++j)
            if (i != j && live[i].canvas->sortingOrder == live[j].canvas->sortingOrder &&
                live[i].scene == live[j].scene) {
                live[i].key = hierarchyKey(world_, live[i].canvas->object());
                break;
            }
    std::sort(live.begin(), live.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        if (a.scene != b.scene) return a.scene < b.scene;
        return a.key < b.key;
    });
    for (std::size_t i = 0; i < live.size(); ++i) out[i] = live[i].canvas;
}

bool UiSystem::layOutBelow(Object& o, const ScreenRect& rect, float scale) {
    bool changed = false;
    for (Object* child : o.children()) {
        // A canvas under this one lays out its own widgets.
        if (child->getComponent<Canvas>()) continue;
        if (UiRect* r = child->getComponent<UiRect>())
            changed |= layOutOne(*r, rect, scale);
        else
            changed |= layOutBelow(*child, rect, scale);
    }
    return changed;
}

bool UiSystem::layOutOne(UiRect& r, const ScreenRect& parent, float scale) {
    Object& o = r.object();
    bool changed = !r.laidOut_;
    // Widgets are flat and unturned, so a local move is a move in pixels.
    if (r.laidOut_ && o.localPosition() != r.laidOutAt_ && scale > 0) {
        const Vec3 moved = o.localPosition() - r.laidOutAt_;
        const Vec2 was = r.anchoredPosition;
        r.anchoredPosition += Vec2(moved.x, moved.y) / scale;
        changed |= !vec::sameBits(was, r.anchoredPosition);
    }
    const ScreenRect rect = r.place(parent, scale);
    const Vec2 at = rect.min + r.pivot * rect.size;
    const Vec3 want(at.x, at.y, o.position().z);
    if (!r.laidOut_ || o.position() != want) {
        const Vec3 was = o.localPosition();
        o.setPosition(want);
        changed |= !vec::sameBits(was, o.localPosition());
    }
    changed |= !vec::sameBits(r.laidOutAt_, o.localPosition());
    r.laidOutAt_ = o.localPosition();
    r.laidOut_ = true;
    changed |= layOutBelow(o, rect, scale);
    return changed;
}

void UiSystem::layOut() {
    // Every frame: the lists are kept, so a frame makes none.
    drawOrderInto(order_, drawEntries_);
    const std::vector<Canvas*>& order = order_;
    if (recorded_ && stillHolds(order)) return;
    bool changed = false;
    for (Canvas* c : order) changed |= layOutBelow(c->object(), c->screenRect(), c->scaleFactor());
    // Only a pass that changed nothing is known to be where the layout
    // rests: one that moved something may move more the next time (a nested
    // canvas laid out before the widget above it moved).
    recorded_ = !changed;
    if (recorded_) record(order);
}

namespace {

static_assert(sizeof(Vec2) == sizeof(uint64_t));
uint64_t bitsOf(const Vec2& v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
uint32_t bitsOf(float v) {
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

uint64_t largestStampAbove(const Object& o) {
    uint64_t largest = 0;
    for (const Object* p = &o; p; p = p->parent()) largest = std::max(largest, p->localStamp());
    return largest;
}

}  // namespace

void UiSystem::record(const std::vector<Canvas*>& order) {
    seenCanvases_.clear();
    seen_.clear();
    for (const Canvas* c : order) {
        seenCanvases_.push_back(
            {c, c->object().serial(), largestStampAbove(c->object()), c->screenRect(), c->scaleFactor()});
        recordBelow(c->object());
    }
}

void UiSystem::recordBelow(const Object& o) {
    for (const Object* child : o.children()) {
        Seen s{child,
               child->serial(),
               child->componentsVersion(),
               child->localStamp(),
               nullptr,
               static_cast<uint32_t>(child->childCount()),
               Seen::Plain,
               {}};
        if (child->getComponent<Canvas>()) {
            s.kind = Seen::OwnCanvas;
        } else if (const UiRect* r = child->getComponent<UiRect>()) {
            s.kind = Seen::Widget;
            s.rect = r;
            s.bits = {bitsOf(r->anchorMin),        bitsOf(r->anchorMax), bitsOf(r->pivot),
                      bitsOf(r->anchoredPosition), bitsOf(r->sizeDelta), bitsOf(Vec2(r->laidOutAt_)),
                      bitsOf(r->laidOutAt_.z)};
        }
        seen_.push_back(s);
        if (s.kind != Seen::OwnCanvas) recordBelow(*child);
    }
}

bool UiSystem::stillHolds(const std::vector<Canvas*>& order) const {
    if (order.size() != seenCanvases_.size()) return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Canvas* c = order[i];
        const SeenCanvas& s = seenCanvases_[i];
        // A canvas made where a destroyed one was has another serial.
        if (c != s.canvas || c->object().serial() != s.serial) return false;
        if (largestStampAbove(c->object()) != s.stampAbove) return false;
        const ScreenRect screen = c->screenRect();
        if (!vec::sameBits(screen.min, s.screen.min) || !vec::sameBits(screen.size, s.screen.size) ||
            !vec::sameBits(c->scaleFactor(), s.scale))
            return false;
        if (!holdsBelow(c->object(), at)) return false;
    }
    return at == seen_.size();
}

bool UiSystem::holdsBelow(const Object& o, std::size_t& at) const {
    for (const Object* child : o.children()) {
        if (at >= seen_.size()) return false;
        const Seen& s = seen_[at++];
        // The serial tells a new object from one freed at the same address;
        // the same components version means the same components, so the
        // kind and the rect recorded are still this object's.
        if (child != s.object || child->serial() != s.serial || child->componentsVersion() != s.componentsVersion ||
            child->childCount() != s.childCount)
            return false;
        if (s.kind == Seen::OwnCanvas) continue;
        // A move of this object; one above it has failed the check already.
        if (child->localStamp() != s.localStamp) return false;
        if (s.kind == Seen::Widget) {
            // Bit for bit, as vec::sameBits, all words at once.
            const UiRect& r = *s.rect;
            const RectBits& b = s.bits;
            const uint64_t wide = (bitsOf(r.anchorMin) ^ b.anchorMin) | (bitsOf(r.anchorMax) ^ b.anchorMax) |
                                  (bitsOf(r.pivot) ^ b.pivot) | (bitsOf(r.anchoredPosition) ^ b.anchoredPosition) |
                                  (bitsOf(r.sizeDelta) ^ b.sizeDelta) | (bitsOf(Vec2(r.laidOutAt_)) ^ b.laidOutAtXY);
            if (!r.laidOut_ || (wide | (bitsOf(r.laidOutAt_.z) ^ b.laidOutAtZ)) != 0) return false;
        }
        if (s.childCount != 0 && !holdsBelow(*child, at)) return false;
    }
    return true;
}

Component* UiSystem::raycast(Vec2 p) const {
    const std::vector<Canvas*> order = canvasesInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Canvas* canvas = *it;
        Component* top = nullptr;
        forEachPlaced(*canvas, [&](const Object& o, const ScreenRect& r) {
            if (!r.contains(p)) return;
            for (const auto& c : o.components())
                if (isTarget(*c)) top = c.get();
        });
        if (top) return top;
    }
    return nullptr;
}

UiButton* UiSystem::buttonAt(Vec2 p) const {
    Component* top = raycast(p);
    if (!top) return nullptr;
    for (const Object* o = &top->object(); o; o = o->parent()) {
        for (UiButton* b : o->getComponents<UiButton>())
            if (b->isLive()) return b;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::followPointer() {
    if (followedFrame_ == world_.frameCount()) return;
    followedFrame_ = world_.frameCount();
    clicked_.reset();
    const Input& in = world_.input();
    const Vec2 p = in.pointerPosition();
    auto press = [&] {
        UiButton* b = buttonAt(p);
        pressed_ = b && b->interactable ? Ref<UiButton>(b) : Ref<UiButton>();
    };
    auto release = [&] {
        UiButton* b = buttonAt(p);
        if (b && b == pressed_.get() && b->interactable) clicked_ = Ref<UiButton>(b);
        pressed_.reset();
    };
    if (in.pointerPressed() && in.pointerReleased() && in.pointerHeld()) {
        // Up, then down again, within the frame: the old press ends first.
        release();
        press();
    } else {
        if (in.pointerPressed()) press();
        if (in.pointerReleased()) release();
    }
    if (!in.pointerHeld() && !in.pointerReleased()) pressed_.reset();
}

UiButton* UiSystem::clickedThisFrame() {
    followPointer();
    return clicked_.get();
}

std::optional<Vec2> UiSystem::clickPoint(World& w, const std::string& path, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<Vec2> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const Object* o = w.find(path);
    if (!o) return fail("names no object");
    if (!o->activeInHierarchy()) return fail("is not active");
    const Canvas* canvas = UiRect::canvasOf(*o);
    if (!canvas) return fail("is under no canvas");
    if (!canvas->isLive()) return fail("is on a canvas that is not shown");
    return UiRect::screenRectOf(*o)->centre();
}

std::function<std::optional<Vec2>(const std::string& path)> UiSystem::clickResolver(World& w) {
    return [&w](const std::string& path) { return clickPoint(w, path); };
}

}  // namespace throng
