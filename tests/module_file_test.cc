/*
 * Drives a module file through its whole life: create it, ask for room, copy text there, report
 * where the text ends, close. One test follows the bytes on disk around the close, the other makes
 * the device refuse them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/output_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_host.h"

TEST(ModuleFile, ReplacesTheNameOnlyWhenWholeAndIsWrittenInLargePieces) {
  ScopedTempDir dir;
  const std::string old_text(5000, 'x');
  write_file("OLD.PRG", old_text);
  ModuleFile file;
  std::string notice;
  ASSERT_TRUE(create_module_file("OLD.PRG", file, notice));
  EXPECT_EQ("", notice);
  const std::string line = std::string(1000, 'y') + "\r\n";
  for (int i = 0; i < 3000; ++i) {
    // Room for the full line is requested before each copy, and the end pointer that std::copy
    // returns tells the file how much was filled.
    char* room = module_room(file, line.size());
    module_text_added(file, std::copy(line.begin(), line.end(), room));
  }
  EXPECT_EQ(old_text, read_file("OLD.PRG"));  // untouched until the module is whole
  ASSERT_NE("", file.new_path);
  // Of 3,006,000 bytes in all, at most 1,006,000 can then still be pending.
  EXPECT_GE(read_file(file.new_path).size(), 2u * 1000 * 1000);  // written before the close
  EXPECT_LE(module_pending_text(file).size(), 1024u * 1024);
  ASSERT_TRUE(close_module_file(file));
  EXPECT_EQ(3000u * 1002, read_file("OLD.PRG").size());
  // A single entry means the file at new_path no longer stands beside OLD.PRG.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()));
}

TEST(ModuleFile, FailedWritesAreReported) {
  if (!posix_host) GTEST_SKIP() << "/dev/full";
  ModuleFile file;
  std::string notice;
  // /dev/full opens normally but fails writes with ENOSPC, so creation succeeds and the close must
  // report the error.
  ASSERT_TRUE(create_module_file("/dev/full", file, notice));
  char* room = module_room(file, 3);
  module_text_added(file, std::copy_n("x\r\n", 3, room));
  EXPECT_FALSE(close_module_file(file));
  EXPECT_EQ(ENOSPC, file.error);
}
