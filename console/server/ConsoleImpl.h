#pragma once
// The console's insides, shared by its request handling (Console.cpp) and its pages
// (ConsolePages.cpp). Everything here runs under `mutex`: one request at a time, since the
// stores' connections are single-threaded and an operators' console has few users.
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/core/Service.h"
#include "backend/core/Sqlite.h"
#include "console/server/AnalyticsRollup.h"
#include "console/server/Console.h"
#include "console/server/ConsoleStore.h"
#include "server/HttpServer.h"
#include "service/InboxStore.h"

namespace console {

struct Session {
    std::string tokenHash;
    std::string operatorName;
    std::string csrf;
};

using Form = std::map<std::string, std::string>;
using httpserver::Request;
using httpserver::Response;

struct Console::Impl {
    hosted::Service* backend = nullptr;
    ConsoleOptions options;
    std::unique_ptr<ConsoleStore> store;
    std::unique_ptr<AnalyticsRollup> rollup;
    std::unique_ptr<service::InboxStore> inbox;
    std::mutex mutex;
    std::string dummyHash;  // checked against for unknown operator names

    std::int64_t Now() const;
    void Audit(const Session& s, const std::string& action, const nlohmann::json& detail);

    // The backend's tree through its admin calls; null when absent or on failure (*error set).
    nlohmann::json TreeGet(const std::string& path, std::string* error);
    bool TreeWrite(const nlohmann::json& write, std::string* error);

    // Pages (ConsolePages.cpp). Query fields and forms are already decoded.
    Response GiftsPage(const Session& s, const Form& query, const Form* submitted,
                       const std::string& problem);
    Response CreateGift(const Session& s, const Form& form);
    Response WithdrawGift(const Session& s, const Form& form);
    Response PlayersPage(const Session& s, const Form& query);
    Response ConfigPage(const Session& s, const Form& query, const Form* submitted,
                        const std::vector<std::string>& problems);
    Response SaveConfig(const Session& s, const Form& form);
    Response RollBackConfig(const Session& s, const Form& form);
    std::string AnalyticsBody();
    Response AuditPage(const Session& s);
};

// The page around a body: navigation, the operator and the sign-out form.
Response Page(int status, const std::string& title, const Session* s, const std::string& body);
// A hidden field with the session's CSRF token, for every form that changes something.
std::string CsrfField(const Session& s);
Response Redirect(const std::string& location);
std::string FormatTime(std::int64_t unixSeconds);

}  // namespace console
