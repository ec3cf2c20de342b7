/*
 * Looks names up in the value's enumeration. An unnamed 42 gives "42" from Name() but nothing from
 * NameView(), since a view can't own freshly made text.
 */
#include "framework/StateValue.h"

std::string StateValue::Name() const {
    if (!_enum) return {};
    const std::string* name = _enum->Find(_value);
    return name ? *name : std::to_string(_value);
}

std::string_view StateValue::NameView() const {
    if (!_enum) return {};
    const std::string* name = _enum->Find(_value);
    return name ? std::string_view(*name) : std::string_view();
}
