/*
 * Checks IssueIdToken and VerifyIdToken against data folders on disk. A token is a base64url
 * payload, a dot, and a base64url HMAC-SHA256 made with the key in the folder's
 * backend/identity.key. B64 and SignWithFolderKey rebuild that format by hand, so a test can sign
 * payloads that IssueIdToken would not produce. Issuing a token comes first in each test, because
 * the later steps read or overwrite the key file it leaves behind.
 */
#include <sodium.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "BackendFixture.h"
#include "sdk/backend/IdToken.h"

namespace backend_test {
namespace {

std::string B64(const std::string& s) {
    return detail::Base64UrlEncode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// A token over any payload, signed with the folder's real key: what only someone holding the
// key could make.
std::string SignWithFolderKey(const std::string& dataDir, const std::string& payload) {
    // The HMAC call below takes no key length and reads 32 bytes from here, so a token must have
    // been issued for this folder beforehand.
    const std::string key = ReadFile(dataDir + "/backend/identity.key");
    const std::string body = B64(payload);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    // The MAC covers the encoded text, exactly the characters before the dot, not the raw payload.
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                           reinterpret_cast<const unsigned char*>(key.data()));
    return body + "." + detail::Base64UrlEncode(mac, sizeof mac);
}

TEST(IdToken, IssuedTokenVerifiesWithItsClaimsAndAPrivateKeyFile) {
    TempDir dir;
    const std::string token = IssueIdToken(dir.path(), "acct-1", "ann@example.com", 3600);
    ASSERT_FALSE(token.empty());

    std::string error;
    const auto claims = VerifyIdToken(dir.path(), token, &error);
    ASSERT_TRUE(claims) << error;
    EXPECT_EQ(claims->iss, "identity-standin");
    EXPECT_EQ(claims->sub, "acct-1");
    EXPECT_EQ(claims->email, "ann@example.com");
    EXPECT_EQ(claims->exp - claims->iat, 3600);

    // The payload is the agreed JSON, in the agreed order, readable by the other side.
    const auto payload = detail::Base64UrlDecode(token.substr(0, token.find('.')));
    ASSERT_TRUE(payload);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(payload->rfind("{\"iss\":\"identity-standin\",\"sub\":\"acct-1\",\"email\":", 0), 0u);

    struct stat st {};
    ASSERT_EQ(::stat((dir.path().string() + "/backend/identity.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // The key is made once: a second token verifies with the first key.
    EXPECT_TRUE(VerifyIdToken(dir.path(), IssueIdToken(dir.path(), "acct-2", "", 60), nullptr));
}

TEST(IdToken, ForgedExpiredAndMalformedTokensAreRejected) {
    TempDir dir;
    TempDir otherDir;
    const std::string good = IssueIdToken(dir.path(), "acct-1", "ann@example.com", 3600);
    const std::string body = good.substr(0, good.find('.'));
    const std::string mac = good.substr(good.find('.') + 1);
    const std::int64_t now = detail::UnixNow();
    // ordered_json keeps the keys in the order written here; plain json would sort them by name.
    auto payload = [&](const std::string& iss, std::int64_t exp) {
        return nlohmann::ordered_json{
            {"iss", iss}, {"sub", "acct-1"}, {"email", "a@b.c"}, {"iat", now}, {"exp", exp}}
            .dump();
    };
    std::string flipped = body;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    std::string flippedMac = mac;
    // All six bits of the first character belong to the first MAC byte, so the decoded MAC surely
    // differs while its length and alphabet stay valid.
    flippedMac[0] = flippedMac[0] == 'A' ? 'B' : 'A';
    const std::string otherPayload = B64(payload("identity-standin", now + 3600));

    struct Case {
        const char* name;
        std::string token;
        const char* reason;
    };
    // Rows signed with the folder's own key get past the signature check and show the later
    // reasons: a lifetime of -1 puts exp one second before iat, hence "expired".
    const std::vector<Case> cases = {
        {"payload edited", flipped + "." + mac, "bad signature"},
        {"mac edited", body + "." + flippedMac, "bad signature"},
        {"payload swapped", otherPayload + "." + mac, "bad signature"},
        {"key of another folder", IssueIdToken(otherDir.path(), "acct-1", "", 3600),
         "bad signature"},
        {"expired", IssueIdToken(dir.path(), "acct-1", "", -1), "expired"},
        {"other issuer", SignWithFolderKey(dir.path(), payload("someone-else", now + 3600)),
         "issuer"},
        {"payload not JSON", SignWithFolderKey(dir.path(), "not json"), "malformed"},
        {"no dot", body, "malformed"},
        {"two dots", good + ".x", "malformed"},
        {"empty", "", "malformed"},
        {"mac not base64", body + ".***", "malformed"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VerifyIdToken(dir.path(), c.token, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(IdToken, DamagedKeyFileIsReportedNotReplaced) {
    TempDir dir;
    const std::string token = IssueIdToken(dir.path(), "acct-1", "", 3600);
    {
        // The inner block closes the stream, so the five bytes are on disk before VerifyIdToken
        // reads the key.
        std::ofstream out(dir.path().string() + "/backend/identity.key",
                          std::ios::binary | std::ios::trunc);
        out << "short";
    }
    std::string error;
    EXPECT_FALSE(VerifyIdToken(dir.path(), token, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // A freshly made key here would invalidate every token issued with the old one.
    EXPECT_EQ(ReadFile(dir.path().string() + "/backend/identity.key"), "short");
}

}  // namespace
}  // namespace backend_test
