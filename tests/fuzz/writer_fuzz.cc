// A table block for arbitrary table names, field names and type bytes: its
// lines are exactly the format's, and every literal in them gives back the
// value it was made from.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/module_writer.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/clipper_eval.h"
#include "tests/support/temp_dir.h"

namespace {

// Where each input's block is written: one file, the same for every input of
// one run, in a new folder of this run's own, removed when the run ends.
struct BlockFolder {
  const std::string path = make_temp_directory("schemakr-fuzz-writer");
  ~BlockFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
const BlockFolder block_folder;
const std::string module_name = (std::filesystem::path(block_folder.path) / "BLOCK.PRG").string();

// The value of the expression that `line` holds between `before` and `after`,
// read as the compiler reads it there: behind WITH and SAY (`place`) as the
// argument of a command that the preprocessor re-writes.
std::string literal_between(std::string_view line, std::string_view before, std::string_view after, ClipperPlace place,
                            std::string_view* rest = nullptr) {
  FUZZ_CHECK(line.substr(0, before.size()) == before);
  line.remove_prefix(before.size());
  std::size_t consumed = 0;
  const std::optional<std::string> value = evaluate_clipper_prefix(line, consumed, place);
  FUZZ_CHECK(value.has_value());
  line.remove_prefix(consumed);
  if (rest != nullptr) {
    *rest = line;
  } else {
    FUZZ_CHECK(line == after);
  }
  return *value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte is the length of the field name, the next the type byte,
  // then the name, and the rest is the table name.
  const std::size_t name_length = data[0] % 16 < size - 2 ? data[0] % 16 : size - 2;
  const unsigned char type = data[1];
  const std::string name(reinterpret_cast<const char*>(data) + 2, name_length);
  const std::string table(reinterpret_cast<const char*>(data) + 2 + name_length, size - 2 - name_length);

  // The block goes to a module file of its own, as in a run: a long name
  // of control bytes makes a block larger than the module's first buffer,
  // so part of it is written before the file is closed.
  OutputChannel channel;
  std::string notice;
  FUZZ_CHECK(create_module_file(module_name, channel.module_file, notice));
  std::string shown;
  channel.echo = true;
  channel.screen = [&](std::string_view group) { shown += group; };
  write_table_block(channel, table, TableStructure{{FieldDescriptor{name, type, 7, 255}}});
  FUZZ_CHECK(close_module_file(channel.module_file));
  std::ifstream written(module_name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());

  std::vector<std::string_view> lines;
  std::string_view rest = text;
  for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2))
    lines.push_back(rest.substr(0, end));
  FUZZ_CHECK(rest.empty() && lines.size() == 16);
  for (std::string_view line : lines)
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\x1A\0", 4)) == std::string_view::npos);

  constexpr ClipperPlace expression = ClipperPlace::after_operator, argument = ClipperPlace::after_command_word;
  FUZZ_CHECK(literal_between(lines[0], "IF .NOT. FILE(", ")", expression) == table);
  FUZZ_CHECK(lines[1] == "  @24,0 SAY SPACE(80)");
  FUZZ_CHECK(literal_between(lines[2], "  @24,5 SAY ", "", argument) == "Creating " + table);
  FUZZ_CHECK(lines[3] == "  CREATE tmpfile" && lines[4] == "  USE tmpfile" && lines[5] == "  APPEND BLANK");
  std::string_view after_name;
  FUZZ_CHECK(literal_between(lines[6], "  REPLACE field_name WITH ", "", argument, &after_name) == name);
  FUZZ_CHECK(literal_between(after_name, ", field_type WITH ", ", ;", argument) ==
             std::string(1, static_cast<char>(type)));
  FUZZ_CHECK(lines[7] == "          field_len WITH 7, field_dec WITH 255");
  FUZZ_CHECK(lines[8] == "  USE");
  FUZZ_CHECK(literal_between(lines[9], "  file = ", "", expression) == table);
  FUZZ_CHECK(lines[10] == "  CREATE &file. FROM tmpfile" && lines[11] == "  @24,0 SAY SPACE(80)");
  FUZZ_CHECK(literal_between(lines[12], "  @24,5 SAY ", "", argument) == "File " + table + " Created ...");
  FUZZ_CHECK(lines[13] == "  ERASE tmpfile.dbf" && lines[14] == "ENDIF" && lines[15] == "*");

  // The screen shows the same lines with plain line feeds.
  std::string expected_screen;
  for (std::string_view line : lines) expected_screen.append(line).append("\n");
  FUZZ_CHECK(shown == expected_screen);
  return 0;
}
