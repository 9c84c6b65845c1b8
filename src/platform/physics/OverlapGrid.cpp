#include "platform/physics/OverlapGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

namespace throng {

namespace {

uint32_t bucketOf(int x, int y, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(z) * 83492791u;
    return h & (OverlapGrid::kBuckets - 1);
}

// Cells far out (and a place that is no number) fold onto the grid's edge
// or centre instead of overflowing the int; folding keeps the order of
// cells, so a query still meets every collider it overlaps, and the exact
// test sorts out the rest.
int cellOf(float v) {
    constexpr double kEdge = 1 << 24;
    const double cell = std::floor(static_cast<double>(v) / OverlapGrid::kCell);
    if (!(cell == cell)) return 0;
    return static_cast<int>(std::clamp(cell, -kEdge, kEdge));
}

template <class Range>
bool single(const Range& cells) {
    return cells.x0 == cells.x1 && cells.z0 == cells.z1;
}

template <class Range, class Fn>
void forCells(const Range& cells, Fn&& fn) {
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z) fn(bucketOf(x, 0, z));
}

template <class Range>
std::size_t cellCount(const Range& cells) {
    if (cells.x0 > cells.x1 || cells.z0 > cells.z1) return 0;
    return static_cast<std::size_t>(cells.x1 - cells.x0 + 1) * static_cast<std::size_t>(cells.z1 - cells.z0 + 1);
}

// A bucket's entries stay in entry order, each once (two cells of one
// collider may share a bucket).
void insertSorted(std::vector<uint32_t>& v, uint32_t i) {
    const auto at = std::lower_bound(v.begin(), v.end(), i);
    if (at == v.end() || *at != i) v.insert(at, i);
}

void eraseSorted(std::vector<uint32_t>& v, uint32_t i) {
    const auto at = std::lower_bound(v.begin(), v.end(), i);
    if (at != v.end() && *at == i) v.erase(at);
}

}  // namespace

bool OverlapGrid::sameSettings(const Entry& e, const Collider& c) {
    // A setting changed to a value that compares equal (-0 for +0) answers
    // the same; NaN never compares equal and is computed every time.
    return e.centerSetting == c.center && e.sizeSetting == sizeSettingOf(c, e.shape);
}

void OverlapGrid::compute(Entry& e) const {
    const Collider& c = *e.c;
    // Everything from the world matrix, computed once per collider.
    const Object& o = c.object();
    const Mat4& m = o.localToWorld();
    e.worldVersion = o.worldVersion();
    e.centerSetting = c.center;
    e.shape = c.shape();
    e.sizeSetting = sizeSettingOf(c, e.shape);
    const Vec3 axisX(m[0]), axisY(m[1]), axisZ(m[2]);
    // m * (center, 1) as glm sums it, pairs first, here in three lanes
    // instead of a call that works out all four.
    e.centre = (axisX * c.center.x + axisY * c.center.y) + (axisZ * c.center.z + Vec3(m[3]));
    e.sphere = e.shape == Collider::Shape::Sphere;
    Vec3 reach(0.0f);  // the half extents of its box along the world axes
    if (e.sphere) {
        // The largest scale, as the square root of the largest square
        // (the same number: the root is monotonic and rounded exactly).
        const float scale2 = std::max(glm::dot(axisX, axisX), std::max(glm::dot(axisY, axisY), glm::dot(axisZ, axisZ)));
        e.radius = static_cast<const SphereCollider&>(c).radius * std::sqrt(scale2);
        reach = Vec3(e.radius);
    } else {
        const Vec3 scale(glm::length(axisX), glm::length(axisY), glm::length(axisZ));
        e.half = c.halfExtents();
        e.radius = glm::length(e.half);
        const glm::mat3 rotation(scale.x > 0 ? axisX / scale.x : axisX, scale.y > 0 ? axisY / scale.y : axisY,
                                 scale.z > 0 ? axisZ / scale.z : axisZ);
        e.inverseRotation = glm::transpose(rotation);
        for (int k = 0; k < 3; ++k) reach += glm::abs(rotation[k]) * e.half[k];
    }
    if (e.radius <= kGridMax) {
        e.place = Place::Small;
        e.cells = CellRange{cellOf(e.centre.x - e.radius), cellOf(e.centre.x + e.radius), cellOf(e.centre.z - e.radius),
                            cellOf(e.centre.z + e.radius)};
        return;
    }
    // A large one by the cells its box covers along the world axes, a
    // little wider so that rounding in the exact test cannot reach past them.
    const auto pad = [](float centre, float half) { return half + (std::abs(centre) + half) * 1e-5f + 1e-4f; };
    const float rx = pad(e.centre.x, reach.x), rz = pad(e.centre.z, reach.z);
    e.cells =
        CellRange{cellOf(e.centre.x - rx), cellOf(e.centre.x + rx), cellOf(e.centre.z - rz), cellOf(e.centre.z + rz)};
    const bool number = rx == rx && rz == rz;
    e.place = number && cellCount(e.cells) <= kMaxLargeCells ? Place::Large : Place::Always;
}

void OverlapGrid::file(Table& t, const Entry& e, uint32_t i) {
    switch (e.place) {
        case Place::Small:
            forCells(e.cells, [&](uint32_t b) { insertSorted(t.buckets[b].small, i); });
            break;
        case Place::Large:
            forCells(e.cells, [&](uint32_t b) { insertSorted(t.buckets[b].large, i); });
            break;
        case Place::Always:
            insertSorted(t.always, i);
            break;
    }
}

void OverlapGrid::unfile(Table& t, const Entry& e, uint32_t i) {
    switch (e.place) {
        case Place::Small:
            forCells(e.cells, [&](uint32_t b) { eraseSorted(t.buckets[b].small, i); });
            break;
        case Place::Large:
            forCells(e.cells, [&](uint32_t b) { eraseSorted(t.buckets[b].large, i); });
            break;
        case Place::Always:
            eraseSorted(t.always, i);
            break;
    }
}

// A table asked for the first time is filed whole from the snapshot's
// places, as a rebuild would have filed it; from then on rebuilds keep it.
void OverlapGrid::fileAll(Table& t, bool taggedOnly) {
    t.buckets.resize(kBuckets);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (taggedOnly) {
            if (tags_[i] == 0) continue;
            entries_[i].inTagged = true;
        }
        file(t, entries_[i], i);
    }
    t.filed = true;
}

void OverlapGrid::rebuild(const std::vector<Collider*>& colliders, Tagger tagger) {
    work_ = Work{};
    const std::size_t n = colliders.size();
    const bool all = all_.filed, tagged = tagged_.filed;
    const bool sameTagger = tagger == tagger_;
    tagger_ = tagger;
    next_.resize(n);
    hot_.resize(n);
    who_.resize(n);
    tags_.resize(n);
    kept_.assign(entries_.size(), 0);
    unfiling_.clear();
    filing_.clear();
    untagging_.clear();
    tagging_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        Collider* c = colliders[k];
        const auto i = static_cast<uint32_t>(k);
        Entry& e = next_[k];
        const uint64_t componentsVersion = c->object().componentsVersion();
        const auto old = c->gridIndex_;
        const bool known = old >= 0 && static_cast<std::size_t>(old) < entries_.size() &&
                           entries_[static_cast<std::size_t>(old)].c == c;
        if (!known) {
            e.c = c;
            compute(e);
            ++work_.recomputed;
            if (all) filing_.push_back(i);
            e.tag = tagger ? tagger(*c) : 0;
            e.tagVersion = componentsVersion;
            e.inTagged = tagged && e.tag != 0;
            if (e.inTagged) tagging_.push_back(i);
        } else {
            const auto o = static_cast<uint32_t>(old);
            const Entry& before = entries_[o];
            kept_[o] = 1;
            e = before;
            if (c->object().worldVersion() != before.worldVersion || !sameSettings(before, *c)) {
                compute(e);
                ++work_.recomputed;
            }
            // Filed again only when its cells or its place in the list
            // changed, or (in the tagged table) its tag came or went.
            const bool moved = o != i || e.place != before.place || !(e.cells == before.cells);
            if (all && moved) {
                unfiling_.push_back(o);
                filing_.push_back(i);
            }
            // The tag is read again only when the object's components changed.
            if (!sameTagger || before.tagVersion != componentsVersion) {
                e.tag = tagger ? tagger(*c) : 0;
                e.tagVersion = componentsVersion;
            }
            e.inTagged = tagged && e.tag != 0;
            if (before.inTagged && (!e.inTagged || moved)) untagging_.push_back(o);
            if (e.inTagged && (!before.inTagged || moved)) tagging_.push_back(i);
        }
        c->gridIndex_ = static_cast<int32_t>(i);
        hot_[k] = Hot{e.centre, e.sphere ? e.radius : -e.radius};
        who_[k] = c;
        tags_[k] = e.tag;
    }
    // Every old place goes before any new one is taken, so an entry number
    // that passed to another collider is never mistaken for its old owner's.
    for (uint32_t o = 0; o < entries_.size(); ++o) {
        if (kept_[o]) continue;  // gone since the last snapshot
        if (all) unfile(all_, entries_[o], o);
        if (entries_[o].inTagged) unfile(tagged_, entries_[o], o);
    }
    for (uint32_t o : unfiling_) unfile(all_, entries_[o], o);
    for (uint32_t o : untagging_) unfile(tagged_, entries_[o], o);
    for (uint32_t i : filing_) file(all_, next_[i], i);
    for (uint32_t i : tagging_) file(tagged_, next_[i], i);
    work_.rebucketed = filing_.size() + tagging_.size();
    entries_.swap(next_);

    alive_.assign(n, 1);
    if (stamps_.size() < n) stamps_.resize(n, stamp_);
}

void OverlapGrid::retag(Tagger tagger) {
    const bool sameTagger = tagger == tagger_;
    tagger_ = tagger;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!alive_[i]) continue;  // gone: never answered again, and its collider may be freed
        Entry& e = entries_[i];
        const uint64_t componentsVersion = who_[i]->object().componentsVersion();
        if (sameTagger && e.tagVersion == componentsVersion) continue;
        e.tag = tagger ? tagger(*who_[i]) : 0;
        e.tagVersion = componentsVersion;
        const uint32_t tag = e.tag;
        tags_[i] = tag;
        // One that lost its tag stays filed until the next rebuild; the
        // query's mask leaves it out.
        if (tagged_.filed && tag != 0 && !entries_[i].inTagged) {
            entries_[i].inTagged = true;
            file(tagged_, entries_[i], i);
        }
    }
}

void OverlapGrid::forget(Collider& c) {
    if (c.gridIndex_ >= 0 && static_cast<std::size_t>(c.gridIndex_) < alive_.size() &&
        entries_[static_cast<std::size_t>(c.gridIndex_)].c == &c)
        alive_[static_cast<std::size_t>(c.gridIndex_)] = 0;
    c.gridIndex_ = -1;
}

bool OverlapGrid::overlaps(uint32_t i, const Vec3& p, float r) const {
    const Hot& h = hot_[i];
    const Vec3 d0 = h.centre - p;
    const float bound = h.radius < 0 ? -h.radius : h.radius;
    const float reach = r + bound;
    // Bounding spheres apart; asked so that a place that is no number
    // touches nothing rather than everything.
    if (!(glm::dot(d0, d0) <= reach * reach)) return false;
    if (h.radius >= 0) return true;  // a sphere: that was exact
    return overlapsBox(entries_[i], p, r);
}

bool OverlapGrid::overlapsBox(const Entry& e, const Vec3& p, float r) {
    const Vec3 local = e.inverseRotation * (p - e.centre);
    const Vec3 d = local - glm::clamp(local, -e.half, e.half);
    return glm::dot(d, d) <= r * r;
}

// Whether the query tests every entry in list order instead of reading the
// cells. It is decided by the whole snapshot's size for either table, so a
// query with a mask answers in the order the one without would.
bool OverlapGrid::wholeList(const Vec3& p, float r) const {
    const double span = (std::floor((p.x + r) / kCell) - std::floor((p.x - r) / kCell) + 1) *
                        (std::floor((p.z + r) / kCell) - std::floor((p.z - r) / kCell) + 1);
    return span > static_cast<double>(entries_.size());
}

template <class Keep>
std::size_t OverlapGrid::answer(const Table& t, bool whole, const Vec3& p, float r, std::vector<Collider*>& out,
                                Keep keep) {
    const std::size_t before = out.size();
    if (whole) {
        // A sphere wider than the grid is worth: test everything once.
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (keep(i) && overlaps(i, p, r) && alive_[i]) out.push_back(entries_[i].c);
        return out.size() - before;
    }

    // The loops below run for every neighbour of every runner: what they
    // read is held here, where appending to `out` cannot change it.
    const Hot* hot = hot_.data();
    const Entry* entries = entries_.data();
    const uint8_t* alive = alive_.data();
    uint32_t* stamps = stamps_.data();
    const auto test = [hot, entries, &p, r, &keep](uint32_t i) {
        if (!keep(i)) return false;
        const Hot& h = hot[i];
        const Vec3 d0 = h.centre - p;
        const float reach = r + (h.radius < 0 ? -h.radius : h.radius);
        if (!(glm::dot(d0, d0) <= reach * reach)) return false;
        return h.radius >= 0 || overlapsBox(entries[i], p, r);
    };
    Collider* const* who = who_.data();
    const auto take = [who, alive, &out](uint32_t i) {
        if (alive[i]) out.push_back(who[i]);  // not disabled or gone since the snapshot
    };

    const CellRange cells{cellOf(p.x - r), cellOf(p.x + r), cellOf(p.z - r), cellOf(p.z + r)};
    // The small colliders as their buckets give them, then the large ones
    // in entry order, as if each were tested in turn after the grid.
    largeHits_.clear();
    if (single(cells)) {
        // One bucket holds each entry once: nothing to tell apart.
        const uint32_t b = bucketOf(cells.x0, 0, cells.z0);
        for (const uint32_t i : t.buckets[b].small)
            if (test(i)) take(i);
        for (const uint32_t i : t.buckets[b].large)
            if (test(i)) largeHits_.push_back(i);
    } else {
        if (++stamp_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0);
            stamp_ = 1;
        }
        const uint32_t stamp = stamp_;
        const auto visit = [&](const Bucket& bucket) {
            for (const uint32_t i : bucket.small) {
                if (stamps[i] == stamp) continue;
                stamps[i] = stamp;
                if (test(i)) take(i);
            }
            for (const uint32_t i : bucket.large) {
                if (stamps[i] == stamp) continue;
                stamps[i] = stamp;
                if (test(i)) largeHits_.push_back(i);
            }
        };
        forCells(cells, [&](uint32_t b) { visit(t.buckets[b]); });
    }
    for (const uint32_t i : t.always)
        if (test(i)) largeHits_.push_back(i);
    if (largeHits_.size() > 1) std::sort(largeHits_.begin(), largeHits_.end());
    for (const uint32_t i : largeHits_) take(i);
    return out.size() - before;
}

std::size_t OverlapGrid::query(const Vec3& p, float r, std::vector<Collider*>& out) {
    const bool whole = wholeList(p, r);
    if (!whole && !all_.filed) fileAll(all_, false);
    return answer(all_, whole, p, r, out, [](uint32_t) { return true; });
}

std::size_t OverlapGrid::query(const Vec3& p, float r, std::vector<Collider*>& out, uint32_t mask) {
    const bool whole = wholeList(p, r);
    if (!whole && !tagged_.filed) fileAll(tagged_, true);
    const uint32_t* tags = tags_.data();
    return answer(tagged_, whole, p, r, out, [tags, mask](uint32_t i) { return (tags[i] & mask) != 0; });
}

}  // namespace throng
