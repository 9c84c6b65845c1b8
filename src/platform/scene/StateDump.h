#pragma once
// The state dump: every object of every loaded scene, in scene load order and
// then depth-first in child order, with its transforms and every table field
// of every component (settings and run-time state) in declaration order.
// Same run, same dump, byte for byte.

#include <string>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

namespace throng {

Json dumpState(const World& world);
// A time in seconds as the dump writes one: a whole number as an integer,
// -0 as 0, one that is not finite as null.
Json dumpTime(double seconds);
// Dumps a single field of a component by name ("Type.field" on `path`);
// returns null when the path, the component or the field is absent.
Json dumpField(const World& world, std::string_view path, std::string_view type, std::string_view field);

}  // namespace throng
