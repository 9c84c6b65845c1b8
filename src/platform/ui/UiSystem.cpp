#include "platform/ui/UiSystem.h"

#include <algorithm>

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

// Scene order, then sibling indices from the root down: a parent sorts
// before its children, and earlier siblings before later ones.
std::vector<int> hierarchyKey(const World& w, const Object& o) {
    std::vector<int> key;
    for (const Object* p = &o; p; p = p->parent()) key.push_back(p->siblingIndex());
    const auto& scenes = w.scenes();
    const auto it = std::find(scenes.begin(), scenes.end(), o.scene());
    key.push_back(static_cast<int>(it - scenes.begin()));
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
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Entry> live;
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isLive()) live.push_back({c, hierarchyKey(world_, c->object())});
    std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(live.size());
    for (const auto& e : live) out.push_back(e.canvas);
    return out;
}

void UiSystem::layOutBelow(Object& o, const ScreenRect& rect, float scale) {
    for (Object* child : o.children()) {
        // A canvas under this one lays out its own widgets.
        if (child->getComponent<Canvas>()) continue;
        if (UiRect* r = child->getComponent<UiRect>())
            layOutOne(*r, rect, scale);
        else
            layOutBelow(*child, rect, scale);
    }
}

void UiSystem::layOutOne(UiRect& r, const ScreenRect& parent, float scale) {
    Object& o = r.object();
    // Widgets are flat and unturned, so a local move is a move in pixels.
    if (r.laidOut_ && o.localPosition() != r.laidOutAt_ && scale > 0) {
        const Vec3 moved = o.localPosition() - r.laidOutAt_;
        r.anchoredPosition += Vec2(moved.x, moved.y) / scale;
    }
    const ScreenRect rect = r.place(parent, scale);
    const Vec2 at = rect.min + r.pivot * rect.size;
    const Vec3 want(at.x, at.y, o.position().z);
    if (!r.laidOut_ || o.position() != want) o.setPosition(want);
    r.laidOutAt_ = o.localPosition();
    r.laidOut_ = true;
    layOutBelow(o, rect, scale);
}

void UiSystem::layOut() {
    for (Canvas* c : canvasesInDrawOrder()) layOutBelow(c->object(), c->screenRect(), c->scaleFactor());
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
