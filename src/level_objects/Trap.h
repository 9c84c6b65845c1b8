#pragma once
// Marks a trap. No fields, no behaviour: a runner that touches an object
// carrying it (with a collider) explodes.

#include "platform/scene/Table.h"

class Trap final : public throng::Component {
    THRONG_COMPONENT(Trap)
};
