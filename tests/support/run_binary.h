// Runs the built program as a user would: through pipes, or on a
// pseudo-terminal driven key by key.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

struct PipedRun {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
};

/// A resource limit for the program (RLIMIT_NOFILE, RLIMIT_AS, ...).
struct Limit {
  int resource;
  unsigned long value;
};

struct RunOptions {
  std::vector<Limit> limits = {};
  bool no_standard_input = false;   // the program starts with descriptor 0 closed
  bool no_standard_output = false;  // ... with descriptor 1 closed
  bool no_standard_error = false;   // ... with descriptor 2 closed
  /// When set, standard output and standard error both go to this file, as
  /// with `>FILE 2>&1`; `out` and `err` then stay empty.
  std::string output_file = {};
  /// When set, standard output alone goes to this file, as with `>FILE`
  /// (created or emptied); `out` then stays empty.
  std::string standard_output_file = {};
  /// The program runs bound by the permissions of files even when this
  /// process is root's: it has no privilege to pass over them.
  bool permissions_bind = false;
  /// When set, standard error alone goes to this file, as with `2>FILE`
  /// (created or emptied); `err` then stays empty.
  std::string standard_error_file = {};
  /// The two files above are appended to, as with `>>FILE` and `2>>FILE`.
  bool append_to_files = false;
  /// The program's file mode creation mask; -1 leaves this process's.
  int umask = -1;
  /// The program starts with descriptors 0 to 2 alone, whatever this
  /// process leaves open without close-on-exec.
  bool only_standard_descriptors = false;
  /// A user and group id (the same number) that root's program runs as,
  /// with no other groups; -1 runs it as this process's user.
  int user = -1;
  /// The reader of standard output goes away once the first prompt has
  /// appeared, before any input is sent; later writes find no reader.
  bool output_closed_at_first_prompt = false;
  /// Variables added to the program's environment.
  std::vector<std::pair<std::string, std::string>> environment = {};
  /// Called once the first prompt has appeared, before any input is sent.
  std::function<void()> at_first_prompt = {};
  /// Called with the program's process id once all of the input is sent and
  /// taken, while standard input is still open and the program waits in a
  /// read for more.
  std::function<void(pid_t)> after_input = {};
  /// Called each time standard output brings more, with all of it so far;
  /// nothing more is read from the program meanwhile.
  std::function<void(const std::string&)> on_output = {};
};

/// Today's date as the module's header gives it, "MM/DD/YY".
std::string today_text();

/// Runs `path` with `arguments` (slot 0 included), feeding `input` on standard
/// input and then closing it.
PipedRun run_piped(const std::string& path, const std::vector<std::string>& arguments, const std::string& input,
                   const RunOptions& options = {});

/// The program on a pseudo-terminal with the usual settings (canonical mode,
/// echo, CR LF output).
class PtyRun {
 public:
  /// `ignored` signals are ignored when the program starts, as under `nohup`.
  PtyRun(const std::string& path, const std::vector<std::string>& arguments, const std::vector<int>& ignored = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  /// Reads until `text` appears after what earlier waits consumed; false on
  /// timeout.
  bool wait_for(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Waits until the terminal has left canonical mode, so a key is read as one.
  bool wait_for_key_mode(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void send(const std::string& bytes);
  termios settings() const;
  /// Reads everything up to the end of the program and returns its status.
  int finish();
  pid_t pid() const { return pid_; }
  /// Everything the program and the terminal showed, CR LF turned into LF.
  std::string transcript() const;

 private:
  void read_available(int timeout_ms);
  int master_ = -1;
  pid_t pid_ = -1;
  std::string raw_;
  std::size_t seen_ = 0;
};
