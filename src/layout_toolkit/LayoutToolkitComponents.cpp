#include "layout_toolkit/LayoutToolkitComponents.h"

#include "layout_toolkit/OrloLine.h"

void registerLayoutToolkitComponents(throng::Registry& r) { r.add<OrloLine>(); }
