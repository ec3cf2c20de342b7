#pragma once
// Reading the game's JSON texts: tables (a bare array of row objects) and single records.
// Parsing never throws; a text that is not JSON gives nullopt.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonFields.h"

namespace JsonHelper {

using Json = JsonFields::Json;

// Parses a JSON text (a leading UTF-8 byte-order mark is skipped). Keys repeated inside one
// object are appended to `duplicateKeys` when given; the last value of such a key wins.
std::optional<Json> Parse(std::string_view text, std::vector<std::string>* duplicateKeys = nullptr);

// The rows of a table text: one entry per array element, nullopt for an element that is null.
// nullopt for the whole table when the text is not JSON, not an array, or holds an element
// that is neither an object nor null. `tag` prefixes the diagnostics of badly typed fields.
template <JsonFields::Record T>
std::optional<std::vector<std::optional<T>>> FromJson(
    std::string_view json, std::string_view tag,
    std::vector<std::string>* duplicateKeys = nullptr) {
    std::optional<Json> root = Parse(json, duplicateKeys);
    if (!root || !root->is_array()) return std::nullopt;
    for (const Json& element : *root)
        if (!element.is_object() && !element.is_null()) return std::nullopt;
    std::vector<std::optional<T>> rows;
    rows.reserve(root->size());
    for (const Json& element : *root) {
        if (element.is_null()) {
            rows.emplace_back();
            continue;
        }
        T row{};
        JsonFields::ReadRecord(element, row, tag);
        rows.emplace_back(std::move(row));
    }
    return rows;
}

// One record from a JSON object text; nullopt when the text is not a JSON object ("null"
// included). Missing keys keep the record's defaults, unknown keys are ignored.
template <JsonFields::Record T>
std::optional<T> RecordFromJson(std::string_view json, std::string_view tag) {
    std::optional<Json> root = Parse(json);
    if (!root || !root->is_object()) return std::nullopt;
    T record{};
    JsonFields::ReadRecord(*root, record, tag);
    return record;
}

// The compact JSON text of a record, fields in declaration order.
template <JsonFields::Record T>
std::string ToJson(const T& record) {
    return JsonFields::WriteRecord(record).dump();
}

}  // namespace JsonHelper
