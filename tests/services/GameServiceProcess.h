#pragma once
// The built game-service: the server on a loopback port it picks itself (read from its
// "listening on 127.0.0.1:PORT" line) over a temporary data folder, and its operator command
// for adding posts.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace servicestest {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "services-test-XXXXXX");
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Runs game-service with the arguments; stdout is read through a pipe.
class ServiceChild {
public:
    explicit ServiceChild(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string binary = GAME_SERVICE_BINARY;
        std::vector<std::string> copy = args;
        std::vector<char*> argv{binary.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
    }
    ~ServiceChild() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    // The next line of stdout, waiting for it at most 10 s.
    std::optional<std::string> ReadLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (auto nl = m_text.find('\n'); nl != std::string::npos) {
                std::string line = m_text.substr(0, nl);
                m_text.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            m_text.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Reaps the process; its exit status, or -1.
    int Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

// The server for one test, on its own data folder.
class GameService {
public:
    explicit GameService(const std::string& country = "US") {
        m_child = std::make_unique<ServiceChild>(std::vector<std::string>{
            "--listen", "127.0.0.1:0", "--data-dir", m_dir.Path(), "--country", country});
        const std::string prefix = "listening on 127.0.0.1:";
        if (auto line = m_child->ReadLine(); line && line->rfind(prefix, 0) == 0)
            m_port = std::stoi(line->substr(prefix.size()));
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Adds a post with the operator command; its postId, or "" when the command failed.
    // `audience` is {"--all"} or {"--user", uid}.
    // `extra`: more options of the command.
    std::string AddPost(std::vector<std::string> audience, const std::string& title,
                        const std::string& items = R"([{"type":"coin","val":"","amount":100}])",
                        const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"post", "--data-dir", m_dir.Path()};
        args.insert(args.end(), audience.begin(), audience.end());
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--title", title, "--items", items});
        ServiceChild command(args);
        const std::optional<std::string> line = command.ReadLine();
        if (command.Wait() != 0 || !line) return {};
        const auto described = nlohmann::json::parse(*line, nullptr, false);
        return described.is_object() ? described.value("postId", "") : "";
    }

private:
    TempDir m_dir;
    std::unique_ptr<ServiceChild> m_child;
    int m_port = 0;
};

}  // namespace servicestest
