#pragma once
// Facts about the running application that game code may ask.

#include <string_view>

namespace throng {

// The platform the game believes it runs on. The shipped game and headless
// runs report a phone, so the touch path of input is the one taken; only an
// in-app editor reports a desktop editor.
enum class Platform { Android, IPhonePlayer, LinuxPlayer, OSXEditor, WindowsEditor, LinuxEditor };

std::string_view platformName(Platform p);

struct Application {
    Platform platform = Platform::Android;
    bool isPlaying = true;     // false while a scene is only being edited
    int targetFrameRate = -1;  // -1: the platform's default; a window honours it
    bool isDesktopEditor() const { return platform == Platform::OSXEditor || platform == Platform::WindowsEditor; }
};

}  // namespace throng
