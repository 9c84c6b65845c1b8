# Writes OUTPUT, a header with each GLSL file of SOURCES (a |-list) as a
# NUL-ended char array named k<Name>Shader after the file's stem, so the
# game carries its shaders in the binary and runs from any folder.
#   cmake -DOUTPUT=ShaderSources.h -DSOURCES="a.glsl|b.glsl" -P EmbedShaders.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(text "#pragma once\n// Made by cmake/EmbedShaders.cmake from src/platform/render/gl/shaders/; do not edit.\n\nnamespace throng::shaders {\n")
foreach(source IN LISTS SOURCES)
    get_filename_component(stem "${source}" NAME_WE)
    string(SUBSTRING "${stem}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${stem}" 1 -1 rest)
    file(READ "${source}" bytes HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
    string(APPEND text "\ninline constexpr char k${first}${rest}Shader[] = {${bytes}'\\0'};\n")
endforeach()
string(APPEND text "\n}  // namespace throng::shaders\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
