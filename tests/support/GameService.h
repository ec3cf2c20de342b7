#pragma once
// Runs the built game-service: its commands to completion, and the server in the background
// on a loopback port it picks itself, read from its "listening on 127.0.0.1:PORT" line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// A child process (game-service unless told otherwise) with its stdout and stderr on pipes.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, std::string binary = GAME_SERVICE_BINARY) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }

    // The next line of stdout, waiting for it at most `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto nl = m_outText.find('\n'); nl != std::string::npos) {
                std::string line = m_outText.substr(0, nl);
                m_outText.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(m_out, m_outText, static_cast<int>(left.count())))
                return std::nullopt;
        }
    }

    // Reads both pipes to their end and reaps the process: its exit status, or -1 when it
    // ended by a signal.
    int Wait() {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        while (fds[0].fd >= 0 || fds[1].fd >= 0) {
            if (::poll(fds, 2, 30000) <= 0) break;
            for (int i = 0; i < 2; ++i)
                if (fds[i].fd >= 0 && fds[i].revents &&
                    !ReadSome(fds[i].fd, i == 0 ? m_outText : m_errText, 0))
                    fds[i].fd = -1;
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Kill() {
        ::kill(m_pid, SIGKILL);
        Wait();
    }

    // Asks the server to stop as an operator would, then waits for it.
    int Terminate() {
        ::kill(m_pid, SIGTERM);
        return Wait();
    }

    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

private:
    // False at the end of the pipe or when nothing came within `timeoutMs`.
    static bool ReadSome(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (timeoutMs > 0) {
            // A signal to the test process is not the end of the child's output.
            int ready;
            do ready = ::poll(&p, 1, timeoutMs);
            while (ready < 0 && errno == EINTR);
            if (ready <= 0) return false;
        }
        char buf[4096];
        ssize_t n;
        do n = ::read(fd, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
};

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CommandResult RunCommand(const std::vector<std::string>& args) {
    Child child(args);
    CommandResult r;
    if (!child.Started()) return r;
    r.status = child.Wait();
    r.out = child.Out();
    r.err = child.Err();
    return r;
}

// The server, started on 127.0.0.1 with a port of its own choosing; `args` are its further
// options. Port() is 0 when it did not say where it listens within 10 s.
class GameService {
public:
    explicit GameService(std::vector<std::string> args) {
        args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
        m_child = std::make_unique<Child>(args);
        auto line = m_child->ReadLine(std::chrono::seconds(10));
        const std::string prefix = "listening on 127.0.0.1:";
        if (line && line->rfind(prefix, 0) == 0) m_port = std::stoi(line->substr(prefix.size()));
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Stop() { return m_child->Terminate(); }
    // Ends it at once, as a crash or a power cut would.
    void Kill() { m_child->Kill(); }
    const std::string& Err() const { return m_child->Err(); }

private:
    std::unique_ptr<Child> m_child;
    int m_port = 0;
};

}  // namespace test_support
