// The command-tail splitter over arbitrary tails: no argument holds the end
// mark, and printing the arguments back with the quoting rules and splitting
// that again gives the same arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_tail.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// One argument in double quotes, with its backslashes and quotes escaped so
// that the splitter gives back exactly `text`.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(2 * backslashes + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const std::vector<SplitArgument> arguments = split_command_tail(tail);
  std::string printed;
  for (const SplitArgument& a : arguments) {
    FUZZ_CHECK(a.text.find_first_of(std::string_view("\r\0", 2)) == std::string::npos);
    printed += quoted(a.text) + " ";
  }
  printed += "\r";
  const std::vector<SplitArgument> again = split_command_tail(printed);
  FUZZ_CHECK(again.size() == arguments.size());
  for (std::size_t i = 0; i < again.size(); ++i) FUZZ_CHECK(again[i].text == arguments[i].text && again[i].quoted);
  return 0;
}
