/*
 * Builds the name by which handler tables are searched for a state's method.
 */
#include "framework/MnHandlerTable.h"

#include <fmt/format.h>

std::string MnMethodName(const StateValue& state, std::string_view kind) {
    return fmt::format("{0}_{1}", state.Name(), kind);
}
