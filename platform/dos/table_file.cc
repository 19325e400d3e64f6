// Table files on DOS. The file system folds case itself, so the name is
// opened as given and no directory is read for a lookup.
#include "platform/table_file.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/dos/stops.h"

TableOpening open_table_file(const std::string& path, const std::string&, TableFileIndex&, unsigned char* data,
                             std::size_t wanted, std::size_t room) {
  int error;
  // A directory cannot be opened, which counts as "cannot open".
  const int fd = dos::open_handle(path.c_str(), 0, error);
  if (fd < 0) return {};
  return {fd, read_table_bytes(fd, data, wanted, room)};
}

TableRead read_table_bytes(int fd, unsigned char* data, std::size_t wanted, std::size_t room) {
  // A character device (CON, NUL, AUX) would wait for input or give none;
  // only a file holds a table.
  unsigned info;
  if (!dos::device_information(fd, info) || (info & dos::is_device) != 0) return TableRead{0, true, false};
  std::size_t done = 0;
  while (done < wanted) {
    int error;
    std::size_t asked = room - done;
    if (asked > 0xFE00) asked = 0xFE00;
    dos::critical_error();
#ifdef SCHEMAKR_TEST_SEAMS
    // Where real DOS would meet a drive not ready: INT 24h as DOS raises it
    // for a read (AH bit 0 clear; DI: not ready), and the read goes on as
    // its answer says.
    if (dos::test_seam('R')) {
      unsigned answer;
      asm volatile("int $0x24" : "=a"(answer) : "a"(0x0000u), "D"(2u) : "memory", "cc");
      if ((answer & 0xFF) == 3) return TableRead{0, true, false};
    }
#endif
    const long got = dos::read_handle(fd, data + done, asked, error);
    // After a critical error answered "Ignore" (DOS 2 has no "Fail") the
    // read seems to succeed with bytes that were never read.
    if (dos::critical_error() != 0 || got < 0) return TableRead{0, true, false};
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return TableRead{done, false, false};
}

void close_table_file(int fd) {
  if (fd >= 0) dos::close_handle(fd);
}
