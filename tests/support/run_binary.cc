/*
 * Starts a program in a child process and collects what it shows, either through three pipes or on
 * a pseudo-terminal. run_piped does a whole run in one call: the child applies the options and
 * execs, while the parent polls both outputs, sends the input and reaps the child. PtyRun keeps
 * the child alive between calls; its waits gather terminal output in raw_ and step seen_ past each
 * match. Call finish last, since it reaps the child.
 */
#include "tests/support/run_binary.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers borrow the strings' storage, so `arguments` must outlive the result. execv needs
// the null at the end.
std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// True while the process is in a read on its descriptor 0 (the system call
// that /proc/PID/syscall names first, with its first argument).
bool reading_standard_input(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, descriptor;
  // System call 0 is read on x86-64. A process that is not blocked shows "running" here and does
  // not match.
  return call >> number >> descriptor && number == "0" && descriptor == "0x0";
}

// True once the process has ended (and waits to be reaped).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The program name stands in parentheses and may hold spaces or a ')' itself, so the state
  // letter is sought after the last one: "7 (a) b) Z" still gives Z.
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0;
}

// Waits (up to 20 s) until the program has taken all that was written to
// `to_child` and waits in a read for more: it has then acted on the whole
// input, which a fixed pause could only guess. Seen twice, 20 ms apart, so a
// read that has just been handed the input does not count.
void wait_until_waiting_for_input(pid_t pid, int to_child) {
  int seen = 0;
  for (int tries = 0; tries < 1000 && seen < 2 && !ended(pid); ++tries) {
    int unread = 0;
    // One miss sets the count back to 0, so the two sightings must follow each other.
    seen = ::ioctl(to_child, FIONREAD, &unread) == 0 && unread == 0 && reading_standard_input(pid) ? seen + 1 : 0;
    ::usleep(20 * 1000);
  }
}

}  // namespace

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[9];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

PipedRun run_piped(const std::string& path, const std::vector<std::string>& arguments, const std::string& input,
                   const RunOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it has read all input
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  std::vector<char*> argv = argv_of(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0), ::dup2(out[1], 1), ::dup2(err[1], 2);
    // A copy of in[1] left open in the child would keep its own standard input from ever reaching
    // its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (!options.output_file.empty()) {
      const int file = ::open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(file, 1), ::dup2(file, 2), ::close(file);
    }
    const int file_mode = O_WRONLY | O_CREAT | (options.append_to_files ? O_APPEND : O_TRUNC);
    if (!options.standard_output_file.empty()) {
      const int file = ::open(options.standard_output_file.c_str(), file_mode, 0644);
      ::dup2(file, 1), ::close(file);
    }
    if (!options.standard_error_file.empty()) {
      const int file = ::open(options.standard_error_file.c_str(), file_mode, 0644);
      ::dup2(file, 2), ::close(file);
    }
    if (options.only_standard_descriptors)
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
    // The user id changes last: after it the process no longer has the privilege to change its
    // groups.
    if (options.user >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.user)) != 0 ||
                              ::setuid(static_cast<uid_t>(options.user)) != 0))
      ::_exit(126);
    // What root's program may do beyond the permission bits, taken from
    // what it may ever have.
    if (options.permissions_bind && ::geteuid() == 0)
      for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) ::_exit(126);
    if (options.no_standard_input) ::close(0);
    if (options.no_standard_output) ::close(1);
    if (options.no_standard_error) ::close(2);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, not as this test ignores it
    // Limits come after every open and dup2 above, so a low RLIMIT_NOFILE binds the program and
    // not this setup. Soft and hard limit get the same value.
    for (const Limit& l : options.limits) {
      const rlimit limit{l.value, l.value};
      ::setrlimit(static_cast<__rlimit_resource>(l.resource), &limit);
    }
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]), ::close(out[1]), ::close(err[1]);
  PipedRun run;
  std::size_t written = 0;
  int to_child = in[1];
  // While this holds, no input is sent and the input pipe stays open, even when `input` is empty.
  bool waiting_for_prompt = options.at_first_prompt || options.output_closed_at_first_prompt;
  if (input.empty() && !waiting_for_prompt) ::close(to_child), to_child = -1;
  bool out_open = true, err_open = true;
  // Input is still sent when the program's outputs lead elsewhere.
  while (out_open || err_open || (to_child >= 0 && !waiting_for_prompt)) {
    // poll passes over a negative descriptor, so the input pipe is not watched before the prompt
    // has appeared or after it is closed.
    pollfd fds[3] = {{out[0], static_cast<short>(out_open ? POLLIN : 0), 0},
                     {err[0], static_cast<short>(err_open ? POLLIN : 0), 0},
                     {waiting_for_prompt ? -1 : to_child, POLLOUT, 0}};
    // Twenty seconds without any event end the exchange; the pipes are then closed and the child
    // is still waited for.
    if (::poll(fds, 3, 20000) <= 0) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) (i == 0 ? out_open : err_open) = false;
      else (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
      if (i == 0 && got > 0 && options.on_output) options.on_output(run.out);
    }
    // The search covers all output so far, so a prompt split over two reads is found too.
    if (waiting_for_prompt && run.out.find("Enter name of output file: ") != std::string::npos) {
      if (options.at_first_prompt) options.at_first_prompt();
      if (options.output_closed_at_first_prompt) ::close(out[0]), out[0] = -1, out_open = false;
      waiting_for_prompt = false;
      if (input.empty()) ::close(to_child), to_child = -1;
      // `fds` was filled while the input was held back, so its third entry says nothing about
      // to_child; the next poll does.
      continue;
    }
    if (to_child >= 0 && !waiting_for_prompt && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = ::write(to_child, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // This runs before the close below, so the program does not see the end of its input until
      // after_input returns. With empty input the pipe is closed elsewhere and after_input is not
      // called.
      if (written == input.size() && options.after_input) {
        wait_until_waiting_for_input(pid, to_child);
        options.after_input(pid);
      }
      // A failed write means that nobody reads any more; SIGPIPE is ignored, so it comes back as
      // an error and the rest of the input is dropped.
      if (put <= 0 || written == input.size()) ::close(to_child), to_child = -1;
    }
  }
  if (to_child >= 0) ::close(to_child);
  if (out[0] >= 0) ::close(out[0]);
  ::close(err[0]);
  ::waitpid(pid, &run.status, 0);
  return run;
}

PtyRun::PtyRun(const std::string& path, const std::vector<std::string>& arguments, const std::vector<int>& ignored) {
  std::vector<char*> argv = argv_of(arguments);
  winsize size{25, 80, 0, 0};
  // The child gets the terminal as its standard input, output and error and as its controlling
  // terminal; this process keeps the master side.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    // An ignored signal stays ignored across execv, whereas a handler would be reset.
    for (const int signal_number : ignored) ::signal(signal_number, SIG_IGN);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
}

// After finish pid_ is -1, so a process already reaped is not signalled; otherwise the program is
// killed, and reaped so that no zombie stays.
PtyRun::~PtyRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyRun::read_available(int timeout_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) raw_.append(buffer, static_cast<std::size_t>(got));
}

bool PtyRun::wait_for(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // raw_ is searched before the clock is checked, so text that has already arrived is found even
    // with a limit of 0.
    const std::size_t at = raw_.find(text, seen_);
    if (at != std::string::npos) {
      // With raw_ "A> B> ", a first wait for "> " sets seen_ to 3 and a second one to 6, so one
      // prompt never answers two waits.
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    read_available(50);
  }
}

bool PtyRun::wait_for_key_mode(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if ((settings().c_lflag & ICANON) == 0) return true;
    // Output is drained during the wait, as a program blocked on a full terminal would never get
    // to change its mode.
    read_available(5);
  }
  return false;
}

void PtyRun::send(const std::string& bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("write to pty");
}

termios PtyRun::settings() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

int PtyRun::finish() {
  // On Linux the master reads EIO once the program and its terminal are gone.
  for (;;) {
    pollfd fd{master_, POLLIN, 0};
    // Ten seconds of silence also end the reading; waitpid below then blocks until the program
    // exits.
    if (::poll(&fd, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    raw_.append(buffer, static_cast<std::size_t>(got));
  }
  int status = -1;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::string PtyRun::transcript() const {
  std::string text = raw_;
  // Only a CR directly before an LF goes: "a\r\nb\rc" becomes "a\nb\rc".
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}
