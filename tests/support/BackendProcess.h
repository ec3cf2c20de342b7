#pragma once
// The built game-backend on a loopback port it picks itself (read from its "listening on
// 127.0.0.1:PORT" line) over a data folder of the test's, stopped with SIGTERM (or killed) at the
// end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

class BackendProcess {
public:
    // listen: HOST:PORT (port 0: a free one); extra: more command-line arguments.
    explicit BackendProcess(const std::string& dataDir, const std::string& listen = "127.0.0.1:0",
                            std::vector<std::string> extra = {})
        : m_dataDir(dataDir) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args{GAME_BACKEND_BINARY,
                                      "--listen",
                                      listen,
                                      "--data-dir",
                                      dataDir,
                                      "--rules",
                                      std::string(GAME_SOURCE_DIR) + "/assets/backend/rules.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        const std::string prefix = "listening on 127.0.0.1:";
        if (auto line = ReadLine(); line && line->rfind(prefix, 0) == 0)
            m_port = std::stoi(line->substr(prefix.size()));
    }
    ~BackendProcess() {
        Kill(SIGKILL);
        if (m_out >= 0) ::close(m_out);
    }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    bool Started() const { return m_port > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    pid_t Pid() const { return m_pid; }
    // The operators' credential the server made in its folder.
    std::string AdminKey() const {
        std::ifstream in(m_dataDir + "/admin.key");
        std::string key;
        in >> key;
        return key;
    }
    // Sends the signal and reaps the process; its exit status (-1 when killed by a signal).
    int Kill(int signal) {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The next line of stdout, waiting for it at most 10 s.
    std::optional<std::string> ReadLine() {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (auto nl = text.find('\n'); nl != std::string::npos) return text.substr(0, nl);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buf[256];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }

    std::string m_dataDir;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

}  // namespace test_support
