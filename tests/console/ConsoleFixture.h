/*
 * Gives a test its own temporary folder, a backend opened in it and a console serving that backend
 * from a second thread, which the test then drives over HTTP. The sign-in helpers build on each
 * other: the form's token and a password buy a session token, and that session token fetches pages
 * and the CSRF token a change must carry. The console's clock is real time plus an offset shared
 * with the server thread, so a test moves time without waiting. Clients need the port that SetUp
 * binds, and TearDown ends the server thread before the objects it works on are destroyed.
 */
#pragma once
// The console served on a loopback port over a backend and an inbox of the test's own, with one
// operator ("ops", kPassword) and a clock the test can move.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "backend/core/Service.h"
#include "console/server/Console.h"
#include "console/server/ConsoleStore.h"
#include "service/InboxStore.h"

namespace console_test {

inline constexpr const char* kPassword = "a long operator password";

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "console-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the buffer must be writable and holds the real
        // folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        hosted::ServiceOptions options;
        options.dataDir = dir + "/backend";
        options.rulesPath = std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json";
        options.configSeedPath = std::string(GAME_SOURCE_DIR) + "/assets/config/app-config.json";
        // Read once here, so a derived fixture has to set it before this SetUp runs.
        options.database = database;
        std::string error;
        backend = hosted::Service::Open(options, &error);
        ASSERT_TRUE(backend) << error;
        AddOperator("ops", kPassword);

        console::ConsoleOptions c;
        c.dataDir = options.dataDir;
        c.inboxDataDir = dir + "/service";
        c.balanceReports = dir + "/reports";
        c.clock = [this] { return RealNow() + offset.load(); };
        console = console::Console::Open(*backend, c, &error);
        ASSERT_TRUE(console) << error;
        // Port 0 lets the system pick a free port. Binding before the thread starts means the
        // number is known when the first client is made.
        port = console->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        runner = std::thread([this] { console->Run(); });
        // A second store on the console's own inbox folder, so a test sees what the console stored
        // without going through its pages.
        inbox = service::OpenInboxStore(c.inboxDataDir, "");
    }

    void TearDown() override {
        // gtest runs TearDown even after a failed SetUp, hence the checks. Stop lets Run return so
        // that join can finish; the console goes before the backend it was opened over.
        if (console) console->Stop();
        if (runner.joinable()) runner.join();
        console.reset();
        backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::int64_t RealNow() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    void AddOperator(const std::string& name, const std::string& password) {
        // sodium_init gives 1 when it has already run, so a repeated call passes too.
        ASSERT_GE(sodium_init(), 0);
        char hash[crypto_pwhash_STRBYTES];
        // The lowest cost limits keep tests quick; the hash string records its own limits and
        // salt, so verifying needs no matching setting.
        ASSERT_EQ(crypto_pwhash_str(hash, password.data(), password.size(),
                                    crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
                  0);
        console::ConsoleStore(dir + "/backend").SetOperator(name, hash);
    }

    httplib::Client Client() {
        httplib::Client c("127.0.0.1", port);
        // Redirects stay visible, so tests can check the 303 and its Location themselves.
        c.set_follow_location(false);
        return c;
    }

    // Signs in; the session cookie's value ("" when refused).
    std::string SignIn(const std::string& name, const std::string& password,
                       int* status = nullptr) {
        const std::string form = LoginToken();
        auto r =
            Client().Post("/login", {{"Cookie", "console_login=" + form}},
                          httplib::Params{{"name", name}, {"password", password}, {"csrf", form}});
        // 0 stands for no HTTP answer at all, as opposed to a refusal.
        if (status) *status = r ? r->status : 0;
        if (!r) return {};
        const std::string cookie = r->get_header_value("Set-Cookie");
        std::smatch m;
        if (!std::regex_search(cookie, m, std::regex("console_session=([0-9a-f]{64})"))) return {};
        return m[1];
    }

    // The token of a fresh sign-in form (its cookie carries the same).
    std::string LoginToken() {
        auto r = Client().Get("/login");
        std::smatch m;
        const std::string cookie = r ? r->get_header_value("Set-Cookie") : "";
        if (!std::regex_search(cookie, m, std::regex("console_login=([0-9a-f]{64})"))) return {};
        return m[1];
    }

    httplib::Headers Cookie(const std::string& token) {
        return {{"Cookie", "console_session=" + token}};
    }

    httplib::Result Get(const std::string& token, const std::string& path) {
        return Client().Get(path, Cookie(token));
    }

    // The CSRF token the session's pages carry.
    std::string Csrf(const std::string& token) {
        auto r = Get(token, "/gifts");
        std::smatch m;
        if (!r || !std::regex_search(r->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")))
            return {};
        return m[1];
    }

    // A change with the session's cookie and CSRF token.
    httplib::Result Change(const std::string& token, const std::string& path,
                           httplib::Params form) {
        // Each change first loads a page to read its token, so it costs two requests.
        form.emplace("csrf", Csrf(token));
        return Client().Post(path, Cookie(token), form);
    }

    hosted::Reply Admin(const std::string& op, const nlohmann::json& body) {
        return backend->HandleTrusted(op, body);
    }

    std::string dir;
    std::string database;  // the backend's PostgreSQL; empty: SQLite in the folder
    // Seconds added to real time; atomic because the test thread writes it while the server thread
    // may read it.
    std::atomic<std::int64_t> offset{0};
    std::unique_ptr<hosted::Service> backend;
    std::unique_ptr<console::Console> console;
    std::unique_ptr<service::InboxStore> inbox;
    std::thread runner;
    int port = 0;
};

}  // namespace console_test
