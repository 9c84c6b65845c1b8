#include "crowd/CrowdComponents.h"

void registerCrowdComponents(throng::Registry& r) { (void)r; }
