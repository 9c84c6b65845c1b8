#pragma once
#include "platform/scene/Registry.h"

// Run control: the leader, swerve, first touch, follower and camera.
void registerRunComponents(throng::Registry& r);
