#pragma once
// Building the renderer's GL programs. Each program is one GLSL source
// (shaders/*.glsl, built into the binary as ShaderSources.h) holding both
// stages, the vertex stage under VERTEX_STAGE and the fragment stage under
// FRAGMENT_STAGE. The shaders keep to what GLSL ES 3.0 and GLSL 3.30 share,
// so only the version line, added here, differs on a phone. Needs a current
// GL context.

namespace throng {

// Compiles both stages of `source` and links them, `defines` put after the
// version line of both; a stage or link that fails is logged with `what`.
unsigned int linkProgram(const char* source, const char* defines, const char* what);

}  // namespace throng
