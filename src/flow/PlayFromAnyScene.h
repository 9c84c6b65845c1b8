#pragma once
// In every level scene: a level started on its own (from the editor or the
// command line) has no shared interface, so it hands over to the core scene,
// which then loads whichever level the saved progress names.

#include "platform/scene/Table.h"

class PlayFromAnyScene final : public throng::Component {
    THRONG_COMPONENT(PlayFromAnyScene)

protected:
    void onEnable() override;
};
