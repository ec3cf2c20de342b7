#include "framework/MnTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace mn_detail {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> raw(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = (status == 0 && raw) ? std::string(raw.get()) : std::string(type.name());
    // Anonymous namespaces are a C++ detail with no counterpart in the documented names.
    static const std::string anonymous = "(anonymous namespace)::";
    for (std::size_t at; (at = name.find(anonymous)) != std::string::npos;)
        name.erase(at, anonymous.size());
    for (std::size_t at; (at = name.find("::")) != std::string::npos;) name.replace(at, 2, ".");
    return name;
}

}  // namespace mn_detail
