# The web build: the same engine, game and `throng` command compiled to
# WebAssembly by Emscripten (tools/web.sh configures it with Debian's emcmake
# and sets the cache and the dependencies up). Two programs come out of it:
#
# - the game page (index.html, throng.js, throng.wasm, throng.data with the
#   assets, the manifest and the icon) in THRONG_WEB_OUT, drawing with WebGL2
#   through the web backend (WebWindow, WebPointer, the Web Audio output,
#   navigator.vibrate), its progress in the browser's IndexedDB;
# - the `throng` command for Node (throng-node.js), reading the machine's
#   files through NODERAWFS, so that `simulate` plays the repo's scenes and
#   traces as the desktop binary does.
#
# Emscripten's ports need the internet, so nothing here uses one: the header
# only libraries come from Debian's include folders through a staging folder
# of links (THRONG_WEB_INCLUDE), Bullet from its Debian sources built with
# emcc (THRONG_WEB_BULLET, an install prefix).

set(THRONG_WEB_INCLUDE "" CACHE PATH "Staging folder of links to the header-only libraries")
set(THRONG_WEB_BULLET "" CACHE PATH "Install prefix of Bullet built with emcc")
set(THRONG_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page is written")
if(NOT IS_DIRECTORY "${THRONG_WEB_INCLUDE}" OR NOT IS_DIRECTORY "${THRONG_WEB_BULLET}/include/bullet")
    message(FATAL_ERROR "The web build needs THRONG_WEB_INCLUDE and THRONG_WEB_BULLET (tools/web.sh sets them)")
endif()

# The coroutines come through web/compat/coroutine, from libc++'s
# experimental header, which clang 14 warns is going away (not in this
# toolchain, which is fixed).
add_compile_options(-Wall -Wextra -Wpedantic -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The libraries the desktop finds as packages, as targets of the same names.
add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE "${THRONG_WEB_INCLUDE}" "${CMAKE_CURRENT_SOURCE_DIR}/web/compat")
target_compile_definitions(web_headers INTERFACE FMT_HEADER_ONLY)
add_library(web_bullet INTERFACE)
target_include_directories(web_bullet SYSTEM INTERFACE "${THRONG_WEB_BULLET}/include/bullet")
target_link_libraries(web_bullet INTERFACE "${THRONG_WEB_BULLET}/lib/libBulletDynamics.a"
                                           "${THRONG_WEB_BULLET}/lib/libBulletCollision.a"
                                           "${THRONG_WEB_BULLET}/lib/libLinearMath.a")

# The engine, with the web's devices in place of SDL's.
file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/src/platform/render/gl/")
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/Sdl[A-Za-z]*\\.cpp$")
list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/audio/Audio.cpp)
add_library(throng_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(throng_platform PUBLIC src)
target_compile_definitions(throng_platform PUBLIC GLM_ENABLE_EXPERIMENTAL SPDLOG_FMT_EXTERNAL)
target_link_libraries(throng_platform PUBLIC web_headers PRIVATE web_bullet)

# WebGL2 is OpenGL ES 3.0: the same renderer, the ES version line.
file(GLOB_RECURSE GL_SOURCES CONFIGURE_DEPENDS src/platform/render/gl/*.cpp)
list(REMOVE_ITEM GL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/render/gl/Window.cpp)
add_library(throng_gl STATIC ${GL_SOURCES})
target_link_libraries(throng_gl PUBLIC throng_platform)
target_compile_definitions(throng_gl PRIVATE THRONG_GLES)
throng_embed_shaders(throng_gl)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
    src/run/*.cpp src/crowd/*.cpp src/level_objects/*.cpp src/flow/*.cpp src/layout_toolkit/*.cpp src/game/*.cpp)
add_library(throng_game STATIC ${GAME_SOURCES})
target_link_libraries(throng_game PUBLIC throng_platform)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/app/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/app/Play.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/app/EditorCommand.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/app/WebMain.cpp)
add_library(throng_app STATIC ${APP_SOURCES})
target_link_libraries(throng_app PUBLIC throng_game)
target_compile_definitions(throng_app PUBLIC THRONG_SOURCE_ASSETS="${CMAKE_CURRENT_SOURCE_DIR}/assets")
add_library(throng_play STATIC src/app/Play.cpp)
target_link_libraries(throng_play PUBLIC throng_app throng_gl)

# Both programs grow their memory and throw C++ exceptions; neither uses a
# port. The page loads the wasm asynchronously; Node compiles it at once
# (3.1.6's loader would fetch() a path, which Node's fetch refuses).
set(WEB_LIBRARY ${CMAKE_CURRENT_SOURCE_DIR}/web/library.js)
set(WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB "--js-library=${WEB_LIBRARY}")

# The command for Node: `node throng-node.js simulate 0 --input ...`. It has
# no editor (Dear ImGui is desktop only); play opens no window there.
add_executable(throng_node src/app/main.cpp)
target_compile_definitions(throng_node PRIVATE THRONG_NO_EDITOR)
target_link_libraries(throng_node PRIVATE throng_play)
set_target_properties(throng_node PROPERTIES OUTPUT_NAME throng-node SUFFIX ".js")
target_link_options(throng_node PRIVATE ${WEB_LINK} -sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0
                    -sEXIT_RUNTIME=1)

# The page.
set(WEB_SHELL ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html)
set(WEB_PRE ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)
add_executable(throng_web src/app/WebMain.cpp)
target_link_libraries(throng_web PRIVATE throng_play)
set_target_properties(throng_web PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${THRONG_WEB_OUT})
target_link_options(throng_web PRIVATE ${WEB_LINK} -sENVIRONMENT=web -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sMINIFY_HTML=0 -lidbfs.js "--shell-file=${WEB_SHELL}" "--pre-js=${WEB_PRE}"
    "--preload-file=${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
    "--exclude-file=*.md"
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_throng_web_audio_fill,_throng_web_probe,_throng_web_pause_at,_throng_web_resume,_throng_web_paused -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
set_property(TARGET throng_web APPEND PROPERTY LINK_DEPENDS ${WEB_SHELL} ${WEB_PRE} ${WEB_LIBRARY})
set_property(TARGET throng_node APPEND PROPERTY LINK_DEPENDS ${WEB_LIBRARY})
# The files beside the page: the manifest and the icon.
add_custom_command(TARGET throng_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest
            ${CMAKE_CURRENT_SOURCE_DIR}/web/icon-192.png ${CMAKE_CURRENT_SOURCE_DIR}/web/icon-512.png ${THRONG_WEB_OUT})
