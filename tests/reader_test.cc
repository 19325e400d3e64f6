#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "dbf/table_structure.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/first_field.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_host.h"

using namespace std::string_literals;

namespace {

// `count` descriptors named F0, F1, ... in order.
std::string many_descriptors(std::size_t count) {
  std::string descriptors;
  for (std::size_t i = 0; i < count; ++i) descriptors += dbf_descriptor("F" + std::to_string(i), 'C', 1, 0);
  return descriptors;
}

// Reads `path` once and keeps what the reader reported; `module` is the
// identity of the module the run writes.
struct ReadOnce {
  TableReader reader;
  std::string errors;
  const TableStructure* structure = nullptr;

  explicit ReadOnce(const std::string& path, const FileIdentity& module = {}) {
    reader.index.output_file = module;
    structure = read_table_structure(reader, path, path, [this](std::string_view line) { errors += line; });
  }
  ~ReadOnce() { release_table(reader); }
};

// The identity of the file `name`, as the run takes it of its module.
FileIdentity identity_of_file(const std::string& name) {
  TableFileIndex none;
  unsigned char first[32];
  const int fd = open_table_file(name, name, none, first, sizeof first, sizeof first).handle;
  FileIdentity identity = file_identity(fd, name);
  close_table_file(fd);
  return identity;
}

}  // namespace

TEST(ReadTableStructure, EachFailureWritesItsOneLine) {
  ScopedTempDir dir;
  std::filesystem::create_directory("SUB.dbf");
  struct Case {
    std::string name, bytes, message;
  };
  const Case cases[] = {
      {"EMPTY.dbf", "", "Unable to read Dbase header record\n"},
      {"SHORT.dbf", dbf_header(0x03, 33).substr(0, 31), "Unable to read Dbase header record\n"},
      {"V00.dbf", dbf_header(0x00, 33), "V00.dbf is not a Dbase III file\n"},
      {"V02.dbf", dbf_header(0x02, 33), "V02.dbf is not a Dbase III file\n"},
      {"V04.dbf", dbf_header(0x04, 33), "V04.dbf is not a Dbase III file\n"},
      {"V30.dbf", dbf_header(0x30, 33), "V30.dbf is not a Dbase III file\n"},
      {"V8B.dbf", dbf_header(0x8B, 33), "V8B.dbf is not a Dbase III file\n"},
      {"VF5.dbf", dbf_header(0xF5, 33), "VF5.dbf is not a Dbase III file\n"},
      {"L0.dbf", dbf_header(0x03, 0), "L0.dbf has a header length of 0\n"},
      {"L0FULL.dbf", dbf_header(0x83, 0) + many_descriptors(3), "L0FULL.dbf has a header length of 0\n"},
      // Two descriptors promised, one and a bit present; then none at all.
      {"PART.dbf", dbf_header(0x03, 97) + dbf_descriptor("A", 'C', 10, 0) + std::string(20, 'x'),
       "Unable to read field description\n"},
      {"NONE.dbf", dbf_header(0x03, 65), "Unable to read field description\n"},
      // The largest lengths promise 2,046 descriptors; the file ends before the
      // last one is whole, or right behind the header.
      {"L65535.dbf", dbf_header(0x83, 65535) + many_descriptors(2045) + std::string(31, 'x'),
       "Unable to read field description\n"},
      {"L65535BARE.dbf", dbf_header(0x03, 65535), "Unable to read field description\n"},
      {"L32801.dbf", dbf_header(0x03, 32801) + many_descriptors(1023) + "\x0D", "Unable to read field description\n"},
      // Ends inside descriptor 127, the first one behind the first 4 KiB, and
      // inside descriptor 126, the last one in them.
      {"PART127.dbf", dbf_header(0x03, 32 + 200 * 32) + std::string(127 * 32 + 31, 'A'),
       "Unable to read field description\n"},
      {"PART126.dbf", dbf_header(0x03, 32 + 200 * 32) + std::string(126 * 32 + 5, 'A'),
       "Unable to read field description\n"},
  };
  for (const Case& c : cases) write_file(c.name, c.bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnce read(c.name);
    EXPECT_EQ(nullptr, read.structure);
    EXPECT_EQ(c.message, read.errors);
  }
  for (const std::string name : {"MISSING.dbf", "SUB.dbf"}) {
    ReadOnce read(name);
    EXPECT_EQ(nullptr, read.structure);
    EXPECT_EQ("Unable to open " + name + "\n", read.errors);
  }
  // The module this run writes, under the name of a table: a valid table
  // while it is being written over, never read as one.
  write_file("MODULE.dbf", customer_table());
  const FileIdentity module = identity_of_file("MODULE.dbf");
  ASSERT_FALSE(module.empty());
  {
    ReadOnce read("MODULE.dbf", module);
    EXPECT_EQ(nullptr, read.structure);
    EXPECT_EQ("MODULE.dbf is the output file, skipped\n", read.errors);
  }
  ReadOnce other("EMPTY.dbf", module);
  EXPECT_EQ("Unable to read Dbase header record\n", other.errors);
}

TEST(ReadTableStructure, HeaderLengthGivesTheFieldCount) {
  ScopedTempDir dir;
  // 32,802 and 65,506 are what Clipper-compatible systems write for 1,024 and
  // 2,046 fields (the end byte and one more); 65,535 is the largest length.
  const std::pair<unsigned, std::size_t> cases[] = {{1, 0},
                                                    {31, 0},
                                                    {32, 0},
                                                    {33, 0},
                                                    {63, 0},
                                                    {64, 1},
                                                    {95, 1},
                                                    {97, 2},
                                                    {98, 2},
                                                    {32800, 1024},
                                                    {32801, 1024},
                                                    {32802, 1024},
                                                    {32831, 1024},
                                                    {32832, 1025},
                                                    {65505, 2046},
                                                    {65506, 2046},
                                                    {65535, 2046},
                                                    // 127 descriptors fill the first 4 KiB read exactly; the 128th
                                                    // needs a second read.
                                                    {4097, 127},
                                                    {4129, 128},
                                                    {4159, 128}};
  for (const auto& [length, count] : cases) {
    SCOPED_TRACE(length);
    // Exactly the promised descriptors and the end byte: reading one more fails.
    write_file("T.dbf", dbf_header(0x83, length) + many_descriptors(count) + "\x0D");
    ReadOnce read("T.dbf");
    ASSERT_NE(nullptr, read.structure);
    EXPECT_EQ("", read.errors);
    ASSERT_EQ(count, read.structure->fields.size());
    if (count > 0) {
      EXPECT_EQ("F" + std::to_string(count - 1), read.structure->fields.back().name);
    }
  }
}

TEST(ReadTableStructure, ReadsNothingBeyondTheDescriptors) {
  ScopedTempDir dir;
  // A bare 32-byte header with length 33: nothing behind it is needed.
  write_file("BARE.dbf", dbf_header(0x03, 33));
  {
    ReadOnce read("BARE.dbf");
    ASSERT_NE(nullptr, read.structure);
    EXPECT_TRUE(read.structure->fields.empty());
  }
  // Whatever stands behind the descriptors, the end byte included, gives the
  // same structure, whether it holds records, garbage or nothing at all.
  const std::string descriptors = customer_table().substr(0, 32 + 3 * 32);
  const std::string tails[] = {customer_table().substr(32 + 3 * 32), "", "\xFF\x03\x00garbage"s,
                               std::string(100000, '\0')};
  for (const std::string& tail : tails) {
    SCOPED_TRACE(tail.size());
    write_file("CUSTOMER.dbf", descriptors + tail);
    ReadOnce read("CUSTOMER.dbf");
    ASSERT_NE(nullptr, read.structure) << read.errors;
    ASSERT_EQ(3u, read.structure->fields.size());
    EXPECT_EQ("CUSTNO", read.structure->fields[0].name);
    EXPECT_EQ("BALANCE", read.structure->fields[2].name);
    EXPECT_EQ(10, read.structure->fields[2].length);
    EXPECT_EQ(2, read.structure->fields[2].decimals);
  }
  // Of a long file only the first 4 KiB are read, or just the header and
  // descriptors when they are longer.
  ReadOnce small("CUSTOMER.dbf");
  EXPECT_LE(file_position(small.reader.handle), 4096);
  std::string wide = dbf_header(0x03, 32 + 200 * 32 + 1);
  for (int i = 0; i < 200; ++i) wide += dbf_descriptor("W" + std::to_string(i), 'N', 5, 1);
  write_file("WIDE.dbf", wide + "\x0D" + std::string(100000, ' '));
  ReadOnce large("WIDE.dbf");
  ASSERT_NE(nullptr, large.structure);
  ASSERT_EQ(200u, large.structure->fields.size());
  EXPECT_EQ("W199", large.structure->fields[199].name);
  EXPECT_EQ(32 + 200 * 32, file_position(large.reader.handle));
}

TEST(ReadTableStructure, DescriptorBytesPassAsStored) {
  ScopedTempDir dir;
  struct Case {
    std::string bytes;
    FieldDescriptor field;
  };
  const Case cases[] = {
      {dbf_descriptor("ABCDEFGHIJ", 'C', 10, 0), {"ABCDEFGHIJ", 'C', 10, 0}},
      {"ABCDEFGHIJK"s + dbf_descriptor("", 'N', 1, 2).substr(11), {"ABCDEFGHIJK", 'N', 1, 2}},
      {"AB\0DEFGHIJK"s + dbf_descriptor("", 'D', 8, 0).substr(11), {"AB", 'D', 8, 0}},
      {"\0BCDEFGHIJK"s + dbf_descriptor("", 'L', 1, 0).substr(11), {"", 'L', 1, 0}},
      {dbf_descriptor("a \"\xE9\r\n\x1A", 0x00, 255, 255), {"a \"\xE9\r\n\x1A", 0x00, 255, 255}},
      {dbf_descriptor("X", 0xFF, 0, 9), {"X", 0xFF, 0, 9}},
      {dbf_descriptor("Y", '\x1A', 4, 0), {"Y", '\x1A', 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.name);
    write_file("T.dbf", dbf_header(0x03, 65) + c.bytes);
    ReadOnce read("T.dbf");
    ASSERT_NE(nullptr, read.structure);
    ASSERT_EQ(1u, read.structure->fields.size());
    const FieldDescriptor& got = read.structure->fields[0];
    EXPECT_EQ(c.field.name, got.name);
    EXPECT_EQ(c.field.type, got.type);
    EXPECT_EQ(c.field.length, got.length);
    EXPECT_EQ(c.field.decimals, got.decimals);
  }
}

TEST(ReadTableStructure, CountComesFromTheHeaderLengthAlone) {
  ScopedTempDir dir;
  // Three promised, one defined: the end byte and the records become fields.
  std::string table = dbf_table({{"ONLY", 'C', 40, 0}}, 3);
  table[8] = static_cast<char>(32 + 3 * 32 + 1);
  write_file("MORE.dbf", table);
  {
    ReadOnce read("MORE.dbf");
    ASSERT_NE(nullptr, read.structure);
    ASSERT_EQ(3u, read.structure->fields.size());
    EXPECT_EQ("\x0D          ", read.structure->fields[1].name);
  }
  // One promised, three defined: only the first is read.
  write_file("FEWER.dbf", dbf_header(0x03, 65) + dbf_descriptor("A", 'C', 1, 0) + dbf_descriptor("B", 'C', 1, 0) +
                              dbf_descriptor("C", 'C', 1, 0) + "\x0D");
  ReadOnce read("FEWER.dbf");
  ASSERT_NE(nullptr, read.structure);
  ASSERT_EQ(1u, read.structure->fields.size());
  EXPECT_EQ("A", read.structure->fields[0].name);
}

TEST(ReadTableStructure, FindsTheTableWhateverTheCaseOfItsName) {
  if (!posix_host) GTEST_SKIP() << "the file system itself ignores the case of names";
  ScopedTempDir dir;
  std::filesystem::create_directory("data");
  write_file("CUSTOMER.DBF", dbf_table({{"UPPER", 'C', 1, 0}}));
  write_file("data/ORDERS.DBF", dbf_table({{"SUBDIR", 'C', 1, 0}}));
  write_file("Items.dbf", dbf_table({{"MIXED", 'C', 1, 0}}));
  write_file("ITEMS.dbf", dbf_table({{"SMALLER", 'C', 1, 0}}));
  write_file("Exact.dbf", dbf_table({{"EXACT", 'C', 1, 0}}));
  write_file("EXACT.DBF", dbf_table({{"OTHER", 'C', 1, 0}}));
  write_file("ZONES.DBF", dbf_table({{"LAST", 'C', 1, 0}}));  // the ends of the letters
  write_file("AREAS.DBF", dbf_table({{"FIRST", 'C', 1, 0}}));
  // Exact names that are there but are no table, beside a case twin that is.
  std::filesystem::create_symlink("NOWHERE", "links.dbf");
  write_file("LINKS.DBF", dbf_table({{"TWIN_LINK", 'C', 1, 0}}));
  std::filesystem::create_directory("dirs.dbf");
  write_file("DIRS.DBF", dbf_table({{"TWIN_DIR", 'C', 1, 0}}));
  std::filesystem::create_directory("data/LINES.dbf");
  write_file("data/lines.DBF", dbf_table({{"TWIN_SUB", 'C', 1, 0}}));
  // ... and with none: the entry itself is reported.
  std::filesystem::create_symlink("NOWHERE", "lonely.dbf");
  std::filesystem::create_directory("alone.dbf");
  // The module this run writes, as the exact name of a table and as a twin.
  write_file("OUT.DBF", "the module, being written");
  write_file("OUT.dbf", dbf_table({{"NEXT", 'C', 1, 0}}));
  write_file("out.dbf", dbf_table({{"LOWER", 'C', 1, 0}}));
  // Five twins: each is read under the name typed or found.
  std::filesystem::create_directory("twins");
  for (const std::string name : {"A.DBF", "a.dbf", "A.dbf", "b.DBF", "B.dbf"})
    write_file("twins/" + name, dbf_table({{name.substr(0, 1) + "_" + name.substr(2), 'C', 1, 0}}));
  // A stray file of the forced name beside the user's table.
  std::filesystem::create_directory("stray");
  write_file("stray/CUSTOMER.DBF", dbf_table({{"REAL", 'C', 1, 0}}));
  write_file("stray/CUSTOMER.dbf", "* a module saved under the table's name\r\n");
  // A directory that can be searched but not listed.
  std::filesystem::create_directory("noread");
  write_file("noread/CUSTOMER.DBF", dbf_table({{"UNLISTED", 'C', 1, 0}}));
  write_file("noread/ORDERS.dbf", dbf_table({{"EXACT_NOLST", 'C', 1, 0}}));
  std::filesystem::permissions("noread", std::filesystem::perms::owner_exec);
  // path, the argument it was made from (the path itself when empty), and
  // the first field of the table read or the reader's lines.
  struct Case {
    std::string path, as_given, first_field;
  };
  const Case cases[] = {
      {"CUSTOMER.dbf", "", "UPPER"},
      {"data/ORDERS.dbf", "", "SUBDIR"},
      {"items.dbf", "", "SMALLER"},  // "ITEMS.dbf" < "Items.dbf" byte-wise
      {"Exact.dbf", "", "EXACT"},    // an exact match wins
      {"exact.dbf", "", "OTHER"},
      {"zones.dbf", "", "LAST"},
      {"areas.dbf", "", "FIRST"},
      {"links.dbf", "", "TWIN_LINK"},
      {"dirs.dbf", "", "TWIN_DIR"},
      {"data/LINES.dbf", "", "TWIN_SUB"},
      {"lonely.dbf", "", "Unable to open lonely.dbf\n"},
      {"alone.dbf", "", "Unable to open alone.dbf\n"},
      {"OUT.DBF", "", "NEXT"},  // the exact name is the module: the smallest twin
      {"Out.dbf", "", "NEXT"},  // the smallest twin is the module: the next one
      {"out.dbf", "", "LOWER"},
      // The name typed comes first, then the table path, then the smallest twin.
      {"twins/b.dbf", "twins/b.DBF", "b_DBF"},
      {"twins/B.dbf", "twins/B.DBF", "B_dbf"},
      {"twins/b.dbf", "twins/b", "B_dbf"},
      {"twins/a.dbf", "twins/a.DBF", "a_dbf"},
      {"twins/a.dbf", "twins/a.TXT", "a_dbf"},  // not the name typed: it differs in more than case
      // The names '*.DBF' finds, each read under its own name.
      {"twins/A.dbf", "twins/A.DBF", "A_DBF"},
      {"twins/A.dbf", "twins/A.dbf", "A_dbf"},
      {"twins/B.dbf", "twins/B.dbf", "B_dbf"},
      {"twins/a.dbf", "twins/a.dbf", "a_dbf"},
      {"twins/b.dbf", "twins/b.DBF", "b_DBF"},
      {"stray/CUSTOMER.dbf", "stray/CUSTOMER.DBF", "REAL"},
      {"stray/CUSTOMER.dbf", "stray/CUSTOMER", "stray/CUSTOMER.dbf is not a Dbase III file\n"},
      // Unlisted: the name typed and the table path are found; for another
      // case the directory's line comes first, once.
      {"noread/CUSTOMER.dbf", "noread/CUSTOMER.DBF", "UNLISTED"},
      {"noread/ORDERS.dbf", "noread/ORDERS", "EXACT_NOLST"},
      {"noread/customer.dbf", "noread/customer",
       "Unable to read directory noread/: Permission denied\nUnable to open noread/customer.dbf\n"},
      {"noread/CUSTOMER.dbf", "noread/Customer.Dbf", "Unable to open noread/CUSTOMER.dbf\n"},
      {"noread/CUSTOMER.dbf", "noread/CUSTOMER.DBF", "UNLISTED"},
  };
  // Each result ends with a zero byte, for the way back from a child.
  const std::string found = where_permissions_bind([&] {
    TableReader reader;
    reader.index.output_file = identity_of_file("OUT.DBF");
    std::string results;
    for (const Case& c : cases) results += first_field_or_message(reader, c.path, c.as_given) + '\0';
    std::string errors;
    if (read_table_structure(reader, "NOSUCH.dbf", "NOSUCH", [&](std::string_view l) { errors += l; }) == nullptr)
      results += errors;
    release_table(reader);
    return results;
  });
  std::size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.as_given.empty() ? c.path : c.as_given);
    const std::size_t end = std::min(found.find('\0', at), found.size());
    EXPECT_EQ(c.first_field, found.substr(at, end - at));
    at = std::min(end + 1, found.size());
  }
  EXPECT_EQ("Unable to open NOSUCH.dbf\n", found.substr(at));
}

TEST(ReadTableStructure, OnlyAsciiLettersDifferInCase) {
  if (!posix_host) GTEST_SKIP() << "the file system itself ignores the case of names";
  // Stored names of under, exactly and over eight bytes; a name asked for
  // matches when it differs only in the case of ASCII letters, at any place.
  ScopedTempDir dir;
  const std::string stored[] = {"AZ.DBF", "Q@[.DBF", "ABCD.DBF", "LONGNAME.DBF", "\xC4X.DBF", "A_LONGER_NAME_1.DBF"};
  for (const std::string& name : stored) write_file(name, dbf_table({{"F", 'C', 1, 0}}));
  struct Case {
    std::string path;
    bool found;
  };
  const Case cases[] = {
      {"az.dbf", true},
      {"aZ.dBf", true},
      {"q@[.dbf", true},
      {"q`[.dbf", false},
      {"q@{.dbf", false},
      {"abcd.dbf", true},
      {"abcd.dbF", true},
      {"abce.dbf", false},
      {"longname.dbf", true},
      {"LONGNAMe.dbf", true},
      {"longnam.dbf", false},
      {"\xC4x.dbf", true},
      {"\xE4x.dbf", false},
      {"a_longer_name_1.dbf", true},
      {"A_LONGER_NAME_1.dbf", true},
      {"a_longer_name_2.dbf", false},
      {"a_longer_name_1.dbff", false},
  };
  TableReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string errors;
    const TableStructure* s = read_table_structure(reader, c.path, c.path, [&](std::string_view l) { errors += l; });
    EXPECT_EQ(c.found, s != nullptr) << errors;
    release_table(reader);
  }
}

TEST(ReadTableStructure, ManyNamesFindTheirSmallestVariant) {
  if (!posix_host) GTEST_SKIP() << "the file system itself ignores the case of names";
  // A directory of names that share their first bytes or differ only in
  // case, looked up in a case of their own: each gives the byte-wise
  // smallest name of its lower-cased form, as a search through all would.
  ScopedTempDir dir;
  std::vector<std::string> names;
  const std::string stems[] = {"A", "ab", "AB_LONGER_NAME", "ab_longer_namf", "CUSTOMER", "customer1", "Q@", "q`"};
  for (const std::string& stem : stems)
    for (int i = 0; i < 12; ++i) {
      std::string name = stem + std::to_string(i % 6) + ".DBF";
      if (i >= 6) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  for (std::size_t i = 0; i < names.size(); ++i)
    write_file(names[i], dbf_table({{"N" + std::to_string(i), 'C', 1, 0}}));
  const auto folded = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  TableReader reader;
  for (const std::string& name : names) {
    std::string asked = folded(name);
    asked.back() = 'F';  // a case of its own, matching no stored name exactly
    std::string smallest;
    for (const std::string& other : names)
      if (folded(other) == folded(asked) && (smallest.empty() || other < smallest)) smallest = other;
    const std::size_t index = static_cast<std::size_t>(std::find(names.begin(), names.end(), smallest) - names.begin());
    SCOPED_TRACE(asked + " -> " + smallest);
    std::string errors;
    const TableStructure* s = read_table_structure(reader, asked, asked, [&](std::string_view l) { errors += l; });
    ASSERT_NE(nullptr, s) << errors;
    EXPECT_EQ("N" + std::to_string(index), s->fields.at(0).name);
    release_table(reader);
  }
}

TEST(ReleaseTable, ClosesTheFileAndMayBeRepeated) {
  ScopedTempDir dir;
  write_file("V.dbf", dbf_header(0x30, 33));
  TableReader reader;
  release_table(reader);  // nothing held
  EXPECT_EQ(nullptr, read_table_structure(reader, "V.dbf", "V.dbf", [](std::string_view) {}));
  const int fd = reader.handle;
  ASSERT_GE(fd, 0);  // a failed read keeps the file until the release
  release_table(reader);
  release_table(reader);
  EXPECT_EQ(-1, reader.handle);
  EXPECT_FALSE(descriptor_open(fd));
}
