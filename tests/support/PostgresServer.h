#pragma once
// A throw-away PostgreSQL server for tests and benchmarks: initdb and pg_ctl in a temporary
// folder, listening on a free loopback port (and a socket in that folder), stopped and removed
// at the end. No system service is involved. As root it runs as the "postgres" user (or
// "nobody"), since PostgreSQL refuses to run as root.
//
//   auto& pg = testsupport::PostgresServer::Shared();
//   if (!pg.Available()) GTEST_SKIP() << pg.Why();
//   std::string url = pg.NewDatabase();   // "postgresql://postgres@127.0.0.1:PORT/tN"
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class PostgresServer {
    static constexpr const char* kNotInstalled =
        "PostgreSQL's server programs (initdb, pg_ctl) are not installed; "
        "scripts/bootstrap.sh installs Debian's postgresql package";

public:
    PostgresServer() { Start(); }
    ~PostgresServer() {
        // The folder goes next, so nothing needs writing back first.
        if (m_running)
            Program({Bin("pg_ctl"), "-D", m_dir + "/data", "-m", "immediate", "-w", "stop"});
        std::error_code ec;
        // A folder that failed to start keeps its logs for the report that names them.
        if (!m_dir.empty() && m_why.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // One server for the whole test program, started on first use, stopped at its exit.
    static PostgresServer& Shared() {
        static PostgresServer server;
        return server;
    }

    // Why no server could be started here at all ("" when the programs are installed).
    static std::string Missing() { return FindBinDir().empty() ? kNotInstalled : ""; }

    bool Available() const { return m_running; }
    // Why the server is not available.
    const std::string& Why() const { return m_why; }
    int Port() const { return m_port; }
    std::string Url(const std::string& database = "postgres") const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(m_port) + "/" + database;
    }

    // A new, empty database; its URL, or "" when it can't be made.
    std::string NewDatabase() {
        static std::atomic<int> next{0};
        std::string name = "t" + std::to_string(++next);
        PGconn* c = PQconnectdb(Url().c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        PQfinish(c);
        return ok ? Url(name) : "";
    }

private:
    static std::string FindBinDir() {
        if (const char* env = std::getenv("PG_BINDIR")) return env;
        // Debian keeps the server programs out of PATH, one folder per major version.
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin" / "initdb")) found.push_back(e.path());
        if (!found.empty()) {
            std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
                return std::atoi(a.c_str() + a.rfind('/') + 1) <
                       std::atoi(b.c_str() + b.rfind('/') + 1);
            });
            return found.back() + "/bin";
        }
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/local/pgsql/bin"})
            if (std::filesystem::exists(std::string(dir) + "/initdb")) return dir;
        return "";
    }

    std::string Bin(const char* name) const { return m_bin + "/" + name; }

    // Runs a program to its end (as the server's user when we are root), its output appended to
    // the folder's log; its exit status.
    int Program(std::vector<std::string> args) const {
        if (::geteuid() == 0) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", m_user, "--"});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = m_dir + "/setup.log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }

    void Start() {
        m_bin = FindBinDir();
        if (m_bin.empty()) {
            m_why = kNotInstalled;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "pg-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            m_why = "cannot make a temporary folder";
            return;
        }
        m_dir = pattern;
        if (::geteuid() == 0) {
            passwd* pw = ::getpwnam("postgres");
            if (!pw) pw = ::getpwnam("nobody");
            if (!pw) {
                m_why = "running as root and there is no postgres or nobody user to run PostgreSQL";
                return;
            }
            m_user = pw->pw_name;
            if (::chown(m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                m_why = "cannot hand " + m_dir + " to the " + m_user + " user";
                return;
            }
        }
        if (Program({Bin("initdb"), "-D", m_dir + "/data", "-U", "postgres", "-A", "trust", "-E",
                     "UTF8", "--locale=C", "--no-sync"}) != 0) {
            m_why = "initdb failed; see " + m_dir + "/setup.log";
            return;
        }
        for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
            m_port = FreePort();
            std::string options = "-p " + std::to_string(m_port) + " -k " + m_dir +
                                  " -c listen_addresses=127.0.0.1 -c max_connections=300"
                                  " -c shared_buffers=32MB";
            m_running = Program({Bin("pg_ctl"), "-D", m_dir + "/data", "-l", m_dir + "/server.log",
                                 "-w", "-t", "60", "-o", options, "start"}) == 0;
        }
        if (!m_running) m_why = "pg_ctl start failed; see " + m_dir + "/server.log";
    }

    std::string m_bin;
    std::string m_dir;
    std::string m_user = "postgres";
    std::string m_why;
    int m_port = 0;
    bool m_running = false;
};

}  // namespace testsupport
