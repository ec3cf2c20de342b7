#include "backend/core/TreeStore.h"

namespace hosted {

namespace {
// Everything strictly below path sorts in [path + "/", path + "0"): '0' follows '/'.
std::string Below(const std::string& path) {
    return path + "/";
}
std::string Past(const std::string& path) {
    return path + "0";
}
}  // namespace

TreeStore::TreeStore(Connection& connection) : m_db(connection) {
    m_db.Exec(
        "CREATE TABLE IF NOT EXISTS tree(path TEXT PRIMARY KEY, v TEXT NOT NULL) WITHOUT ROWID");
}

LeafMap TreeStore::ReadRegion(const std::string& path) {
    LeafMap leaves;
    if (path.empty()) {
        auto s = m_db.Prepare("SELECT path, v FROM tree");
        while (s.Step()) leaves.emplace(s.Text(0), s.Text(1));
        return leaves;
    }
    auto s = m_db.Prepare("SELECT path, v FROM tree WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    s.Bind(1, path).Bind(2, Below(path)).Bind(3, Past(path));
    while (s.Step()) leaves.emplace(s.Text(0), s.Text(1));
    return leaves;
}

bool TreeStore::Exists(const std::string& path) {
    if (path.empty()) return m_db.Prepare("SELECT 1 FROM tree LIMIT 1").Step();
    auto s =
        m_db.Prepare("SELECT 1 FROM tree WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1");
    s.Bind(1, path).Bind(2, Below(path)).Bind(3, Past(path));
    return s.Step();
}

void TreeStore::Set(const std::string& path, const nlohmann::json& value) {
    for (const std::string& ancestor : Ancestors(path))
        m_db.Prepare("DELETE FROM tree WHERE path = ?1").Bind(1, ancestor).Run();
    DeleteRegion(path);
    LeafMap leaves;
    Flatten(path, value, &leaves);
    Insert(leaves);
}

void TreeStore::ReplaceRegion(const std::string& path, const LeafMap& leaves) {
    DeleteRegion(path);
    LeafMap inside;
    for (const auto& [leafPath, text] : leaves)
        if (IsAtOrBelow(leafPath, path)) inside.emplace(leafPath, text);
    Insert(inside);
}

void TreeStore::DeleteRegion(const std::string& path) {
    if (path.empty()) {
        m_db.Exec("DELETE FROM tree");
        return;
    }
    m_db.Prepare("DELETE FROM tree WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
        .Bind(1, path)
        .Bind(2, Below(path))
        .Bind(3, Past(path))
        .Run();
}

void TreeStore::Insert(const LeafMap& leaves) {
    for (const auto& [leafPath, text] : leaves)
        m_db.Prepare("INSERT INTO tree(path, v) VALUES(?1, ?2)")
            .Bind(1, leafPath)
            .Bind(2, text)
            .Run();
}

}  // namespace hosted
