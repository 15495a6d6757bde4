#include "hosts/sdl/message_box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "kit/run/end_signals.h"

namespace zk::sdl {

namespace {

constexpr const char* kTitle = "Kraventolimus Zandork";

// SDL's box on X11 shows each line as it comes, however wide: the text is broken into
// lines of a readable width at its spaces (a longer word, a path, keeps a line of its own).
std::string brokenIntoLines(const std::string& text, size_t width) {
    std::string out;
    size_t lineStart = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const bool lineBreak = end < text.size() && text[end] == '\n';
        const std::string word = text.substr(at, end - at);
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += word;
        if (lineBreak) {
            out += '\n';
            lineStart = out.size();
        }
        at = end + 1;
    }
    return out;
}

// Waits until the box's process ends, or an end signal comes and ends its whole group.
bool waitForBox(pid_t child) {
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        if (endSignalPending()) {
            ::kill(-child, SIGTERM);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        // A look twenty times a second: a box stands for seconds, and nothing else runs.
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

// SDL's box blocks until it is closed, in a loop that never looks at our end signals, and
// on X11 it draws from a process of its own that a signal to us leaves on the screen. So
// the box is shown from a child in a process group of its own, with the signals' default
// actions, and this process waits for it or for an end signal, which then ends the whole
// group: the box goes with its helper.
bool showErrorUntilClosedOrEnded(const std::string& text) {
    installEndSignals();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE})
            ::signal(signal, SIG_DFL);
        const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                                                   brokenIntoLines(text, 72).c_str(), nullptr);
        ::_exit(shown == 0 ? 0 : 1);
    }
    bool shown = false;
    if (child < 0) {
        shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                                         brokenIntoLines(text, 72).c_str(), nullptr) == 0;
    } else {
        ::setpgid(child, child);  // the child does the same: whichever comes first
        shown = waitForBox(child);
    }
    restoreEndSignals();
    return shown;
}

}  // namespace zk::sdl
