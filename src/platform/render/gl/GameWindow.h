#pragma once
// The window the game is played in on the platform it was built for: the
// SDL window with its GL 3.3 context on the desktop (GlWindow, Window.cpp),
// the page's canvas with a WebGL2 context in a browser (WebWindow,
// WebWindow.cpp). Play opens its window through this, so it has no branch
// for the platform.

#include <memory>
#include <string>

#include "platform/render/Window.h"

namespace throng {

// Null, with `error` set, when the window cannot be had. A browser's page
// has one size, its canvas's, and is always the whole page: `width`,
// `height` and `fullscreen` are the desktop window's.
std::unique_ptr<Window> openGameWindow(const std::string& title, int width, int height, std::string& error,
                                       bool fullscreen);

}  // namespace throng
