#pragma once
// Marks the podium at the top of the ending stairs. No fields, no behaviour:
// the leader knows the podium by this component.

#include "platform/scene/Table.h"

class EndingPodium final : public throng::Component {
    THRONG_COMPONENT(EndingPodium)
};
