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
//
// The floor is taken by truncating and stepping down where that went up (a
// negative number with a fraction): std::floor is a library call on a
// phone's baseline instruction set, and every query and every moved runner
// takes four. The halving is exact, and the truncation is exact for every
// number inside the edge, so the cells are std::floor's.
int cellOf(float v) {
    constexpr int kEdge = 1 << 24;
    const double cell = static_cast<double>(v) / OverlapGrid::kCell;
    if (cell > -kEdge && cell < kEdge) {  // false for a place that is no number
        const int down = static_cast<int>(cell);
        return down - static_cast<int>(static_cast<double>(down) > cell);
    }
    if (!(cell == cell)) return 0;
    return cell < 0 ? -kEdge : kEdge;
}

// floor(v) for a float within 2^23 of zero, as an int: a float that far out
// has no fraction, and one inside is truncated exactly.
constexpr float kWhole = 1 << 23;
int floorWithin(float v) {
    const int down = static_cast<int>(v);
    return down - static_cast<int>(static_cast<float>(down) > v);
}

// Where every runner's query is: within 2^22 of the origin, with a radius
// under 1024, so p -+ r is within 2^23 of zero and rounded by a quarter at
// most.
bool nearOrigin(const Vec3& p, float r) {
    return std::abs(p.x) < 0x1p22f && std::abs(p.z) < 0x1p22f && r >= 0 && r < 1024;
}

// A query's cells, as cellOf gives them. Near the origin (where every
// runner asks) they come without doubles: floor(v / 2) is floor(floor(v) / 2),
// and the floor of an int over two is a shift, both exact, for every v within
// 2^23 of zero, which p -+ r is there.
template <class Range>
Range queryCells(const Vec3& p, float r) {
    if (nearOrigin(p, r))
        return Range{floorWithin(p.x - r) >> 1, floorWithin(p.x + r) >> 1, floorWithin(p.z - r) >> 1,
                     floorWithin(p.z + r) >> 1};
    return Range{cellOf(p.x - r), cellOf(p.x + r), cellOf(p.z - r), cellOf(p.z + r)};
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
    if (!(e.centerSetting == c.center)) return false;
    switch (e.shape) {
        case Collider::Shape::Sphere:  // its size setting holds the radius and two zeros
            return e.sizeSetting.x == static_cast<const SphereCollider&>(c).radius;
        case Collider::Shape::Box:
            return e.sizeSetting == static_cast<const BoxCollider&>(c).size;
        case Collider::Shape::Mesh:
            return e.sizeSetting == static_cast<const MeshCollider&>(c).size;
    }
    return false;
}

// Whether a rebuild would leave the entry at its place as it is: the same
// world matrix, settings and components, and filed in the tagged table
// exactly when it should be. Most colliders in a frame are such.
bool OverlapGrid::unchanged(const Entry& e, bool sameTagger) const {
    const Object& o = e.c->object();
    return sameTagger && e.tagVersion == o.componentsVersion() && e.inTagged == (tagged_.filed && e.tag != 0) &&
           o.worldVersion() == e.worldVersion && sameSettings(e, *e.c);
}

// The entry's collider and shape are set (a collider's shape is its class,
// read once when its entry is made).
void OverlapGrid::compute(Entry& e) const {
    const Collider& c = *e.c;
    // Everything from the world matrix, computed once per collider.
    const Object& o = c.object();
    const Mat4& m = o.localToWorld();
    e.worldVersion = o.worldVersion();
    e.centerSetting = c.center;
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

void OverlapGrid::file(Table& t, Place place, const CellRange& cells, uint32_t i, uint32_t tag) {
    switch (place) {
        case Place::Small:
            forCells(cells, [&](uint32_t b) {
                insertSorted(t.buckets[b].small, i);
                t.buckets[b].tags |= tag;
            });
            break;
        case Place::Large:
            forCells(cells, [&](uint32_t b) {
                insertSorted(t.buckets[b].large, i);
                t.buckets[b].tags |= tag;
            });
            break;
        case Place::Always:
            insertSorted(t.always, i);
            t.alwaysTags |= tag;
            break;
    }
}

// `left`, if given, is told each bucket the entry left (kBuckets for
// `always`), for narrow once every entry that leaves has left.
void OverlapGrid::unfile(Table& t, Place place, const CellRange& cells, uint32_t i, std::vector<uint32_t>* left) {
    switch (place) {
        case Place::Small:
            forCells(cells, [&](uint32_t b) {
                eraseSorted(t.buckets[b].small, i);
                if (left) left->push_back(b);
            });
            break;
        case Place::Large:
            forCells(cells, [&](uint32_t b) {
                eraseSorted(t.buckets[b].large, i);
                if (left) left->push_back(b);
            });
            break;
        case Place::Always:
            eraseSorted(t.always, i);
            if (left) left->push_back(kBuckets);
            break;
    }
}

// A tag that changed while its entry stays filed adds its bits where the
// entry is.
void OverlapGrid::widen(Table& t, Place place, const CellRange& cells, uint32_t tag) {
    if (place == Place::Always) {
        t.alwaysTags |= tag;
        return;
    }
    forCells(cells, [&](uint32_t b) { t.buckets[b].tags |= tag; });
}

// The tags of buckets entries left, from the entries still in them. Run
// between the leaving and the filing, when every entry number in the table
// is its own entry's and tags_ holds this snapshot's tags.
void OverlapGrid::narrow(Table& t, const std::vector<uint32_t>& left) const {
    const auto tagsOf = [this](const std::vector<uint32_t>& v) {
        uint32_t bits = 0;
        for (const uint32_t i : v) bits |= tags_[i];
        return bits;
    };
    for (const uint32_t b : left) {
        if (b == kBuckets) {
            t.alwaysTags = tagsOf(t.always);
            continue;
        }
        Bucket& bucket = t.buckets[b];
        bucket.tags = tagsOf(bucket.small) | tagsOf(bucket.large);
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
        file(t, entries_[i].place, entries_[i].cells, i, taggedOnly ? tags_[i] : 0);
    }
    t.filed = true;
}

// Whether the list is the snapshot's with colliders only added at its end:
// then every kept entry stays where it is and is brought up to date in place.
bool OverlapGrid::sameList(const std::vector<Collider*>& colliders) const {
    const std::size_t old = entries_.size();
    if (colliders.size() < old) return false;
    for (std::size_t k = 0; k < old; ++k)
        if (entries_[k].c != colliders[k] || colliders[k]->gridIndex_ != static_cast<int32_t>(k)) return false;
    for (std::size_t k = old; k < colliders.size(); ++k)
        if (known(*colliders[k])) return false;  // listed twice
    return true;
}

bool OverlapGrid::known(const Collider& c) const {
    const auto old = c.gridIndex_;
    return old >= 0 && static_cast<std::size_t>(old) < entries_.size() &&
           entries_[static_cast<std::size_t>(old)].c == &c;
}

void OverlapGrid::add(uint32_t i, Collider& c, Entry& e, Tagger tagger) {
    e.c = &c;
    e.shape = c.shape();
    compute(e);
    ++work_.recomputed;
    if (all_.filed) filing_.push_back(i);
    e.tag = tagger ? tagger(c) : 0;
    e.tagVersion = c.object().componentsVersion();
    e.inTagged = tagged_.filed && e.tag != 0;
    if (e.inTagged) tagging_.push_back(i);
}

// `e` holds the entry the collider had at `o` in the last snapshot; it is
// brought up to date for its place `i` in this one.
void OverlapGrid::update(uint32_t o, uint32_t i, Entry& e, bool sameTagger, Tagger tagger) {
    const Collider& c = *e.c;
    const Place place = e.place;
    const CellRange cells = e.cells;
    const bool wasTagged = e.inTagged;
    if (c.object().worldVersion() != e.worldVersion || !sameSettings(e, c)) {
        compute(e);
        ++work_.recomputed;
    }
    // Filed again only when its cells or its place in the list changed, or
    // (in the tagged table) its tag came or went.
    const bool moved = o != i || e.place != place || !(e.cells == cells);
    if (all_.filed && moved) {
        unfiling_.push_back(Leaving{o, place, cells});
        filing_.push_back(i);
    }
    // The tag is read again only when the object's components changed.
    const uint64_t componentsVersion = c.object().componentsVersion();
    const uint32_t tag = e.tag;
    if (!sameTagger || e.tagVersion != componentsVersion) {
        e.tag = tagger ? tagger(c) : 0;
        e.tagVersion = componentsVersion;
    }
    e.inTagged = tagged_.filed && e.tag != 0;
    if (wasTagged && (!e.inTagged || moved)) untagging_.push_back(Leaving{o, place, cells});
    if (e.inTagged && (!wasTagged || moved)) tagging_.push_back(i);
    if (wasTagged && e.inTagged && !moved && e.tag != tag) widening_.push_back(i);
}

void OverlapGrid::rebuild(const std::vector<Collider*>& colliders, Tagger tagger) {
    work_ = Work{};
    const std::size_t n = colliders.size();
    const bool sameTagger = tagger == tagger_;
    tagger_ = tagger;
    hot_.resize(n);
    who_.resize(n);
    tags_.resize(n);
    unfiling_.clear();
    filing_.clear();
    untagging_.clear();
    tagging_.clear();
    widening_.clear();
    narrowing_.clear();
    if (sameList(colliders)) {
        // The usual snapshot: the same colliders in the same places, a few
        // perhaps added. Nothing leaves, nothing changes hands. hot_, who_
        // and tags_ always hold what each entry says (retag keeps tags_ so
        // too), so only the entries that change are copied out again.
        const std::size_t old = entries_.size();
        entries_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const auto i = static_cast<uint32_t>(k);
            Entry& e = entries_[k];
            if (k < old) {
                // Its entry, its cells and the packed copies below stand.
                if (unchanged(e, sameTagger)) continue;
                update(i, i, e, sameTagger, tagger);
            } else {
                add(i, *colliders[k], e, tagger);
                colliders[k]->gridIndex_ = static_cast<int32_t>(i);
            }
            hot_[k] = Hot{e.centre, e.sphere ? e.radius : -e.radius};
            who_[k] = e.c;
            tags_[k] = e.tag;
        }
    } else {
        next_.resize(n);
        kept_.assign(entries_.size(), 0);
        for (std::size_t k = 0; k < n; ++k) {
            Collider* c = colliders[k];
            const auto i = static_cast<uint32_t>(k);
            Entry& e = next_[k];
            if (!known(*c)) {
                add(i, *c, e, tagger);
            } else {
                const auto o = static_cast<uint32_t>(c->gridIndex_);
                kept_[o] = 1;
                e = entries_[o];
                update(o, i, e, sameTagger, tagger);
            }
            c->gridIndex_ = static_cast<int32_t>(i);
            hot_[k] = Hot{e.centre, e.sphere ? e.radius : -e.radius};
            who_[k] = c;
            tags_[k] = e.tag;
        }
        for (uint32_t o = 0; o < entries_.size(); ++o) {
            if (kept_[o]) continue;  // gone since the last snapshot
            const Entry& e = entries_[o];
            if (all_.filed) unfile(all_, e.place, e.cells, o, nullptr);
            if (e.inTagged) unfile(tagged_, e.place, e.cells, o, &narrowing_);
        }
        entries_.swap(next_);
    }
    // Every old place goes before any new one is taken, so an entry number
    // that passed to another collider is never mistaken for its old owner's.
    for (const Leaving& l : unfiling_) unfile(all_, l.place, l.cells, l.i, nullptr);
    for (const Leaving& l : untagging_) unfile(tagged_, l.place, l.cells, l.i, &narrowing_);
    narrow(tagged_, narrowing_);
    for (uint32_t i : filing_) file(all_, entries_[i].place, entries_[i].cells, i, 0);
    for (uint32_t i : tagging_) file(tagged_, entries_[i].place, entries_[i].cells, i, tags_[i]);
    for (uint32_t i : widening_) widen(tagged_, entries_[i].place, entries_[i].cells, tags_[i]);
    work_.rebucketed = filing_.size() + tagging_.size();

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
        // query's mask leaves it out (its old bits stay in its buckets' tags).
        if (!tagged_.filed || tag == 0) continue;
        if (!e.inTagged) {
            e.inTagged = true;
            file(tagged_, e.place, e.cells, i, tag);
        } else {
            widen(tagged_, e.place, e.cells, tag);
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
    // A runner's query settles it without a floor: within 2^22 of the
    // origin p + r and p - r are rounded by a quarter at most, so a side
    // covers no more than r + 2.25 cells (counted exactly, so few of them),
    // and r + 3 leaves room for the rounding of this bound itself.
    if (nearOrigin(p, r)) {
        const double side = static_cast<double>(r) + 3;
        if (side * side <= static_cast<double>(entries_.size())) return false;
    }
    const float x0 = (p.x - r) / kCell, x1 = (p.x + r) / kCell, z0 = (p.z - r) / kCell, z1 = (p.z + r) / kCell;
    if (std::abs(x0) < kWhole && std::abs(x1) < kWhole && std::abs(z0) < kWhole && std::abs(z1) < kWhole &&
        entries_.size() < (std::size_t{1} << 24)) {
        // The floors as whole numbers: their differences are exact in a
        // float too, and rounding the float product cannot carry it across
        // an entry count that a float holds exactly, so this decides as the
        // floors in floats below do.
        const auto span = static_cast<int64_t>(floorWithin(x1) - floorWithin(x0) + 1) *
                          static_cast<int64_t>(floorWithin(z1) - floorWithin(z0) + 1);
        return span > static_cast<int64_t>(entries_.size());
    }
    // Far out, or no number: the floors in floats.
    const double span = (std::floor((p.x + r) / kCell) - std::floor((p.x - r) / kCell) + 1) *
                        (std::floor((p.z + r) / kCell) - std::floor((p.z - r) / kCell) + 1);
    return span > static_cast<double>(entries_.size());
}

template <bool Masked>
std::size_t OverlapGrid::answer(const Table& t, bool whole, const Vec3& p, float r, std::vector<Collider*>& out,
                                uint32_t mask) {
    const uint32_t* tags = tags_.data();
    const auto keep = [tags, mask](uint32_t i) { return !Masked || (tags[i] & mask) != 0; };
    // A bucket none of whose tags meet the mask holds nothing to keep.
    const auto meets = [mask](uint32_t bucketTags) { return !Masked || (bucketTags & mask) != 0; };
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
    // The shape test, for an entry the mask keeps.
    const auto touches = [hot, entries, &p, r](uint32_t i) {
        const Hot& h = hot[i];
        const Vec3 d0 = h.centre - p;
        const float reach = r + (h.radius < 0 ? -h.radius : h.radius);
        if (!(glm::dot(d0, d0) <= reach * reach)) return false;
        return h.radius >= 0 || overlapsBox(entries[i], p, r);
    };
    const auto test = [&keep, &touches](uint32_t i) { return keep(i) && touches(i); };
    Collider* const* who = who_.data();
    const auto take = [who, alive, &out](uint32_t i) {
        if (alive[i]) out.push_back(who[i]);  // not disabled or gone since the snapshot
    };

    const auto cells = queryCells<CellRange>(p, r);
    // The small colliders as their buckets give them, then the large ones
    // in entry order, as if each were tested in turn after the grid.
    largeHits_.clear();
    if (single(cells)) {
        // One bucket holds each entry once: nothing to tell apart.
        const Bucket& bucket = t.buckets[bucketOf(cells.x0, 0, cells.z0)];
        if (meets(bucket.tags)) {
            for (const uint32_t i : bucket.small)
                if (test(i)) take(i);
            for (const uint32_t i : bucket.large)
                if (test(i)) largeHits_.push_back(i);
        }
    } else {
        if (++stamp_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0);
            stamp_ = 1;
        }
        const uint32_t stamp = stamp_;
        // The mask comes first: in a crowd most entries a query meets are
        // ones it does not ask for, and those need no stamp.
        const auto visit = [&](const Bucket& bucket) {
            if (!meets(bucket.tags)) return;
            for (const uint32_t i : bucket.small) {
                if (!keep(i) || stamps[i] == stamp) continue;
                stamps[i] = stamp;
                if (touches(i)) take(i);
            }
            for (const uint32_t i : bucket.large) {
                if (!keep(i) || stamps[i] == stamp) continue;
                stamps[i] = stamp;
                if (touches(i)) largeHits_.push_back(i);
            }
        };
        forCells(cells, [&](uint32_t b) { visit(t.buckets[b]); });
    }
    if (meets(t.alwaysTags))
        for (const uint32_t i : t.always)
            if (test(i)) largeHits_.push_back(i);
    if (largeHits_.size() > 1) std::sort(largeHits_.begin(), largeHits_.end());
    for (const uint32_t i : largeHits_) take(i);
    return out.size() - before;
}

std::size_t OverlapGrid::query(const Vec3& p, float r, std::vector<Collider*>& out) {
    const bool whole = wholeList(p, r);
    if (!whole && !all_.filed) fileAll(all_, false);
    return answer<false>(all_, whole, p, r, out, 0);
}

std::size_t OverlapGrid::query(const Vec3& p, float r, std::vector<Collider*>& out, uint32_t mask) {
    const bool whole = wholeList(p, r);
    if (!whole && !tagged_.filed) fileAll(tagged_, true);
    return answer<true>(tagged_, whole, p, r, out, mask);
}

}  // namespace throng
