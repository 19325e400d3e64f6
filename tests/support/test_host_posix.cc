/*
 * Answers the tests' questions about descriptors with plain system calls, and runs a body under
 * binding file permissions. For root that takes a forked child without capabilities, whose text
 * comes back through a pipe.
 */
#include "tests/support/test_host.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

const bool posix_host = true;

long long file_position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool descriptor_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

void hide_entry(const std::string&) {}

// In the child's case, whatever `body` changes in memory is lost; only its returned text crosses
// over.
std::string where_permissions_bind(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int result[2];
  if (::pipe(result) != 0) return "(the child failed)";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    // No capability left, so that the permission bits decide as for anyone.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0) ::_exit(1);
    const std::string text = body();
    // A write may take only part of the text, so the loop goes on from `done`.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t written = ::write(result[1], text.data() + done, text.size() - done);
      if (written <= 0) ::_exit(1);
      done += static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(result[1]);
  std::string text;
  char piece[4096];
  // Reading comes before waitpid: a text larger than the pipe holds would block the child, and
  // both would wait forever.
  for (ssize_t got; (got = ::read(result[0], piece, sizeof piece)) > 0;)
    text.append(piece, static_cast<std::size_t>(got));
  ::close(result[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "(the child failed)";
  return text;
}
