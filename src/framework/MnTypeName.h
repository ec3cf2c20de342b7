#pragma once
// The full type name of a class as the game's documents write it: namespaces joined by dots
// ("XLib.XAdmobManager"). Manager objects and singleton errors are named with it.
#include <string>
#include <typeinfo>

namespace mn_detail {
std::string DemangledTypeName(const std::type_info& type);
}  // namespace mn_detail

template <class T>
const std::string& MnTypeName() {
    static const std::string name = mn_detail::DemangledTypeName(typeid(T));
    return name;
}
