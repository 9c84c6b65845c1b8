#include "platform/render/LabelLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <set>
#include <span>
#include <utility>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace throng {

namespace {

// Sideways moves cost this much more than moves up or down: a number moved
// a little above or below its gate still reads as that gate's, one moved
// aside may be taken for its partner's.
constexpr float kSidewaysCost = 1.4f;
// Places tried before a label gives up on being clear.
constexpr int kMostTries = 400;
// Pixels between a moved label and what it moved off.
constexpr float kHair = 0.05f;
// An image over this share of the screen is a panel the world is behind.
constexpr float kBackdropShare = 0.9f;

ScreenRect grown(const ScreenRect& r, float by) { return {r.min - Vec2(by), r.size + Vec2(2 * by)}; }

ScreenRect centredOn(Vec2 c, Vec2 half) { return {c - half, 2.0f * half}; }

bool inside(const ScreenRect& r, const ScreenRect& bounds) {
    return r.min.x >= bounds.min.x && r.min.y >= bounds.min.y && r.max().x <= bounds.max().x &&
           r.max().y <= bounds.max().y;
}

ScreenRect unite(const ScreenRect& a, const ScreenRect& b) {
    const Vec2 lo = glm::min(a.min, b.min), hi = glm::max(a.max(), b.max());
    return {lo, hi - lo};
}

int lineCount(std::string_view text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The block of `lines` lines from the first one's capital tops to the last
// one's baseline, letter heights.
float blockHeight(int lines, const TextMetrics& m) {
    return static_cast<float>(lines - 1) * (m.ascent - m.descent) + 1.0f;
}

struct Placing {
    Vec2 half;  // half the rectangle, rim included
    float gap;  // kept to every neighbour
};

// The nearest free centre for a label around `anchor`, or none. Best first
// over the places just clear of whatever is in the way, so the move found is
// the smallest of its kind.
std::optional<Vec2> freePlace(Vec2 anchor, const Placing& p, std::span<const ScreenRect> blockers,
                              const ScreenRect& bounds) {
    using Candidate = std::pair<float, Vec2>;
    const auto cost = [&](Vec2 c) { return kSidewaysCost * std::abs(c.x - anchor.x) + std::abs(c.y - anchor.y); };
    const auto later = [](const Candidate& a, const Candidate& b) { return a.first > b.first; };
    std::priority_queue<Candidate, std::vector<Candidate>, decltype(later)> open(later);
    std::set<std::pair<long, long>> seen;
    const auto push = [&](Vec2 c) {
        // Places a tenth of a pixel apart are the same place.
        if (seen.insert({std::lround(c.x * 10), std::lround(c.y * 10)}).second) open.push({cost(c), c});
    };
    push(anchor);
    for (int tries = 0; !open.empty() && tries < kMostTries; ++tries) {
        const Vec2 c = open.top().second;
        open.pop();
        const ScreenRect r = centredOn(c, p.half);
        if (!inside(r, bounds)) continue;
        const ScreenRect padded = grown(r, p.gap);
        bool free = true;
        for (const ScreenRect& b : blockers) {
            if (!overlaps(padded, b)) continue;
            free = false;
            // Just above, below, right of and left of what is in the way,
            // a hair beyond it so that rounding cannot leave them touching.
            const Vec2 reach = p.half + Vec2(p.gap + kHair);
            push({c.x, b.max().y + reach.y});
            push({c.x, b.min.y - reach.y});
            push({b.max().x + reach.x, c.y});
            push({b.min.x - reach.x, c.y});
        }
        if (free) return c;
    }
    return std::nullopt;
}

bool isFree(Vec2 c, const Placing& p, std::span<const ScreenRect> blockers, const ScreenRect& bounds) {
    const ScreenRect r = centredOn(c, p.half);
    if (!inside(r, bounds)) return false;
    const ScreenRect padded = grown(r, p.gap);
    return std::none_of(blockers.begin(), blockers.end(), [&](const ScreenRect& b) { return overlaps(padded, b); });
}

}  // namespace

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

std::vector<PlacedLabel> LabelLayout::place(const Camera& camera, Vec2 screen, const std::vector<LabelRequest>& labels,
                                            const std::vector<ScreenRect>& keepClear, const TextMetrics& metrics) {
    const ScreenRect whole{Vec2(0), screen};
    // Pixels per world unit at one unit in front of the camera.
    const float focal = 0.5f * screen.y / std::tan(glm::radians(camera.fieldOfView) * 0.5f);

    std::vector<PlacedLabel> seen;
    std::vector<Placing> placing;
    std::vector<uint64_t> keys;
    for (const LabelRequest& l : labels) {
        if (l.text.empty() || !metrics.width) continue;
        const Vec3 v = camera.worldToViewportPoint(l.at);
        if (!(v.z > camera.nearClip) || v.z > camera.farClip) continue;
        const float width = metrics.width(l.text);
        float size = l.size;
        if (l.maxWidth > 0 && width * size > l.maxWidth) size = l.maxWidth / width;
        PlacedLabel out;
        out.source = l.source;
        out.text = l.text;
        out.depth = v.z;
        out.anchor = Vec2(v.x * screen.x, v.y * screen.y);
        out.letterHeight = size * focal / v.z;
        const float h = out.letterHeight;
        const Placing p{
            Vec2(0.5f * width * h + kRim * h, 0.5f * blockHeight(lineCount(l.text), metrics) * h + kRim * h), kGap * h};
        out.rect = centredOn(out.anchor, p.half);
        if (!overlaps(out.rect, whole)) continue;
        seen.push_back(std::move(out));
        placing.push_back(p);
        keys.push_back(l.key);
    }

    std::vector<std::size_t> order(seen.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return seen[a].depth < seen[b].depth; });

    std::unordered_map<uint64_t, Vec2> moved;
    // What the interface keeps clear, then the labels placed so far, each
    // with its gap.
    std::vector<ScreenRect> blockers(keepClear);
    blockers.reserve(keepClear.size() + order.size());
    for (std::size_t i : order) {
        PlacedLabel& l = seen[i];
        const Placing& p = placing[i];
        // A label already over the screen's edge may stay as far over it.
        const ScreenRect bounds = unite(whole, l.rect);
        const auto taken = std::span<const ScreenRect>(blockers).subspan(keepClear.size());

        std::optional<Vec2> at;
        if (isFree(l.anchor, p, blockers, bounds)) {
            at = l.anchor;
        } else if (auto last = moved_.find(keys[i]);
                   last != moved_.end() && isFree(l.anchor + last->second, p, blockers, bounds)) {
            at = l.anchor + last->second;
        } else {
            at = freePlace(l.anchor, p, blockers, bounds);
            // Crowded out by the interface: clear of the other labels at least.
            if (!at) at = freePlace(l.anchor, p, taken, bounds);
        }
        l.clear = at.has_value();
        const Vec2 c = at.value_or(l.anchor);
        l.rect = centredOn(c, p.half);
        if (c != l.anchor) moved[keys[i]] = c - l.anchor;
        blockers.push_back(grown(l.rect, p.gap));
    }
    moved_ = std::move(moved);

    std::reverse(order.begin(), order.end());
    std::vector<PlacedLabel> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(std::move(seen[i]));
    return out;
}

namespace {

struct ShapeWalk {
    ShapeWalk(const TextMetrics& m, float area) : metrics(m), screenArea(area) {}
    const TextMetrics& metrics;
    float screenArea;
    float scale = 1;
    std::vector<ScreenRect> shapes;
    bool backdrop = false;

    void text(const UiText& t, const ScreenRect& r) {
        if (t.text.empty() || !(t.color.a > 0) || !metrics.width) return;
        const float size = t.fontSize * scale;
        const float width = metrics.width(t.text) * size;
        const float block = blockHeight(lineCount(t.text), metrics) * size;
        // As the interface lays a text out: rows upper, middle, lower;
        // columns left, centre, right.
        const int i = static_cast<int>(t.alignment);
        const int column = i % 3, row = i / 3;
        const float left = column == 0 ? r.min.x : column == 2 ? r.max().x - width : r.centre().x - 0.5f * width;
        const float top = row == 0   ? r.max().y - (metrics.ascent - 1.0f) * size
                          : row == 2 ? r.min.y - metrics.descent * size + block
                                     : r.centre().y + 0.5f * block;
        const float bottom = top - block + metrics.descent * size;
        // The outline and the drop shadow reach a little further.
        shapes.push_back(grown({Vec2(left, bottom), Vec2(width, top - bottom)}, 0.1f * size));
    }

    void widgets(const Object& o, const ScreenRect& r) {
        for (const auto& c : o.components()) {
            if (!c->isLive()) continue;
            if (const auto* img = dynamic_cast<const UiImage*>(c.get())) {
                if (!(img->color.a >= 0.05f) || !(img->fillAmount() > 0)) continue;
                ScreenRect shape = r;
                // A button's face has a lip below it.
                if (const auto* b = o.getComponent<UiButton>(); b && b->isLive()) {
                    const float lip = std::max(0.07f * r.size.y, 4.0f * scale);
                    shape.min.y -= lip;
                    shape.size.y += lip;
                }
                if (img->color.a >= 0.3f && r.size.x * r.size.y >= kBackdropShare * screenArea) backdrop = true;
                shapes.push_back(shape);
            } else if (dynamic_cast<const UiSlider*>(c.get())) {
                shapes.push_back(r);
            } else if (const auto* t = dynamic_cast<const UiText*>(c.get())) {
                text(*t, r);
            }
        }
    }
};

}  // namespace

std::vector<ScreenRect> LabelLayout::interfaceShapes(World& world, const TextMetrics& metrics) {
    UiSystem* ui = world.system<UiSystem>();
    if (!ui) return {};
    const Vec2 screen = world.input().screenSize();
    ShapeWalk w(metrics, screen.x * screen.y);
    for (Canvas* canvas : ui->canvasesInDrawOrder()) {
        w.scale = canvas->scaleFactor();
        forEachPlaced(*canvas, [&](const Object& o, const ScreenRect& r) { w.widgets(o, r); });
    }
    if (w.backdrop) return {};
    // Shapes that lie wholly off the screen are in nobody's way.
    const ScreenRect whole{Vec2(0), screen};
    std::erase_if(w.shapes, [&](const ScreenRect& r) { return !overlaps(r, whole); });
    return w.shapes;
}

}  // namespace throng
