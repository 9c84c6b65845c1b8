#pragma once
// A spinner: during play it turns its object steadily about the object's
// own up axis (a saw, a fan).

#include "platform/scene/Table.h"

class Rotate : public throng::Component {
    THRONG_COMPONENT(Rotate)
public:
    // Degrees per second; positive turns +z toward +x, negative the other way.
    float Speed = 90.0f;

    static void describe(throng::Table<Rotate>& t) { t.setting("Speed", &Rotate::Speed); }

protected:
    void onFrame() override;
};
