// Runs one command and prints its wall-clock time in seconds and its peak
// resident memory in KiB: "SECONDS KIB". Standard input is INPUT (the text
// after -i, with \n for a line feed), standard output is discarded.
//
//   measure [-i INPUT] COMMAND ARG...
#include <time.h>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  int first = 1;
  std::string input;
  if (argc > 2 && std::strcmp(argv[1], "-i") == 0) {
    for (const char* p = argv[2]; *p; ++p) {
      if (p[0] == '\\' && p[1] == 'n') input += '\n', ++p;
      else input += *p;
    }
    first = 3;
  }
  if (first >= argc) return 2;
  int feed[2];
  if (::pipe(feed) != 0) return 2;
  timespec start, end;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(feed[0], 0);
    ::close(feed[0]), ::close(feed[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execvp(argv[first], argv + first);
    ::_exit(127);
  }
  ::close(feed[0]);
  if (!input.empty() && ::write(feed[1], input.data(), input.size()) < 0) return 2;
  ::close(feed[1]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
