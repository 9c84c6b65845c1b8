#pragma once
// A scene's physics settings: gravity and the layer pairs that never touch.
// Applied to the world's physics when the object is created.

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Table.h"

namespace throng {

// Two collider layers, each a whole number 0 to 31; written [a, b].
struct LayerPair {
    int a = 0, b = 0;
};

template <>
struct FieldCodec<LayerPair> {
    static constexpr int kLayers = 32;
    static std::string typeName() { return "layer pair"; }
    static Json dump(const LayerPair& p, const DumpContext&) { return Json::array({p.a, p.b}); }
    static void load(LayerPair& p, const Json& j, LoadContext&) {
        if (!j.is_array() || j.size() != 2)
            throw FieldError("expected a pair of layers [a, b], got " + detail::jsonKind(j));
        p.a = layer(j[0]);
        p.b = layer(j[1]);
    }
    static void copy(LayerPair& d, const LayerPair& s, const CloneMap&) { d = s; }

private:
    // The range is checked on the double, before any conversion: a number
    // that no int holds must be refused, not converted.
    static int layer(const Json& v) {
        if (!v.is_number()) throw FieldError("expected a layer number, got " + detail::jsonKind(v));
        const double x = v.get<double>();
        if (!(x >= 0 && x < kLayers) || std::floor(x) != x)
            throw FieldError("layer " + Json(v).dump() + " is not a collider layer (layers are whole numbers 0 to 31)");
        return static_cast<int>(x);
    }
};

class PhysicsSettings final : public Component {
    THRONG_COMPONENT(PhysicsSettings)
public:
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // Each entry [a, b]: colliders of layer a and layer b pass through each
    // other and report no contact (the overlap query still sees both).
    std::vector<LayerPair> ignoredLayerPairs;

    static void describe(Table<PhysicsSettings>& t) {
        t.setting("gravity", &PhysicsSettings::gravity).tooltip("Metres per second squared");
        t.setting("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs)
            .tooltip("Pairs of collider layers (0 to 31) that never touch, e.g. [[8, 8]]");
    }

protected:
    void onCreate() override {
        PhysicsWorld& p = PhysicsWorld::of(world());
        p.setGravity(gravity);
        for (const LayerPair& pair : ignoredLayerPairs) p.setLayersCollide(pair.a, pair.b, false);
    }
};

}  // namespace throng
