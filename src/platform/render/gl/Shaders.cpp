/*
 * Builds a GL program from one source text by compiling it twice, once per stage, and linking the
 * results. Failures are logged with the driver's message, and the program's name is returned
 * either way.
 */
#include "platform/render/gl/Shaders.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/core/Log.h"

namespace throng {

namespace {

#ifdef THRONG_GLES
constexpr const char* kVersion = "#version 300 es\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

GLuint compile(GLenum kind, const char* source, const char* defines, const char* what) {
    const GLuint s = glCreateShader(kind);
    const char* stage = kind == GL_VERTEX_SHADER ? "#define VERTEX_STAGE 1\n" : "#define FRAGMENT_STAGE 1\n";
    // GL joins the parts in this order, as the version line must come before any other code. Null
    // lengths mean each part ends at its terminating zero, and non-empty defines need their own
    // final newline.
    const char* parts[4] = {kVersion, stage, defines, source};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048];
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        log().error("render: {} shader: {}", what, text);
    }
    return s;
}

}  // namespace

unsigned int linkProgram(const char* source, const char* defines, const char* what) {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, source, defines, what);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, source, defines, what);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048];
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log().error("render: {} shader program: {}", what, text);
    }
    // The shaders are still attached, so GL only marks them here and frees them once the program
    // is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

}  // namespace throng
