#pragma once
// Keeps the horizontal field of view of a 3D camera whatever the screen's
// shape, by deriving the vertical one from the screen's width and height.
// Runs while a scene is edited too, so the editor shows what a phone shows.

#include "platform/render/Camera.h"
#include "platform/scene/Table.h"

class MatchWidth : public throng::Component {
    THRONG_COMPONENT(MatchWidth)
public:
    float sceneWidth = 10;
    float horizontalFoV = 60;
    bool is3DCamera = false;

    static void describe(throng::Table<MatchWidth>& t) {
        t.setting("sceneWidth", &MatchWidth::sceneWidth).tooltip("Kept for the level files; nothing reads it");
        t.setting("horizontalFoV", &MatchWidth::horizontalFoV).tooltip("Horizontal field of view to keep, degrees");
        t.setting("is3DCamera", &MatchWidth::is3DCamera).tooltip("Only a 3D camera has its field of view driven");
        t.state("_camera", &MatchWidth::_camera);
        t.runInEditor();
    }

protected:
    void onStart() override;
    void onFrame() override;

private:
    throng::Ref<throng::Camera> _camera;
};
