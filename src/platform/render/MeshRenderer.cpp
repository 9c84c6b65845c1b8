/*
 * Describes the component's settings to the scene table and refuses a mesh name that the global
 * look table lacks, so looks must be added before a scene using them is read.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/LookTable.h"

namespace throng {

void MeshRenderer::describe(Table<MeshRenderer>& t) {
    t.setting("mesh", &MeshRenderer::mesh).tooltip("Look name, from the look table").check([](const Json& v) {
        const LookTable& table = LookTable::global();
        if (table.findLook(v.get<std::string>())) return;
        std::string list;
        // Only names after the first get a comma before them: "cube, cylinder, quad, sphere" for
        // the unit shapes.
        for (const std::string& n : table.lookNames()) list += (list.empty() ? "" : ", ") + n;
        throw FieldError("unknown look " + v.dump() + " (the looks are: " + list + ")");
    });
    t.setting("material", &MeshRenderer::material).tooltip("Material name, from the look table");
    t.setting("tint", &MeshRenderer::tint);
}

}  // namespace throng
