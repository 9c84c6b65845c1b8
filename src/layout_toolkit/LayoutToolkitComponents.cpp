/*
 * Registers the toolkit's four component types, so that scene files can name them.
 */
#include "layout_toolkit/LayoutToolkitComponents.h"

#include "layout_toolkit/OrloCircle.h"
#include "layout_toolkit/OrloGrid.h"
#include "layout_toolkit/OrloLine.h"
#include "layout_toolkit/Rotate.h"

void registerLayoutToolkitComponents(throng::Registry& r) {
    r.add<OrloLine>();
    r.add<OrloGrid>();
    r.add<OrloCircle>();
    r.add<Rotate>();
}
