// The console's pages: gifts through the inbox's one check, players, the configuration groups
// with their versions, and that no page gives back hostile text unescaped.
#include <fstream>

#include "ConsoleFixture.h"
#include "console/server/Html.h"
#include "service/PostRequest.h"

namespace console_test {
namespace {

using nlohmann::json;

// Adds a signed-in operator to the running console, with helpers that read and write the backend's
// data directly. Tests can so compare what a page did with what is really stored.
class PagesTest : public ConsoleTest {
protected:
    // The base SetUp has to come first, because signing in needs the served console and its
    // operator.
    void SetUp() override {
        ConsoleTest::SetUp();
        token = SignIn("ops", kPassword);
        ASSERT_FALSE(token.empty());
    }

    // A player with an e-mail sign-in and a stored profile.
    std::string NewPlayer(const std::string& email, const json& profile) {
        // Signs up as a game would, then writes the profile through the trusted interface. EXPECT
        // lets the test run on after a failure, in which case the uid may be empty.
        const auto r =
            backend->Handle("auth/signUp", "", {{"email", email}, {"password", "player-password"}});
        EXPECT_TRUE(r.ok()) << r.body.dump();
        const std::string uid = r.body.value("uid", "");
        EXPECT_TRUE(Admin("admin/write", {{"path", "app/users/" + uid}, {"value", profile}}).ok());
        return uid;
    }

    // Reads the backend's tree past the console, so a check doesn't depend on what the pages
    // display.
    json Tree(const std::string& path) {
        return Admin("admin/get", {{"path", path}}).body["value"];
    }

    // Every field of the configuration form, as the stored configuration holds it.
    httplib::Params ConfigForm() {
        // dump turns each stored value into the text a browser would post. The field name joins
        // group and setting: hpv1 of testB becomes B_hpv1, and the rate of testB becomes rate_B.
        const json config = Tree("app/config");
        httplib::Params form{{"configIndex", config["configIndex"].dump()}};
        for (const char* g : {"A", "B", "C"}) {
            const std::string test = std::string("test") + g;
            form.emplace(std::string("rate_") + g, config["advertisement"][test]["rate"].dump());
            for (const auto& [name, value] : config["balance"][test].items())
                form.emplace(std::string(g) + "_" + name, value.dump());
        }
        return form;
    }

    // Params is a multimap, so emplace alone would leave the old value beside the new one; erasing
    // first keeps one value per name.
    static void Set(httplib::Params& form, const std::string& name, const std::string& value) {
        form.erase(name);
        form.emplace(name, value);
    }

    std::string token;
};

// Sends one gift that is open at once and one that starts in 2090, so that withdrawing can be
// tried on both sides of the start.
TEST_F(PagesTest, AGiftForEveryPlayerIsListedWithItsConsumersAndOnlyAnUnstartedOneWithdraws) {
    auto r = Change(token, "/gifts",
                    {{"audience", "all"},
                     {"title", "Weekend"},
                     {"message", "Enjoy"},
                     {"type0", "coin"},
                     {"amount0", "500"},
                     {"type1", "extralife"},
                     {"amount1", "2"}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303) << r->body;
    auto listed = inbox->List();
    ASSERT_EQ(listed.size(), 1u);
    // Points into listed, so that vector must stay unchanged; the later checks call List afresh
    // instead of assigning to it.
    const auto& post = listed[0].post;
    EXPECT_EQ(post.audience, service::Audience::All);
    ASSERT_EQ(post.items.size(), 2u);
    EXPECT_EQ(post.items[0].amount, 500u);
    // The redirect names the stored post, which ties the console's answer to the entry found in
    // the inbox.
    EXPECT_EQ(r->get_header_value("Location"), "/gifts?sent=" + post.postId);

    const auto now = RealNow();
    // Two different players take the gift straight from the store, as no game runs here; the page
    // must then count 2 consumers.
    ASSERT_EQ(inbox->ConsumeAllUsersPost("p1", post.postId, now), service::ConsumeResult::Consumed);
    ASSERT_EQ(inbox->ConsumeAllUsersPost("p2", post.postId, now), service::ConsumeResult::Consumed);
    auto page = Get(token, "/gifts");
    EXPECT_NE(page->body.find("<td class=\"num\">2</td>"), std::string::npos);

    ASSERT_EQ(Change(token, "/gifts",
                     {{"audience", "all"},
                      {"title", "Later"},
                      {"start", "2090-01-01"},
                      {"type0", "coin"},
                      {"amount0", "1"}})
                  ->status,
              303);
    // The later gift is listed second. Its id is copied out because the list it comes from is a
    // temporary.
    const std::string later = inbox->List()[1].post.postId;
    // This gift has already started, so withdrawing it is refused with 400 and it must still be
    // listed at the end.
    EXPECT_EQ(Change(token, "/gifts/withdraw", {{"postId", post.postId}})->status, 400);
    EXPECT_EQ(Change(token, "/gifts/withdraw", {{"postId", later}})->status, 303);
    ASSERT_EQ(inbox->List().size(), 1u);
    EXPECT_EQ(inbox->List()[0].post.postId, post.postId);
    // Asks for the newest entry alone, which is the successful withdrawal.
    const auto audit = console::ConsoleStore(dir + "/backend").AuditLog(1);
    EXPECT_EQ(audit[0].action, "gift withdrawn");
    EXPECT_NE(audit[0].detail.find(later), std::string::npos);
}

// The console refuses exactly what the command line refuses, with the same reason.
TEST_F(PagesTest, AGiftIsCheckedByTheCommandLinesOwnRules) {
    // The same faulty gift twice: as the fields a browser posts and as the request the command
    // line's check takes.
    struct Case {
        const char* name;
        httplib::Params form;
        service::PostRequest request;
    };
    // Each request spells out what the form should turn into. A missing val0 becomes an empty val,
    // and an amount such as "ten" is passed on as JSON text so that the shared check can refuse
    // it. Both halves of a case have to be changed together.
    const std::vector<Case> cases = {
        {"a coin gift without an amount",
         {{"audience", "all"}, {"title", "t"}, {"type0", "coin"}, {"amount0", "0"}},
         {.all = true, .title = "t", .items = R"([{"type":"coin","val":"","amount":0}])"}},
        {"an amount that is not a number",
         {{"audience", "all"}, {"title", "t"}, {"type0", "coin"}, {"amount0", "ten"}},
         {.all = true, .title = "t", .items = R"([{"type":"coin","val":"","amount":"ten"}])"}},
        {"an unknown item type",
         {{"audience", "all"}, {"title", "t"}, {"type0", "gem"}, {"amount0", "1"}},
         {.all = true, .title = "t", .items = R"([{"type":"gem","val":"","amount":1}])"}},
        {"no items",
         {{"audience", "all"}, {"title", "t"}},
         {.all = true, .title = "t", .items = "[]"}},
        {"a title the game would take for an error",
         {{"audience", "all"}, {"title", "An error"}, {"type0", "coin"}, {"amount0", "1"}},
         {.all = true, .title = "An error", .items = R"([{"type":"coin","val":"","amount":1}])"}},
        {"a window that ends before it starts",
         {{"audience", "all"},
          {"title", "t"},
          {"start", "2030-01-02"},
          {"end", "2030-01-01"},
          {"type0", "coin"},
          {"amount0", "1"}},
         {.all = true,
          .title = "t",
          .start = "2030-01-02",
          .end = "2030-01-01",
          .items = R"([{"type":"coin","val":"","amount":1}])"}},
        {"a player gift without a uid",
         {{"audience", "user"}, {"title", "t"}, {"type0", "coin"}, {"amount0", "1"}},
         {.all = false, .title = "t", .items = R"([{"type":"coin","val":"","amount":1}])"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // The expected reason is taken from the check itself, so its wording can change without
        // touching this test. If BuildPost accepted the request, there would be no reason to
        // compare and the case stops here.
        ASSERT_FALSE(service::BuildPost(c.request, &reason));
        auto r = Change(token, "/gifts", c.form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        // The page prints the reason escaped, so quotes or angle brackets in it would not match
        // the plain text.
        EXPECT_NE(r->body.find(console::Escape(reason)), std::string::npos) << reason;
    }
    // A refusal must not leave a post behind in any of the cases.
    EXPECT_TRUE(inbox->List().empty());
}

// Follows one player from look-up to gift: found by uid and by e-mail, given an item from their
// page, then shown first as waiting and later as consumed.
TEST_F(PagesTest, APlayerIsFoundByUidOrEmailAndGetsAGiftFromTheirPage) {
    const json profile = {
        {"level", 12},
        {"gold", 3456},
        {"scoreInfo", {{"bestScore", 98765}, {"dailyScore", 5}}},
        {"upgradeInfo", {{"bps", 7}, {"power", 3}, {"goldUpgrade", 4}, {"offlineEarnings", 2}}},
        {"cannons", {1, 4}},
        {"configidentifier", "group_B"},
        {"lastPlayDate", "2027-01-03 10:11:12"}};
    // Signed up in one letter case and looked up in another. The page shows the address in lower
    // case, so the search must ignore case.
    const std::string uid = NewPlayer("Player.One@example.com", profile);
    for (const std::string& q : {uid, std::string("player.one@EXAMPLE.com")}) {
        SCOPED_TRACE(q);
        // The address holds an @, so it is encoded before it goes into the query.
        auto page = Get(token, "/players?q=" + httplib::detail::encode_query_param(q));
        ASSERT_EQ(page->status, 200);
        for (const char* shown :
             {"98765", "3456", "group_B", "2027-01-03 10:11:12", "[1,4]", "player.one@example.com"})
            EXPECT_NE(page->body.find(shown), std::string::npos) << shown;
    }
    // No match is answered with 404 and not with an empty page.
    EXPECT_EQ(Get(token, "/players?q=nobody")->status, 404);

    auto r = Change(token, "/gifts",
                    {{"audience", "user"},
                     {"uid", uid},
                     {"title", "Sorry"},
                     {"type0", "cannon"},
                     {"val0", "4"},
                     {"amount0", "1"},
                     {"back", "/players?q=" + uid}});
    ASSERT_EQ(r->status, 303) << r->body;
    // The back field decides where the redirect leads. Comparing just the start leaves room for
    // parameters added after the uid.
    EXPECT_EQ(r->get_header_value("Location").rfind("/players?q=" + uid, 0), 0u);
    const auto waiting = inbox->UserPosts(uid);
    ASSERT_EQ(waiting.size(), 1u);
    // The player's game is told through its inbox branch.
    EXPECT_EQ(Tree("app/inbox/users/" + uid)["lastPostId"], waiting[0].postId);
    EXPECT_NE(Get(token, "/players?q=" + uid)->body.find("waiting"), std::string::npos);

    // Consumed through the store and not the console, so the page has to pick up a change made
    // outside it.
    ASSERT_EQ(inbox->ConsumeUserPost(uid, waiting[0].postId, RealNow()),
              service::ConsumeResult::Consumed);
    const auto page = Get(token, "/players?q=" + uid)->body;
    EXPECT_NE(page.find("consumed "), std::string::npos);
    EXPECT_NE(page.find(waiting[0].postId), std::string::npos);
}

// Takes the configuration through a good save, a series of refused ones and a roll-back, comparing
// the stored tree after each step.
TEST_F(PagesTest, GroupWeightsAreCheckedSavedVersionedAndRolledBack) {
    const json seeded = Tree("app/config");
    // Starts from the stored values, so just the fields set below differ from the present
    // configuration.
    httplib::Params form = ConfigForm();
    Set(form, "rate_A", "0");
    Set(form, "rate_B", "0");
    Set(form, "rate_C", "100");
    Set(form, "B_hpv1", "61.5");
    form.emplace("note", "all new players to C");
    auto r = Change(token, "/config", form);
    ASSERT_EQ(r->status, 303) << r->body;
    json saved = Tree("app/config");
    EXPECT_EQ(saved["advertisement"]["testA"]["rate"], 0);
    EXPECT_EQ(saved["advertisement"]["testC"]["rate"], 100);
    EXPECT_EQ(saved["balance"]["testB"]["hpv1"], 61.5);
    // The form has no version field, so a save has to merge into the stored configuration;
    // replacing it would lose such keys.
    EXPECT_EQ(saved["version"], seeded["version"]);  // what the form doesn't hold stays

    struct Bad {
        const char* field;
        const char* value;
    };
    // One wrong field at a time on an otherwise valid form: zero, an id out of range, a fraction,
    // a negative, and text. rate_C of 0 is bad only in company: A and B were saved as 0 above, so
    // all three weights would be 0.
    for (const Bad& b : std::vector<Bad>{{"A_hpv1", "0"},
                                         {"B_idHpConfig", "4"},
                                         {"C_bgp", "2.5"},
                                         {"rate_A", "-1"},
                                         {"C_coinCount", "many"},
                                         {"rate_C", "0"},
                                         {"configIndex", "7"}}) {
        SCOPED_TRACE(b.field);
        // Read again for each case, so one bad value doesn't carry over into the next form.
        httplib::Params badForm = ConfigForm();
        Set(badForm, b.field, b.value);
        auto refused = Change(token, "/config", badForm);
        EXPECT_EQ(refused->status, 400);
        EXPECT_NE(refused->body.find("class=\"error\""), std::string::npos);
        // Compares the whole tree, so a refused form can't have saved its valid fields either.
        EXPECT_EQ(Tree("app/config"), saved);
    }

    console::ConsoleStore store(dir + "/backend");
    auto versions = store.ConfigVersions();
    // One save made two versions: the configuration as it was found and the new one, newest first.
    // The refused forms added none.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].note, "as found");
    EXPECT_EQ(versions[0].operatorName, "ops");
    const auto diff = Get(token, "/config?diff=" + std::to_string(versions[0].id))->body;
    EXPECT_NE(diff.find("advertisement/testC/rate"), std::string::npos);
    EXPECT_NE(diff.find("balance/testB/hpv1"), std::string::npos);
    // The hpv1 of testA was posted with its old value, so it must not appear among the
    // differences.
    EXPECT_EQ(diff.find("balance/testA/hpv1"), std::string::npos);

    // versions[1] is the "as found" entry, so rolling back to it must restore the seeded tree
    // exactly.
    ASSERT_EQ(
        Change(token, "/config/rollback", {{"version", std::to_string(versions[1].id)}})->status,
        303);
    EXPECT_EQ(Tree("app/config"), seeded);
    versions = store.ConfigVersions();
    ASSERT_EQ(versions.size(), 3u);
    // A roll-back adds a version and deletes none. That moves the "as found" entry from index 1 to
    // index 2, so the note must name versions[2].
    EXPECT_EQ(versions[0].note, "roll-back to version " + std::to_string(versions[2].id));
    EXPECT_EQ(store.AuditLog(1)[0].action, "configuration rolled back");
}

TEST_F(PagesTest, NoPageGivesBackHostileTextUnescaped) {
    // Each text tries to leave a different place in the page: plain text, a double-quoted
    // attribute, a single-quoted one, a textarea and the title.
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "'><svg onload=alert(1)>",
        "</textarea><b>bold</b>",    "</title><iframe src=/>",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        // Checks both ways: the raw text must be absent and its escaped form present. The second
        // half catches a page that merely drops the text, which would pass the first.
        auto expectEscaped = [&](const std::string& body) {
            EXPECT_EQ(body.find(text), std::string::npos);
            EXPECT_NE(body.find(console::Escape(text)), std::string::npos);
        };
        // As a gift's title and message: stored and listed, or refused and shown again.
        auto r = Change(token, "/gifts",
                        {{"audience", "all"},
                         {"title", text},
                         {"message", text},
                         {"type0", "coin"},
                         {"amount0", "1"}});
        // Both outcomes are fine, since the gift rules may refuse a title. What counts is that the
        // text comes back escaped, from the list and the audit log or from the form shown again.
        if (r->status == 303) {
            expectEscaped(Get(token, "/gifts")->body);
            expectEscaped(Get(token, "/audit")->body);
        } else {
            expectEscaped(r->body);
        }
        // As a uid to look up, and as a uid a gift is sent to.
        expectEscaped(Get(token, "/players?q=" + httplib::detail::encode_query_param(text))->body);
        auto toUser = Change(token, "/gifts",
                             {{"audience", "user"},
                              {"uid", text},
                              {"title", "t"},
                              {"type0", "coin"},
                              {"amount0", "1"}});
        if (toUser->status == 303) expectEscaped(Get(token, "/gifts")->body);
        // As a player's e-mail (without spaces, which an address can't hold).
        std::string email = text;
        // Without its spaces the address may no longer contain the text as written, so it gets its
        // own pair of checks below. The texts are all lower case, which matters because the page
        // shows addresses that way.
        std::erase(email, ' ');
        email += "@example.com";
        const std::string uid = NewPlayer(email, {{"level", 1}, {"configidentifier", text}});
        const auto player = Get(token, "/players?q=" + uid)->body;
        EXPECT_EQ(player.find(email), std::string::npos);
        EXPECT_NE(player.find(console::Escape(email)), std::string::npos);
        // Covers the group name in the profile, which holds the text unchanged.
        expectEscaped(player);
    }
}

}  // namespace
}  // namespace console_test
