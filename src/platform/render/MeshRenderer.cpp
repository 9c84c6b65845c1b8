#include "platform/render/MeshRenderer.h"

#include "platform/render/LookTable.h"

namespace throng {

namespace {

// "unknown look 'x' (the looks are: a, b, c)"
void mustBeIn(const Json& value, bool known, const char* what, const std::vector<std::string>& names) {
    if (known) return;
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    throw FieldError("unknown " + std::string(what) + " " + value.dump() + " (the " + what + "s are: " + list + ")");
}

}  // namespace

void MeshRenderer::describe(Table<MeshRenderer>& t) {
    t.setting("mesh", &MeshRenderer::mesh).tooltip("Look name, from the look table").check([](const Json& v) {
        const LookTable& table = LookTable::global();
        mustBeIn(v, table.findLook(v.get<std::string>()) != nullptr, "look", table.lookNames());
    });
    t.setting("material", &MeshRenderer::material)
        .tooltip("Material name, from the look table")
        .check([](const Json& v) {
            const LookTable& table = LookTable::global();
            mustBeIn(v, table.findMaterial(v.get<std::string>()) != nullptr, "material", table.materialNames());
        });
    t.setting("tint", &MeshRenderer::tint);
}

}  // namespace throng
