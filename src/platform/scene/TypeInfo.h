#pragma once
// What the engine knows about a component type: its name, the callbacks it
// overrides, how to make one, and its table of fields and operations. Built
// once per type from the type's `describe(Table<T>&)`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace throng {

class Component;
class FieldDesc;
class OperationDesc;

struct TypeInfo {
    std::string name;
    uint32_t callbacks = 0;
    uint32_t contacts = 0;  // ContactBits: the contact callbacks it overrides
    std::unique_ptr<Component> (*create)() = nullptr;
    std::vector<std::unique_ptr<FieldDesc>> fields;
    std::vector<std::unique_ptr<OperationDesc>> operations;
    bool runInEditor = false;

    const FieldDesc* findField(std::string_view n) const;
    const OperationDesc* findOperation(std::string_view n) const;
};

template <class T>
const TypeInfo& typeInfoOf();

}  // namespace throng
