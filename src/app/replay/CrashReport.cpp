#include "app/replay/CrashReport.h"

#define BACKWARD_HAS_DW 1
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <backward.hpp>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Trace.h"
#include "engine/replay/Tape.h"

namespace app {

namespace {

using engine::replay::Tape;

constexpr std::size_t kRecentLines = 200;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Made at install time: the handler only reads them.
char g_crashDir[4096];
std::atomic<bool> g_reporting{false};
// Reading debug information takes deep stacks: the handler's own is generous.
alignas(16) char g_altStack[1 << 20];

void Put(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}
void Put(int fd, const char* text) {
    Put(fd, text, std::strlen(text));
}

// Decimal digits into `out` (at least 21 bytes), no allocation.
const char* Digits(std::uint64_t v, char* out) {
    char* p = out + 20;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return p;
}

// dir + "/crash-<seconds>-<pid>" + suffix, cut to the buffer.
void PathOf(char* out, std::size_t capacity, std::uint64_t seconds, std::uint64_t pid,
            const char* suffix) {
    char a[21], b[21];
    const char* pieces[] = {g_crashDir, "/crash-", Digits(seconds, a), "-", Digits(pid, b), suffix};
    std::size_t n = 0;
    for (const char* piece : pieces)
        for (; *piece && n + 1 < capacity; ++piece) out[n++] = *piece;
    out[n] = '\0';
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "signal SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "signal SIGBUS (bus error)";
        case SIGFPE:
            return "signal SIGFPE (arithmetic error)";
        case SIGILL:
            return "signal SIGILL (illegal instruction)";
        case SIGABRT:
            return "signal SIGABRT (abort)";
        default:
            return "signal";
    }
}

// The run so far as a replay: complete lines only (a line being appended when the crash came
// is left out), then the end line that checks them.
void WriteReplay(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string& lines = Tape::Lines();
    std::size_t length = lines.size();
    while (length > 0 && lines[length - 1] != '\n') --length;
    Put(fd, lines.data(), length);
    char end[96];
    Put(fd, end, Tape::EndLineInto(Tape::CurrentFrame(), length, end, sizeof end));
    ::close(fd);
}

void Report(const char* cause, void* context, void* errorAddress) {
    if (g_reporting.exchange(true)) return;
    const std::uint64_t seconds = static_cast<std::uint64_t>(std::time(nullptr));
    const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
    char reportPath[4200], replayPath[4200], pendingPath[4200];
    PathOf(reportPath, sizeof reportPath, seconds, pid, ".txt");
    PathOf(replayPath, sizeof replayPath, seconds, pid, ".replay");
    const bool recorded = Tape::Recording();
    if (recorded) WriteReplay(replayPath);

    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char digits[21];
    Put(fd, "game crash report\nversion: " GAME_VERSION "\ncause: ");
    Put(fd, cause);
    Put(fd, "\nframe: ");
    Put(fd, Digits(Tape::CurrentFrame(), digits));
    Put(fd, "\nreplay: ");
    Put(fd, recorded ? replayPath : "none (the run was itself a replay)");
    Put(fd, "\n\n--- last trace lines ---\n");
    engine::Trace::WriteRecent(fd);

    // The next start's notice, before the backtrace, which is the one part that may fail.
    std::size_t n = 0;
    for (const char* piece : {static_cast<const char*>(g_crashDir), "/pending"})
        for (; *piece && n + 1 < sizeof pendingPath; ++piece) pendingPath[n++] = *piece;
    pendingPath[n] = '\0';
    const int pending = ::open(pendingPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (pending >= 0) {
        Put(pending, reportPath);
        ::close(pending);
    }

    Put(fd, "\n--- backtrace ---\n");
    backward::StackTrace stack;
    stack.load_here(64, context, errorAddress);
    backward::Printer printer;
    printer.color_mode = backward::ColorMode::never;
    printer.address = true;
    printer.snippet = false;
    std::ostringstream text;
    printer.print(stack, text);
    const std::string trace = text.str();
    Put(fd, trace.data(), trace.size());
    ::close(fd);
}

extern "C" void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    // A fault names its address and the context to unwind from; a signal another process sent
    // (si_code <= 0) names neither, and the stack is taken from here.
    const bool fault = info && info->si_code > 0;
    Report(SignalName(signal), fault ? context : nullptr, fault ? info->si_addr : nullptr);
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(signal);
}

void OnTerminate() {
    std::string cause = "uncaught exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            cause += std::string(": ") + ex.what();
        } catch (...) {
        }
    }
    Report(cause.c_str(), nullptr, nullptr);
    std::abort();
}

}  // namespace

void CrashReport::Install(const std::string& dataDir) {
    const std::string dir = (std::filesystem::path(dataDir) / "crash").string();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::strncpy(g_crashDir, dir.c_str(), sizeof g_crashDir - 1);
    engine::Trace::KeepRecent(kRecentLines);

    // Its own stack, so an overflowed one can still be reported.
    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

std::string CrashReport::TakeNotice(const std::string& dataDir) {
    const std::filesystem::path pending = std::filesystem::path(dataDir) / "crash" / "pending";
    std::ifstream in(pending);
    if (!in) return {};
    std::string report;
    std::getline(in, report);
    in.close();
    std::error_code ec;
    std::filesystem::remove(pending, ec);
    if (report.empty()) return {};
    return "the last run crashed; its report is " + report;
}

}  // namespace app
