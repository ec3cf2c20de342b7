#pragma once
// The configuration groups as a form: the three groups' weights and balance values, checked
// before they are written to "app/config", and the differences between two saved versions.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace console {

inline constexpr const char* kGroups[] = {"A", "B", "C"};

struct BalanceField {
    const char* name;
    bool integer;
    bool nonZero;  // a divisor in the balance formulas
    double least;  // smallest value allowed
    double most;   // largest value allowed
};

const std::vector<BalanceField>& BalanceFields();

// Form names: "configIndex", "rate_A" … "rate_C", "A_<field>" … "C_<field>".
// The configuration with the form's values put in, or nullopt with every problem in *errors.
std::optional<nlohmann::json> ApplyConfigForm(const nlohmann::json& current,
                                              const std::map<std::string, std::string>& form,
                                              std::vector<std::string>* errors);

struct DiffLine {
    std::string path;    // slash-separated
    std::string before;  // JSON text; empty when absent
    std::string after;
};

std::vector<DiffLine> DiffConfigs(const nlohmann::json& before, const nlohmann::json& after);

}  // namespace console
