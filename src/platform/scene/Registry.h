#pragma once
// The component types that scene files may name, by their type name.

#include <map>
#include <string>
#include <string_view>

#include "platform/scene/Table.h"

namespace throng {

class Registry {
public:
    static Registry& global();

    template <class T>
    void add() {
        const TypeInfo& info = typeInfoOf<T>();
        types_[info.name] = &info;
    }
    const TypeInfo* find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second;
    }
    const std::map<std::string, const TypeInfo*, std::less<>>& all() const { return types_; }

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

// The engine's own component types (spline, animator, bodies, colliders...).
void registerEngineComponents(Registry& r);

}  // namespace throng
