// The argument list for arbitrary command tails, in a directory of a few
// tables: every argument yields the argument as split or existing paths in
// byte-wise order, whatever stands around it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/expand_arguments.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_dir.h"

namespace {

std::string test_directory;

void enter_test_directory() {
  static const bool entered = [] {
    test_directory = make_temp_directory("schemakr-expand");
    std::atexit([] {
      // Out of it first: Windows does not remove the current directory.
      std::filesystem::current_path(std::filesystem::temp_directory_path());
      std::filesystem::remove_all(test_directory);
    });
    std::filesystem::current_path(test_directory);
    for (const char* name : {"CUSTOMER.DBF", "orders.dbf", "A-B.DBF", "A.DBF", "A1.DBF", ".HIDDEN", "NOTES"})
      std::ofstream(name) << "x";
    std::filesystem::create_directories("SUB/DEEP");
    std::ofstream("SUB/ITEMS.DBF") << "x";
    return true;
  }();
  (void)entered;
}

bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_test_directory();
  // Keep to this directory's tree: a tail that climbs out could list the
  // whole machine.
  const std::string tail(reinterpret_cast<const char*>(data), size);
  if (tail.find("..") != std::string::npos || tail.find('/') == 0 || tail.find(" /") != std::string::npos ||
      tail.find("\"/") != std::string::npos || tail.find("\t/") != std::string::npos)
    return 0;
  const std::vector<SplitArgument> split = split_command_tail(tail);
  const std::vector<std::string> list = expand_arguments("/bin/schemakr", split);
  FUZZ_CHECK(list.size() >= 1 + split.size() && list[0] == "/bin/schemakr");
  // Searches that keep their listings for the run, and take a directory
  // listed before from there, find the same.
  TableFileIndex directories;
  FUZZ_CHECK(expand_arguments("/bin/schemakr", split, &directories) == list);

  // Each argument on its own gives either itself or existing paths in
  // byte-wise order, and the whole list is those answers in order.
  std::vector<std::string> joined{"/bin/schemakr"};
  for (const SplitArgument& argument : split) {
    const std::vector<std::string> one = expand_arguments("/bin/schemakr", std::vector<SplitArgument>{argument});
    FUZZ_CHECK(one.size() >= 2);
    if (one.size() == 2 && one[1] == argument.text) {
      joined.push_back(one[1]);
      continue;
    }
    FUZZ_CHECK(!argument.quoted && argument.text.find_first_of("*?") != std::string::npos);
    for (std::size_t i = 1; i < one.size(); ++i) {
      FUZZ_CHECK(exists(one[i]));
      FUZZ_CHECK(i == 1 || one[i - 1] <= one[i]);
      joined.push_back(one[i]);
    }
  }
  FUZZ_CHECK(joined == list);
  return 0;
}
