/*
 * Sends one small write to a game backend so that the player's inbox branch changes. SignalInbox
 * takes one of two routes: with a url it posts the write over HTTP using the operators' key,
 * otherwise it opens the embedded backend in the game's data folder and hands it the write
 * directly. InboxSignalWrite builds the same body for both. Failures come back as false with a
 * reason in the error text.
 */
#include "BackendSignal.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backend/core/ServerStore.h"
#include "backend/core/Service.h"

namespace service {

namespace {

// libcurl may deliver an answer in several pieces, so each is appended; returning fewer bytes than
// given would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}
}  // namespace

nlohmann::json InboxSignalWrite(const std::string& uid, const std::string& postId) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The millisecond time makes a later signal for the same post differ from the earlier value.
    return {{"path", "app/inbox/users/" + uid},
            {"update", true},
            {"value", {{"lastPostId", postId}, {"changedAt", now}}}};
}

namespace {

// Through the admin calls of the backend a game runs inside itself; the running game notices
// the store's change during its next frame.
bool SignalEmbedded(const std::string& gameDataDir, const nlohmann::json& body,
                    std::string* error) {
    hosted::ServiceOptions options;
    options.dataDir = gameDataDir + "/backend";
    // Checked before Open, so a wrong folder is reported with its path.
    if (!std::filesystem::exists(options.dataDir + "/" + hosted::ServerStore::kFileName)) {
        *error = "no game backend in " + options.dataDir;
        return false;
    }
    std::string reason;
    auto backend = hosted::Service::Open(options, &reason);
    if (!backend) {
        *error = reason;
        return false;
    }
    const hosted::Reply r = backend->HandleTrusted("admin/write", body);
    if (!r.ok()) *error = r.body["error"].value("message", std::string("refused"));
    return r.ok();
}

}  // namespace

bool SignalInbox(const BackendSignal& backend, const std::string& uid, const std::string& postId,
                 std::string* error) {
    if (backend.url.empty())
        return SignalEmbedded(backend.gameDataDir, InboxSignalWrite(uid, postId), error);
    std::ifstream in(backend.adminKeyFile, std::ios::binary);
    if (!in) {
        *error = "cannot read the backend admin key " + backend.adminKeyFile;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // A line break at the end of the key file would otherwise end up inside the Authorization
    // header.
    std::string key = text.str();
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();

    const std::string body = InboxSignalWrite(uid, postId).dump();
    std::string url = backend.url;
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes are gone by now, so the joined address has just one slash here.
    url += "/v1/admin/write";
    const std::string auth = "Authorization: Bearer " + key;

    CURL* curl = curl_easy_init();
    if (!curl) {
        *error = "cannot start an HTTP request";
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, auth.c_str());
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // This makes the request a POST. libcurl keeps only the pointer, so body must outlive the
    // perform call, as must the header list.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Ten seconds for the whole request, so an unresponsive backend can't hold the caller longer.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Covers transport failures only; an HTTP error status still counts as CURLE_OK and is handled
    // below.
    if (rc != CURLE_OK) {
        *error = "cannot reach the backend at " + backend.url + ": " + curl_easy_strerror(rc);
        return false;
    }
    if (status != 200) {
        // Parsing without exceptions lets an answer that isn't JSON fall through, and its raw text
        // becomes the reason.
        const auto j = nlohmann::json::parse(answer, nullptr, false);
        const bool described = j.is_object() && j.contains("error") && j["error"].is_object();
        *error = "the backend refused the signal (" + std::to_string(status) +
                 "): " + (described ? j["error"].value("message", answer) : answer);
        return false;
    }
    return true;
}

}  // namespace service
