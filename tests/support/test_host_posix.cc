#include "tests/support/test_host.h"

#include <fcntl.h>
#include <unistd.h>

const bool posix_host = true;

long long file_position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool descriptor_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

void hide_entry(const std::string&) {}
