#pragma once
// A JSON tree kept as leaves in the table `tree(path, v)` of one SQLite database: the hosted
// tree on the server side and the device's cached copy share this layout. Changes must run
// inside the caller's SqliteTransaction so a write lands whole or not at all.
#include <nlohmann/json.hpp>
#include <string>

#include "backend/core/Sqlite.h"
#include "backend/core/TreePath.h"

namespace hosted {

class TreeStore {
public:
    explicit TreeStore(Connection& connection);

    // The leaves at and below path.
    LeafMap ReadRegion(const std::string& path);
    nlohmann::json Read(const std::string& path) { return Unflatten(path, ReadRegion(path)); }
    bool Exists(const std::string& path);

    // Replaces the value at path (null removes it); leaves at ancestors of path give way.
    void Set(const std::string& path, const nlohmann::json& value);
    // Replaces the leaves at and below path by the given ones (a copy of another tree's region).
    void ReplaceRegion(const std::string& path, const LeafMap& leaves);

private:
    void DeleteRegion(const std::string& path);
    void Insert(const LeafMap& leaves);

    Connection& m_db;
};

}  // namespace hosted
