/*
 * Launches a program with fork and execv and turns the way it ended into a GameResult.
 * StartProgram sends the child's output to stdout.txt and stderr.txt in the work folder, and
 * WaitGame reads those two files once the child has ended, so both calls need the same folder.
 * Each start truncates the files, so children that run at the same time need separate folders, and
 * a result must be collected before the next start in its folder.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gametest {

pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                const std::map<std::string, std::string>& env) {
    return StartProgram(GAME_BINARY, args, workDir, env);
}

pid_t StartProgram(const std::string& binary, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir,
                   const std::map<std::string, std::string>& env) {
    // Everything the child needs is prepared before fork: only async-signal-safe calls after.
    const std::string outPath = (workDir / "stdout.txt").string();
    const std::string errPath = (workDir / "stderr.txt").string();
    const std::string dir = workDir.string();
    std::vector<std::string> argvStore{binary};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argvStore's strings, so argvStore must stay unchanged from here until
    // execv.
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        for (const auto& [key, value] : env) {
            if (value.empty())
                unsetenv(key.c_str());
            else
                setenv(key.c_str(), value.c_str(), 1);
        }
        // Opened before chdir, so that a relative workDir still resolves from the parent's current
        // folder.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed setup reaches the caller as an ordinary exit with status 127, not as an
        // exception. _exit skips the exit handlers and stdio buffers copied from the parent.
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // execv does not search PATH, and a relative binary path is resolved from workDir, since
        // chdir has already run.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

GameResult WaitGame(pid_t pid, const std::filesystem::path& workDir) {
    GameResult r;
    int wstatus = 0;
    // A signal that interrupts the wait is no failure, so the wait starts again.
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    r.exited = WIFEXITED(wstatus);
    // A child that calls exit(3) gives exited true and status 3; one killed by SIGKILL gives
    // exited false and status 9.
    r.status = r.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    r.out = ReadFile(workDir / "stdout.txt");
    r.err = ReadFile(workDir / "stderr.txt");
    return r;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that can't be opened inserts nothing, so it reads as an empty string, just like an
    // empty file.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but the final newline adds no extra
    // entry.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace gametest
