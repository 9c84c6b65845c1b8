#pragma once
// The look table: what a MeshRenderer's `mesh` and `material` names mean.
// Plain data with no GL, so headless runs link it too: the game fills it at
// start, as it registers its components; the scene loader refuses names
// that are not in it; the GL world pass draws from it.
//
// A model is a mesh, made once by the renderer from its build function, or
// for a track model made along the object's TrackSpline. A look is one or
// more parts (a model placed in the object's frame, with a colour and
// shading of its own or the material's) and how the object as a whole is
// drawn: sized by its box, posed, with a shadow, or as a particle effect.
// A material is the colour and gloss a look's parts take by default.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Meshes.h"

namespace throng {

// What the world shader paints over a part's colour (LookPart::shading.x).
enum Pattern : int {
    kPlain = 0,
    kGrass = 1,   // mown bands across the way, by world z
    kChecks = 2,  // checks over the shape's own x and z, shading.y and .z per unit
    kTrack = 3,   // kerbs, lines and bands over a track model's uv
    kHazard = 4,  // stripes along the shape's x, shading.y per unit
};

// The engine's unit shapes, in every table at these ids.
enum BuiltInModel : int { kCubeModel = 0, kSphereModel = 1, kQuadModel = 2, kCylinderModel = 3 };

struct Model {
    std::string name{};
    std::function<MeshData()> build{};  // unused by a track model
    // Drawn by the posing program, which moves each vertex by the body part
    // its uv.x names (see the world shader's FIGURE stage), plain and matte:
    // no pattern or gloss.
    bool posed = false;
    // Made along the object's TrackSpline instead: a ribbon `halfWidth` to
    // each side, `lift` above the line.
    bool track = false;
    float trackHalfWidth = 0;
    float trackLift = 0;
    // A cheaper stand-in for far away: where an instance of this model
    // stands less than `farPixels` tall on the screen (the model's height at
    // its place), model `farModel` is drawn instead (-1: none). A posed
    // model's stand-in is posed too, by the same body parts.
    int farModel = -1;
    float farPixels = 0;
};

// How a part moves by itself, by game time, on top of its object.
struct PartMotion {
    enum Kind { None, Hover };
    Kind kind = None;
    // Hover: rises and falls `bob` at `bobRate` and turns about the
    // object's y at `turnRate`, each object at a phase of its own.
    float bob = 0, bobRate = 0, turnRate = 0;

    static PartMotion hover(float bob, float bobRate, float turnRate) { return {Hover, bob, bobRate, turnRate}; }
};

struct LookPart {
    int model = kCubeModel;
    Mat4 local{1.0f};
    // A colour of its own (alpha < 0: the material's, times the tint).
    Color color{0, 0, 0, -1};
    // Pattern, the pattern's two scales, gloss (0: the material's;
    // negative: glows, unlit; above 0.75: cut facets).
    Vec4 shading{0};
    PartMotion motion{};
};

// A part's place in its object's frame: moved by `offset`, turned by the
// Euler angles, then scaled.
Mat4 placed(Vec3 offset, Vec3 scale, Vec3 eulerDegrees = {});

enum class EffectKind { None, Burst, Confetti };

struct Look {
    std::vector<LookPart> parts{};
    // Sized by the object's own box collider when it has one.
    bool sizeFromBox = false;
    // Takes its pose from the animators at and above the object.
    bool posed = false;
    // A blob shadow under it, this wide (times the object's scale) and dark
    // (0: none).
    float shadowRadius = 0;
    float shadowAlpha = 0;
    // As wide as the box collider on the object's parent: for a width other
    // than `nominalWidth`, the parts come from `partsForWidth`.
    std::function<std::vector<LookPart>(float width)> partsForWidth{};
    float nominalWidth = 0;
    // Drawn as particles aged from when the object shows, not as parts.
    EffectKind effect = EffectKind::None;
    // Nothing stands behind it (the ground): its opaque parts are drawn after
    // every other opaque model, so what hides it is there first and its
    // hidden pixels are never shaded.
    bool backdrop = false;
};

struct Material {
    Color color{1, 1, 1, 1};
    float gloss = 0;  // negative: glows, unlit
    // A soft glow drawn around the object, `haloLift` up its y (size 0: none).
    float haloSize = 0;
    float haloAlpha = 0;
    float haloLift = 0;
};

class LookTable {
public:
    // The process's table. Filled at start, before the first window opens:
    // the renderer makes every model once.
    static LookTable& global();

    // The unit shapes as models and as looks of the same names ("cube",
    // "sphere", "quad", "cylinder"), and the "default" material.
    LookTable();

    // Returns the model's id; the name must be new.
    int addModel(Model model);
    // A look or material of a name already there replaces it. Every part's
    // model must be in the table.
    void addLook(const std::string& name, Look look);
    void addMaterial(const std::string& name, Material material);

    // The id of a model added before; a name not in the table is a
    // programmer's error.
    int modelId(const std::string& name) const;
    const std::vector<Model>& models() const { return models_; }

    // Null when the name is not in the table.
    const Look* findLook(const std::string& name) const;
    const Material* findMaterial(const std::string& name) const;
    // What an unknown name is drawn as: the cube, the default material.
    const Look& lookOr(const std::string& name) const;
    const Material& materialOr(const std::string& name) const;

    // The looks' names, sorted, for error messages.
    std::vector<std::string> lookNames() const;

private:
    std::vector<Model> models_;
    std::unordered_map<std::string, Look> looks_;
    std::unordered_map<std::string, Material> materials_;
};

}  // namespace throng
