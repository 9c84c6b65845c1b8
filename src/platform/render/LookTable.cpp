/*
 * Holds the models, looks and materials and resolves the names and ids that refer to them. Models
 * sit in a vector and a model's id is its index there, so they are only ever appended, and a model
 * must be added before the looks or nearer models that refer to it. Looks and materials sit in
 * maps by name, where a later entry replaces an earlier one. The constructor adds the built-in
 * entries first, which fixes their ids and gives the fallback lookups something to return.
 */
#include "platform/render/LookTable.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assert.h"

namespace throng {

Mat4 placed(Vec3 offset, Vec3 scale, Vec3 eulerDegrees) {
    Mat4 m = glm::translate(Mat4(1.0f), offset);
    // Matrices apply from right to left: a vertex is scaled first, then turned, then moved, so the
    // offset is not stretched by the scale.
    if (eulerDegrees != Vec3(0)) m = m * glm::mat4_cast(vec::fromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

LookTable& LookTable::global() {
    static LookTable table;
    return table;
}

LookTable::LookTable() {
    // In the order of BuiltInModel.
    addModel({"cube", [] { return makeCube(); }});
    addModel({"sphere", [] { return makeSphere(); }});
    addModel({"quad", [] { return makeQuad(); }});
    addModel({"cylinder", [] { return makeCylinder(20); }});
    // A part given only its model id keeps the identity matrix and a colour of alpha -1, so these
    // looks take their colour from the material.
    for (int id : {kCubeModel, kSphereModel, kQuadModel, kCylinderModel})
        addLook(models_[static_cast<std::size_t>(id)].name, Look{{LookPart{id}}});
    addMaterial("default", {{0.85f, 0.85f, 0.85f, 1}});
}

int LookTable::addModel(Model model) {
    THRONG_ASSERT(std::none_of(models_.begin(), models_.end(), [&](const Model& m) { return m.name == model.name; }),
                  "a model of this name is in the look table already");
    if (model.farModel >= 0) {
        THRONG_ASSERT(static_cast<std::size_t>(model.farModel) < models_.size(),
                      "a model's far stand-in must be in the look table before it");
        THRONG_ASSERT(models_[static_cast<std::size_t>(model.farModel)].posed == model.posed,
                      "a model's far stand-in is drawn by the same program: posed alike");
    }
    models_.push_back(std::move(model));
    return static_cast<int>(models_.size()) - 1;
}

void LookTable::addLook(const std::string& name, Look look) {
    for (const LookPart& part : look.parts)
        THRONG_ASSERT(part.model >= 0 && static_cast<std::size_t>(part.model) < models_.size(),
                      "a look's part names a model that is not in the look table");
    // Replacing assigns into the existing map entry, so a pointer from findLook stays valid but
    // then shows the new look.
    looks_.insert_or_assign(name, std::move(look));
}

void LookTable::addMaterial(const std::string& name, Material material) { materials_.insert_or_assign(name, material); }

int LookTable::modelId(const std::string& name) const {
    for (std::size_t i = 0; i < models_.size(); ++i)
        if (models_[i].name == name) return static_cast<int>(i);
    THRONG_ASSERT(false, "no model of this name is in the look table");
    return kCubeModel;
}

const Look* LookTable::findLook(const std::string& name) const {
    auto it = looks_.find(name);
    return it != looks_.end() ? &it->second : nullptr;
}

const Material* LookTable::findMaterial(const std::string& name) const {
    auto it = materials_.find(name);
    return it != materials_.end() ? &it->second : nullptr;
}

const Look& LookTable::lookOr(const std::string& name) const {
    const Look* look = findLook(name);
    // The constructor adds "cube" and no method erases looks, so at() finds it.
    return look ? *look : looks_.at("cube");
}

const Material& LookTable::materialOr(const std::string& name) const {
    const Material* material = findMaterial(name);
    return material ? *material : materials_.at("default");
}

std::vector<std::string> LookTable::lookNames() const {
    std::vector<std::string> names;
    names.reserve(looks_.size());
    for (const auto& [name, look] : looks_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace throng
