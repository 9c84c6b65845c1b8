#pragma once
// Building the renderer's GL programs. The shaders keep to what GLSL ES 3.0
// and GLSL 3.30 share, so only the version line, added here, differs on a
// phone. Needs a current GL context.

namespace throng {

// Compiles and links a program from its two stages, `defines` put after the
// version line of both; a stage or link that fails is logged with `what`.
unsigned int linkProgram(const char* vertex, const char* fragment, const char* defines, const char* what);

}  // namespace throng
