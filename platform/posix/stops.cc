// Where a run on a POSIX host stops: the signal handlers, and the hold-off
// that keeps them from meeting a step on the module half made. A handler
// runs between two steps, on the thread that was interrupted, so holding
// the signals off is all that a step needs.
#include "platform/posix/stops.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/module_file.h"
#include "platform/posix/io.h"

namespace posix_stops {

termios saved_mode;
termios key_mode;
volatile sig_atomic_t key_mode_active = 0;

}  // namespace posix_stops

namespace {

using posix_stops::key_mode;
using posix_stops::key_mode_active;
using posix_stops::saved_mode;

// The signals whose usual effect ends a run.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};
struct sigaction previous_stop_action;

void restore_and_die(int signal_number) {
  if (key_mode_active) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  abandon_module_file("SCHEMAKR stopped");
  ::signal(signal_number, SIG_DFL);
  // The signal is blocked while its handler runs; it takes effect on return.
  ::raise(signal_number);
}

void restore_and_stop(int) {
  const int saved_errno = errno;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = restore_and_stop;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  errno = saved_errno;
}

int held_stops = 0;
sigset_t before_hold;

}  // namespace

namespace posix_stops {

void install_run_handlers() {
  // A reader of standard output that has gone gives EPIPE on the next write
  // instead of ending the process, so the module is still written whole.
  ::signal(SIGPIPE, SIG_IGN);
  // A file-size limit is a write error like a full disk, told and survived,
  // not the end of the process with the module cut short.
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int signal_number : ending_signals) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (const int other : ending_signals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

void install_key_handlers() {
  ::sigaction(SIGTSTP, nullptr, &previous_stop_action);
  if (previous_stop_action.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = restore_and_stop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
  }
}

void remove_key_handlers() { ::sigaction(SIGTSTP, &previous_stop_action, nullptr); }

}  // namespace posix_stops

namespace module_host {

void hold_stops() {
  if (held_stops++ > 0) return;
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before_hold);
}

void release_stops() {
  if (--held_stops > 0) return;
  ::sigprocmask(SIG_SETMASK, &before_hold, nullptr);
}

// Each step is taken with signals held off, so a handler has nothing to
// wait for.
bool enter_stop() noexcept { return false; }
void leave_stop(bool) noexcept {}

bool standard_error_mid_line() noexcept {
  if (!posix_io::screen_mid_line) return false;
  struct stat out, error;
  return ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &error) == 0 && out.st_dev == error.st_dev &&
         out.st_ino == error.st_ino && out.st_rdev == error.st_rdev;
}

void write_stop_line(const std::string_view* pieces, std::size_t count) noexcept {
  // Composed first, so that the line goes out in one write.
  static char line[PATH_MAX + 256];
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = pieces[i].size() < sizeof line - used ? pieces[i].size() : sizeof line - used;
    std::memcpy(line + used, pieces[i].data(), size);
    used += size;
  }
  posix_io::write_all(STDERR_FILENO, std::string_view(line, used));
}

const std::string_view stop_line_end = "\n";

}  // namespace module_host
