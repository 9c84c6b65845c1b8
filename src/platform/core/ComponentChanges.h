#pragma once
// A count of the changes to any object's component list (a component added
// or removed), across every world: a cache of what many objects' components
// are (the overlap query's tags) asks it to know that none changed, where
// it would otherwise read each object's componentsVersion() in turn.

#include <cstdint>

namespace throng {

uint64_t componentListChanges();
// Called where a component joins or leaves an object's list.
void noteComponentListChange();

}  // namespace throng
