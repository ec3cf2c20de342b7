// Operators' sign-in, sessions and CSRF tokens: every page and every change refuses callers
// without a session of this console, and every change without the session's token.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "ConsoleFixture.h"

namespace console_test {
namespace {

// Goes from refused sign-ins through a good one to sign-out, then checks the trail these steps
// left in the audit log.
TEST_F(ConsoleTest, SignInSetsAStrictHttpOnlyCookieAndSignOutEndsTheSession) {
    int status = 0;
    EXPECT_EQ(SignIn("ops", "not the password", &status), "");
    EXPECT_EQ(status, 401);
    // An unknown name gets the same 401 as a wrong password, so the status doesn't tell which
    // operators exist.
    EXPECT_EQ(SignIn("nobody", kPassword, &status), "");
    EXPECT_EQ(status, 401);

    // Without the sign-in form's own token the right password opens nothing.
    auto r = Client().Post("/login", httplib::Params{{"name", "ops"}, {"password", kPassword}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    const std::string form = LoginToken();
    const httplib::Headers withForm{{"Cookie", "console_login=" + form}};
    // The cookie is genuine and the field has the right length, so the refusal shows that the two
    // values are compared.
    r = Client().Post(
        "/login", withForm,
        httplib::Params{{"name", "ops"}, {"password", kPassword}, {"csrf", std::string(64, '0')}});
    EXPECT_EQ(r->status, 403);

    // The same form token still works after the refused post above, so a refusal doesn't use it
    // up.
    r = Client().Post("/login", withForm,
                      httplib::Params{{"name", "ops"}, {"password", kPassword}, {"csrf", form}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 303);
    const std::string cookie = r->get_header_value("Set-Cookie");
    // HttpOnly hides the cookie from page scripts, and SameSite=Strict keeps browsers from sending
    // it with requests that start on other sites.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;

    const std::string token = SignIn("ops", kPassword);
    ASSERT_FALSE(token.empty());
    auto page = Get(token, "/gifts");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"),
              std::string::npos);

    auto out = Change(token, "/logout", {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    // The old token is sent again, so the redirect proves that the session ended on the server and
    // not just in the browser's cookie.
    EXPECT_EQ(Get(token, "/gifts")->status, 303);

    auto audit = console::ConsoleStore(dir + "/backend").AuditLog(10);
    // Newest first: the sign-out is at 0, the two successful sign-ins come next, and the latest
    // failure is at 3.
    ASSERT_GE(audit.size(), 4u);
    EXPECT_EQ(audit[0].action, "sign-out");
    EXPECT_EQ(audit[0].operatorName, "ops");
    EXPECT_EQ(audit[1].action, "sign-in");
    EXPECT_EQ(audit[3].action, "sign-in failed");
}

// Five failures lock the name, and the lock is timed by the console's clock. It still holds after
// 14 minutes (offset 840) and is over after 16 (offset 960); the attempt made in between doesn't
// prolong it.
TEST_F(ConsoleTest, RepeatedFailuresLockTheOperatorOutForAWhile) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SignIn("ops", "wrong password " + std::to_string(i)), "");
    int status = 0;
    EXPECT_EQ(SignIn("ops", kPassword, &status), "");
    // The password is right here, so 429 comes from the lock and not from the password check.
    EXPECT_EQ(status, 429);
    offset = 14 * 60;
    EXPECT_EQ(SignIn("ops", kPassword, &status), "");
    offset = 16 * 60;
    EXPECT_NE(SignIn("ops", kPassword, &status), "");
    // A success starts the count again.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SignIn("ops", "wrong"), "");
    // Four new failures stay one short of the limit. Had the earlier five still counted, this
    // sign-in would be refused.
    EXPECT_NE(SignIn("ops", kPassword), "");
}

TEST_F(ConsoleTest, EveryPageAndChangeRefusesAMissingOrForeignSessionAndAMissingToken) {
    const std::string token = SignIn("ops", kPassword);
    ASSERT_FALSE(token.empty());
    // Has the length and alphabet of a real session token but belongs to no session, while "short"
    // below fails on its form as well.
    const std::string foreign(64, 'a');

    for (const char* path : {"/", "/gifts", "/players", "/config", "/analytics", "/audit"}) {
        SCOPED_TRACE(path);
        for (const httplib::Headers& h : {httplib::Headers{}, Cookie(foreign), Cookie("short")}) {
            auto r = Client().Get(path, h);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 303);
            EXPECT_EQ(r->get_header_value("Location"), "/login");
        }
        // The root page redirects a signed-in operator too, so it answers 303 where the other
        // pages answer 200.
        EXPECT_EQ(Get(token, path)->status, std::string(path) == "/" ? 303 : 200);
    }

    const std::string csrf = Csrf(token);
    // The lambda below leaves out an empty token, so without this check its calls would all test
    // the missing-token case.
    ASSERT_FALSE(csrf.empty());
    const std::vector<std::pair<std::string, httplib::Params>> changes = {
        {"/gifts", {{"audience", "all"}, {"title", "t"}, {"type0", "coin"}, {"amount0", "5"}}},
        {"/gifts/withdraw", {{"postId", "0000000000000000"}}},
        {"/config", {{"configIndex", "1"}}},
        {"/config/rollback", {{"version", "1"}}},
        {"/logout", {}},
    };
    for (const auto& [path, form] : changes) {
        SCOPED_TRACE(path);
        // The parameter named token is the CSRF token and hides the session token of the same name
        // outside; the session travels in the headers.
        auto with = [&](const httplib::Headers& h, const std::string& token) {
            httplib::Params f = form;
            if (!token.empty()) f.emplace("csrf", token);
            return Client().Post(path, h, f);
        };
        EXPECT_EQ(with({}, csrf)->status, 403);
        EXPECT_EQ(with(Cookie(foreign), csrf)->status, 403);
        EXPECT_EQ(with(Cookie(token), "")->status, 403);
        // Zeros of the same length, so the refusal depends on the token's value and not on its
        // size.
        EXPECT_EQ(with(Cookie(token), std::string(csrf.size(), '0'))->status, 403);
    }
    // Nothing was changed, and the session is still open.
    EXPECT_TRUE(inbox->List().empty());
    EXPECT_TRUE(console::ConsoleStore(dir + "/backend").ConfigVersions().empty());
    // Also shows that the refused posts to /logout left the session alone.
    EXPECT_EQ(Get(token, "/gifts")->status, 200);

    // Another operator's token does not carry this one's session.
    AddOperator("second", "another long password");
    const std::string other = SignIn("second", "another long password");
    // Both the session and the CSRF token are valid, but they belong to different sign-ins; a
    // token counts only with its own session.
    auto r = Client().Post("/gifts/withdraw", Cookie(other),
                           httplib::Params{{"postId", "x"}, {"csrf", csrf}});
    EXPECT_EQ(r->status, 403);
}

// The command that sets a password reads it from standard input and keeps only its hash.
TEST(OperatorCommand, SetsAHashedPasswordFromStandardInput) {
    std::string pattern = (std::filesystem::temp_directory_path() / "console-op-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    auto run = [&](const std::string& name, const std::string& password) {
        // The password and name stand inside single quotes for the shell, so neither may contain
        // one. printf supplies the newline that ends the input line.
        const std::string cmd = "printf '%s\\n' '" + password +
                                "' | '" GAME_BACKEND_BINARY "' operator add '" + name +
                                "' --data-dir '" + pattern + "' >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        // system returns a wait status, from which the exit code can be read only if the command
        // ended normally; -1 covers the rest.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Exit code 2 marks refused input: a password that is too short, then a name with a space.
    EXPECT_EQ(run("ops", "short"), 2);
    EXPECT_EQ(run("bad name", "a long enough password"), 2);
    EXPECT_EQ(run("ops", "a long enough password"), 0);
    console::ConsoleStore store(pattern);
    const auto op = store.FindOperator("ops");
    ASSERT_TRUE(op);
    EXPECT_EQ(op->hash.rfind("$argon2id$", 0), 0u) << op->hash;
    // 22 is the length of the password, passed because the function takes a size and not a
    // terminated string.
    EXPECT_EQ(crypto_pwhash_str_verify(op->hash.c_str(), "a long enough password", 22), 0);
    // Searches the raw database file, so the plain password would be noticed in whatever table or
    // column it had landed.
    std::ifstream db(pattern + "/console.db", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(db)), {});
    EXPECT_EQ(bytes.find("a long enough password"), std::string::npos);
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace console_test
