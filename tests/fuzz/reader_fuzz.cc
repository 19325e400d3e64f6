// The table reader over arbitrary file bytes: either exactly one message line
// and no structure, or the structure that the header and descriptors give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbf/table_structure.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/temp_dir.h"

namespace {

// One file, rewritten for every input, in a directory of its own.
std::string directory;

const std::string& table_path() {
  static const std::string path = [] {
    directory = make_temp_directory("schemakr-fuzz");
    std::atexit([] { std::filesystem::remove_all(directory); });
    return directory + "/T.dbf";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = table_path();
  {
    std::ofstream table(path, std::ios::binary | std::ios::trunc);
    table.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(table.flush().good());
  }

  TableReader reader;
  std::string errors;
  const TableStructure* structure =
      read_table_structure(reader, path, path, [&](std::string_view line) { errors += line; });
  const bool header_read = size >= 32 && (data[0] == 0x03 || data[0] == 0x83);
  const unsigned length = size >= 32 ? data[8] | data[9] << 8 : 0;
  // Every length but 0 gives a count, up to 2,046 fields for 65,535.
  const std::size_t count = length < 32 ? 0 : (length - 32) / 32;
  if (structure == nullptr) {
    FUZZ_CHECK(!errors.empty() && errors.find('\n') == errors.size() - 1);
    if (header_read && length == 0) {
      FUZZ_CHECK(errors == path + " has a header length of 0\n");
    } else if (header_read) {
      FUZZ_CHECK(errors == "Unable to read field description\n" && size < 32 + 32 * count);
    }
  } else {
    FUZZ_CHECK(errors.empty());
    FUZZ_CHECK(header_read && length >= 1 && count <= 2046);
    FUZZ_CHECK(structure->fields.size() == count);
    FUZZ_CHECK(size >= 32 + 32 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* d = data + 32 + 32 * i;
      const FieldDescriptor& field = structure->fields[i];
      FUZZ_CHECK(field.name.size() <= 11 && field.name.find('\0') == std::string::npos);
      FUZZ_CHECK(field.name.size() == 11 || d[field.name.size()] == 0);
      FUZZ_CHECK(field.name == std::string(reinterpret_cast<const char*>(d), field.name.size()));
      FUZZ_CHECK(field.type == d[11] && field.length == d[16] && field.decimals == d[17]);
    }
  }
  release_table(reader);
  return 0;
}
