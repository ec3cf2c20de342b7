// game-service: the game's own HTTP service (server time, country, inbox of gifts) and the
// operator's commands for its inbox. Exit status: 0 done, 1 could not serve or store, 2 bad
// command line or input.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "BackendSignal.h"
#include "CountryTable.h"
#include "InboxStore.h"
#include "PacificTime.h"
#include "Post.h"
#include "PostRequest.h"
#include "Server.h"

namespace {

using namespace service;

int Usage(const std::string& what) {
    std::cerr << "game-service: " << what << "\n";
    return 2;
}

// "HOST:PORT" or "[IPv6]:PORT".
bool SplitListen(const std::string& text, std::string* host, int* port) {
    // The last colon is the separator, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080". A colon at position 0 means there is no host.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    *host = text.substr(0, colon);
    // The brackets come off because Bind gets the bare address: "[::1]" becomes "::1". The size
    // test refuses "[]", which would leave an empty host.
    if (host->front() == '[') {
        if (host->size() < 3 || host->back() != ']') return false;
        *host = host->substr(1, host->size() - 2);
    }
    std::string p = text.substr(colon + 1);
    // Allowing digits only, and at most five of them, keeps std::stoi from throwing: the largest
    // value it can meet is 99999. A port such as "70000" gets past this test and is refused by the
    // range check below.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *port = std::stoi(p);
    return *port <= 65535;
}

// Reads the table, reporting each skipped line; false when the file can't be read.
bool LoadCountries(const std::string& path, CountryTable& table) {
    std::ifstream in(path);
    if (!in) return false;
    std::vector<CountryTable::Problem> problems;
    table.Read(in, problems);
    for (const auto& p : problems)
        std::cerr << "game-service: " << path << ":" << p.line << ": " << p.reason
                  << "; line skipped\n";
    // Reaching the end of the file sets eofbit and perhaps failbit, neither of which bad()
    // reports, so a normal read counts as success and an I/O error gives false. Skipped lines do
    // not fail the load.
    return !in.bad();
}

nlohmann::ordered_json Describe(const Post& post) {
    nlohmann::ordered_json j;
    j["audience"] = post.audience == Audience::All ? "all" : "user";
    if (post.audience == Audience::User) j["uid"] = post.uid;
    nlohmann::ordered_json wire = ToWire(post);
    // Copied key by key into an ordered object, which keeps insertion order: audience and uid come
    // first, then the wire fields.
    for (auto it = wire.begin(); it != wire.end(); ++it) j[it.key()] = it.value();
    return j;
}

// Rows stored by an older or foreign writer may hold bytes that aren't UTF-8; they print with
// U+FFFD in their place rather than ending the listing.
std::string Printable(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Where the inbox is: DIR/inbox.db, or a PostgreSQL database.
struct Storage {
    std::string dataDir;
    std::string database;
};

// Why the storage options can't be used, if they can't.
std::optional<std::string> StorageProblem(const Storage& s) {
    if (!s.database.empty() && !IsPostgresUrl(s.database))
        return "--database: expected a postgresql:// URL";
    if (s.database.empty() && s.dataDir.empty())
        return "--data-dir DIR (or --database URL) is required";
    return std::nullopt;
}

void Warn(const std::string& line) {
    std::cerr << "game-service: " << line << "\n";
}

std::unique_ptr<InboxStore> Open(const Storage& s) {
    return OpenInboxStore(s.dataDir, s.database, Warn);
}

struct ServeArgs {
    std::string listen;
    Storage storage;
    std::string country = "US";
    std::string countryTable;
    bool trustProxy = false;
    int threads = 0;
};

int Serve(const ServeArgs& a) {
    std::string host;
    int port = 0;
    if (a.listen.empty()) return Usage("--listen HOST:PORT is required");
    if (!SplitListen(a.listen, &host, &port)) return Usage("--listen: expected HOST:PORT");
    if (auto problem = StorageProblem(a.storage)) return Usage(*problem);
    auto country = NormalizeCountryCode(a.country);
    if (!country) return Usage("--country: expected a two-letter country code");
    CountryTable table;
    if (!a.countryTable.empty() && !LoadCountries(a.countryTable, table))
        return Usage("--country-table: cannot read " + a.countryTable);

    std::unique_ptr<InboxStore> store;
    try {
        store = Open(a.storage);
    } catch (const StoreError& e) {
        std::cerr << "game-service: " << e.what() << "\n";
        return 1;
    }

    ServiceConfig config;
    config.defaultCountry = *country;
    config.countries = a.countryTable.empty() ? nullptr : &table;
    config.store = store.get();
    config.trustProxy = a.trustProxy;
    config.threads = a.threads;
    GameService svc(config);

    int bound = svc.Bind(host, port);
    if (bound < 0) {
        std::cerr << "game-service: cannot listen on " << a.listen << "\n";
        return 1;
    }
    svc.StopOnSignals();
    std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // Connections made from now on wait in the listen queue until Run takes them.
    std::printf("listening on %s:%d\n", shown.c_str(), bound);
    std::fflush(stdout);
    if (!svc.Run()) {
        std::cerr << "game-service: serving on " << a.listen << " failed\n";
        return 1;
    }
    return 0;
}

struct PostArgs {
    Storage storage;
    PostRequest request;
    BackendSignal backend;  // set: a --user post also signals the player's running game
};

// Why the backend to tell can't be used, if it can't: found out before the post is stored.
std::optional<std::string> BackendProblem(const BackendSignal& b) {
    if (b.url.empty()) return std::nullopt;
    if (b.url.rfind("http://", 0) != 0 && b.url.rfind("https://", 0) != 0)
        return "--backend-url: expected an http:// or https:// URL, got '" + b.url + "'";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(b.adminKeyFile, ec))
        return "--backend-admin-key-file: no such file '" + b.adminKeyFile + "'";
    if (!std::ifstream(b.adminKeyFile))
        return "--backend-admin-key-file: cannot read '" + b.adminKeyFile + "'";
    return std::nullopt;
}

int AddPost(const PostArgs& a, bool hasUser) {
    if (a.request.all == hasUser) return Usage("post: give exactly one of --all and --user UID");
    if (auto problem = StorageProblem(a.storage)) return Usage("post: " + *problem);
    if (auto problem = BackendProblem(a.backend)) return Usage("post: " + *problem);
    std::string why;
    auto built = BuildPost(a.request, &why);
    if (!built) return Usage("post: " + why);
    Post post = std::move(*built);
    try {
        std::unique_ptr<InboxStore> store = Open(a.storage);
        const Post stored = store->Add(std::move(post));
        std::cout << Printable(Describe(stored)) << std::endl;
        if (hasUser && a.backend.Wanted()) {
            std::string failure;
            if (!SignalInbox(a.backend, stored.uid, stored.postId, &failure)) {
                std::cerr << "game-service: the post is stored, but the player's game was not "
                             "told: "
                          << failure << "\n";
                return 1;
            }
        }
    } catch (const StoreError& e) {
        std::cerr << "game-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int ListPosts(const Storage& storage) {
    if (auto problem = StorageProblem(storage)) return Usage("list: " + *problem);
    try {
        std::unique_ptr<InboxStore> store = Open(storage);
        for (const ListedPost& l : store->List()) {
            nlohmann::ordered_json j = Describe(l.post);
            j["consumedBy"] = l.consumedBy;
            std::cout << Printable(j) << "\n";
        }
        std::cout.flush();
    } catch (const StoreError& e) {
        std::cerr << "game-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// A bad address does not stop the rest: with one good and one bad, the good one is answered on
// stdout, the bad one is reported on stderr and the status is 2.
int Lookup(const ServeArgs& a, const std::vector<std::string>& addresses) {
    auto country = NormalizeCountryCode(a.country);
    if (!country) return Usage("--country: expected a two-letter country code");
    CountryTable table;
    if (!a.countryTable.empty() && !LoadCountries(a.countryTable, table))
        return Usage("--country-table: cannot read " + a.countryTable);
    int status = 0;
    for (const std::string& address : addresses) {
        if (!IsAddress(address)) {
            std::cerr << "game-service: " << address << ": not an IPv4 or IPv6 address\n";
            status = 2;
            continue;
        }
        std::cout << address << " " << table.Lookup(address).value_or(*country) << "\n";
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The game's HTTP service: server time, country and the inbox of gifts."};
    app.require_subcommand(0, 1);

    ServeArgs serve;
    app.add_option("--listen", serve.listen, "HOST:PORT to serve on; port 0 takes a free port");
    app.add_option("--data-dir", serve.storage.dataDir,
                   "folder of the inbox database, made when missing");
    app.add_option("--database", serve.storage.database,
                   "postgresql://... URL: keep the inbox there instead (several instances)");
    app.add_option("--country", serve.country, "country of callers the table doesn't hold (US)");
    app.add_option("--country-table", serve.countryTable, "file of \"CIDR,CC\" lines");
    app.add_option("--threads", serve.threads, "threads answering requests (default: one per core)")
        ->check(CLI::Range(0, 256));
    app.add_flag("--trust-proxy", serve.trustProxy,
                 "take callers' addresses from X-Real-IP/X-Forwarded-For of a proxy on loopback");

    PostArgs post;
    CLI::App* postCmd = app.add_subcommand("post", "add a post to the inbox");
    postCmd->add_option("--data-dir", post.storage.dataDir, "the service's data folder");
    postCmd->add_option("--database", post.storage.database, "the service's PostgreSQL URL");
    CLI::Option* allOpt = postCmd->add_flag("--all", post.request.all, "a post for every player");
    CLI::Option* userOpt =
        postCmd->add_option("--user", post.request.uid, "a post for this player's uid");
    allOpt->excludes(userOpt);
    postCmd->add_option("--title", post.request.title, "the post's title")->required();
    postCmd->add_option("--message", post.request.message, "the post's message");
    postCmd->add_option("--version", post.request.version, "the post's version text");
    postCmd->add_option("--start", post.request.start,
                        "--all: shown from (UTC-8 unless an offset is given)");
    postCmd->add_option("--end", post.request.end, "--all: shown until, exclusive");
    postCmd
        ->add_option("--items", post.request.items, "JSON array of {\"type\",\"val\",\"amount\"}")
        ->required();
    CLI::Option* backendUrl =
        postCmd->add_option("--backend-url", post.backend.url,
                            "--user: game-backend to tell the player's game through");
    CLI::Option* backendKey =
        postCmd->add_option("--backend-admin-key-file", post.backend.adminKeyFile,
                            "file holding game-backend's admin credential");
    backendUrl->needs(backendKey);
    backendKey->needs(backendUrl);
    postCmd
        ->add_option("--backend-data-dir", post.backend.gameDataDir,
                     "--user: or the data folder of a game whose backend runs inside it")
        ->excludes(backendUrl);

    Storage listStorage;
    CLI::App* listCmd = app.add_subcommand("list", "print every post, one JSON object a line");
    listCmd->add_option("--data-dir", listStorage.dataDir, "the service's data folder");
    listCmd->add_option("--database", listStorage.database, "the service's PostgreSQL URL");

    ServeArgs lookup;
    std::vector<std::string> addresses;
    CLI::App* lookupCmd =
        app.add_subcommand("lookup", "print the country the service answers for each address");
    lookupCmd->add_option("--country", lookup.country,
                          "country of addresses the table doesn't hold");
    lookupCmd->add_option("--country-table", lookup.countryTable, "file of \"CIDR,CC\" lines");
    lookupCmd->add_option("address", addresses, "IPv4 or IPv6 addresses")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "game-service: " << e.what() << "\n";
        return 2;
    }
    if (postCmd->parsed()) return AddPost(post, userOpt->count() > 0);
    if (listCmd->parsed()) return ListPosts(listStorage);
    if (lookupCmd->parsed()) return Lookup(lookup, addresses);
    return Serve(serve);
}
