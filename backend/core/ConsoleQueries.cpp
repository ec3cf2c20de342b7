#include "backend/core/ConsoleQueries.h"

#include <algorithm>
#include <cctype>

#include "backend/core/PostgresStore.h"
#include "backend/core/ServerStore.h"

namespace hosted {

namespace {
constexpr std::int64_t kMaxRows = 50000;
}

std::optional<AccountRecord> ServerStore::FindAccountByEmail(const std::string& email) {
    auto s = m_db.Prepare("SELECT uid FROM accounts WHERE email = ?1 AND email <> '' LIMIT 1");
    s.Bind(1, email);
    if (!s.Step()) return std::nullopt;
    return FindAccount(s.Text(0));
}

std::vector<Store::AnalyticsRow> ServerStore::AnalyticsAfter(std::int64_t afterId,
                                                             std::int64_t limit) {
    std::vector<AnalyticsRow> rows;
    auto s = m_db.Prepare(
        "SELECT id, received_at, uid, line FROM analytics WHERE id > ?1 ORDER BY id LIMIT ?2");
    s.Bind(1, afterId).Bind(2, limit);
    while (s.Step()) rows.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3)});
    return rows;
}

std::optional<AccountRecord> PostgresStore::FindAccountByEmail(const std::string& email) {
    const Rows found =
        Query("SELECT uid FROM backend_accounts WHERE email = $1 AND email <> '' LIMIT 1", {email});
    if (found.empty()) return std::nullopt;
    return FindAccount(found[0][0]);
}

std::vector<Store::AnalyticsRow> PostgresStore::AnalyticsAfter(std::int64_t afterId,
                                                               std::int64_t limit) {
    std::vector<AnalyticsRow> rows;
    for (auto& row : Query("SELECT id, received_at, uid, line FROM backend_analytics WHERE id > $1"
                           " ORDER BY id LIMIT $2",
                           {std::to_string(afterId), std::to_string(limit)}))
        rows.push_back(
            {std::stoll(row[0]), std::stoll(row[1]), std::move(row[2]), std::move(row[3])});
    return rows;
}

std::optional<Reply> ConsoleQuery(Store& store, const std::string& op, const nlohmann::json& body) {
    if (op == "admin/account") {
        std::optional<AccountRecord> account;
        if (body.contains("uid") && body["uid"].is_string()) {
            account = store.FindAccount(body["uid"].get<std::string>());
        } else if (body.contains("email") && body["email"].is_string()) {
            std::string email = body["email"].get<std::string>();
            std::transform(email.begin(), email.end(), email.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            account = store.FindAccountByEmail(email);
        } else {
            return ErrorReply(400, wire::kBadRequest, "A uid or an email is needed");
        }
        Reply r;
        r.body["account"] = nullptr;
        if (account)
            r.body["account"] = {{"uid", account->uid},
                                 {"email", account->email},
                                 {"providers", account->providers}};
        return r;
    }
    if (op == "admin/analyticsAfter") {
        const auto after = body.value("after", std::int64_t{0});
        const auto limit =
            std::clamp(body.value("limit", std::int64_t{1000}), std::int64_t{1}, kMaxRows);
        Reply r;
        r.body["rows"] = nlohmann::json::array();
        for (auto& row : store.AnalyticsAfter(after, limit))
            r.body["rows"].push_back({{"id", row.id},
                                      {"receivedAt", row.receivedAt},
                                      {"uid", std::move(row.uid)},
                                      {"line", std::move(row.line)}});
        return r;
    }
    return std::nullopt;
}

}  // namespace hosted
