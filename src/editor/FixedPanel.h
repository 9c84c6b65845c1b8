#pragma once
// The editor's panels are fixed windows at places the editor lays out (the
// ImGui we build on has no docking): one call opens one, to be closed with
// ImGui::End() as any window is.

#include <imgui.h>

#include <functional>
#include <utility>

namespace editor {

inline void beginFixedPanel(const char* title, float x, float y, float w, float h, ImGuiWindowFlags extra = 0) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::Begin(title, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | extra);
}

// A panel's change asked for while it walks the scene is made after the
// walk, so the tree is never changed under it; this makes it, once.
inline void runDeferred(std::function<void()>& pending) {
    if (!pending) return;
    std::function<void()> fn = std::move(pending);
    pending = nullptr;
    fn();
}

}  // namespace editor
