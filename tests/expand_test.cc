#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/expand_arguments.h"
#include "dbf/table_structure.h"
#include "platform/directory_search.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/first_field.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_host.h"

namespace {

using List = std::vector<std::string>;

List expand_typed(const std::string& tail) { return expand_arguments("/usr/bin/schemakr", split_command_tail(tail)); }

List expand_shell(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return expand_arguments("/usr/bin/schemakr", std::span<char* const>(argv.data(), argv.size()));
}

}  // namespace

TEST(ExpandArguments, MatchesSortedBehindThePrefixAsTyped) {
  ScopedTempDir dir;
  for (const char* name : {"AB.DBF", "A_1.DBF", "A.DBF", "A1.DBF", "A-B.DBF", "NOTES.TXT", ".HIDDEN.DBF"})
    write_file(name, "x");
  hide_entry(".HIDDEN.DBF");
  std::filesystem::create_directories("sub/DIR.DBF");
  write_file("sub/ITEMS.DBF", "x");
  write_file("sub/ORDERS.DBF", "x");
  write_file("sub/CUSTOMER.DBF", "x");
  // Names that only a host where ':' and '\\' are ordinary characters can hold.
  std::filesystem::create_directory("odd");
  if (posix_host) {
    write_file("odd/b:CUST.DBF", "x");
    write_file("odd/a\\X.DBF", "x");
  }
  const List sorted{"A-B.DBF", "A.DBF", "A1.DBF", "AB.DBF", "A_1.DBF"};
  struct Case {
    std::string tail;
    List expected;
  };
  const Case cases[] = {
      {"*.DBF", sorted},
      {"a*.dbf", sorted},
      {"sub/*.dbf", {"sub/CUSTOMER.DBF", "sub/DIR.DBF", "sub/ITEMS.DBF", "sub/ORDERS.DBF"}},
      {"./sub/I*", {"./sub/ITEMS.DBF"}},
      {"sub/*.*", {"sub/CUSTOMER.DBF", "sub/DIR.DBF", "sub/ITEMS.DBF", "sub/ORDERS.DBF"}},
      // The same pattern twice, and a literal that the pattern matches too.
      {"A?.DBF A?.DBF", {"A1.DBF", "AB.DBF", "A1.DBF", "AB.DBF"}},
      {"a1.dbf A?.DBF", {"a1.dbf", "A1.DBF", "AB.DBF"}},
      {"X A*.TXT Y", {"X", "A*.TXT", "Y"}},         // no match: unchanged
      {".*", {".*"}},                               // only hidden names and . and ..
      {"\"*.DBF\" *\"\".DBF", {"*.DBF", "*.DBF"}},  // quoted: no search
      {"\\\"*.DBF", {"\"*.DBF"}},                   // a literal quote protects nothing
      {"s*/ITEMS.DBF", {"s*/ITEMS.DBF"}},           // wildcard in a directory part
      {"abc:*.DBF", {"abc:*.DBF"}},                 // a colon not in the second byte
      {"b:*.DBF", {"b:*.DBF"}},                     // no drives here
      {"odd/b:*.DBF", {"odd/b:*.DBF"}},             // a colon not in the second byte, even beside a match
      {"odd/*\\X.DBF", {"odd/*\\X.DBF"}},           // a wildcard before a backslash, even beside a match
      // A backslash separates only where the host's search knows it.
      {"sub\\*.DBF", posix_host ? List{"sub\\*.DBF"}
                                : List{"sub\\CUSTOMER.DBF", "sub\\DIR.DBF", "sub\\ITEMS.DBF", "sub\\ORDERS.DBF"}},
      {"missing/*.DBF", {"missing/*.DBF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    List expected{"/usr/bin/schemakr"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(expected, expand_typed(c.tail));
  }
}

TEST(ExpandArguments, ShellWordsAreUnquotedArguments) {
  ScopedTempDir dir;
  write_file("customer.dbf", "x");
  write_file("ORDERS.DBF", "x");
  // What the shell left alone (quoted, or matching nothing by its own rule)
  // is expanded here, ignoring case.
  EXPECT_EQ((List{"/usr/bin/schemakr", "ORDERS.DBF", "customer.dbf", "my file"}), expand_shell({"*.DBF", "my file"}));
  EXPECT_EQ((List{"/usr/bin/schemakr"}), expand_shell({}));
}

TEST(ExpandArguments, SlotZeroIsNeverAPattern) {
  ScopedTempDir dir;
  write_file("sakr", "x");
  List matches{"sakr"};
  if (posix_host) {  // Windows allows no '?' in a name
    write_file("s?kr", "x");
    matches.insert(matches.begin(), "s?kr");
  }
  std::vector<char*> none;
  for (const std::string slot : {"./s?kr", "s?kr", "*"}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ((List{slot}), expand_arguments(slot, split_command_tail("")));
    EXPECT_EQ((List{slot}), expand_arguments(slot, std::span<char* const>(none.data(), 0)));
    List with_tail{slot};
    with_tail.insert(with_tail.end(), matches.begin(), matches.end());
    EXPECT_EQ(with_tail, expand_arguments(slot, split_command_tail("s?kr")));
  }
}

TEST(ExpandArguments, TablesAreOpenedFromTheListingOfTheSearch) {
  if (!posix_host) GTEST_SKIP() << "names that differ only in case";
  ScopedTempDir dir;
  std::filesystem::create_directory("sub");
  write_file("orders.Dbf", dbf_table({{"LISTED", 'C', 1, 0}}));
  write_file("sub/ITEMS.DBF", dbf_table({{"SUB", 'C', 1, 0}}));
  write_file("RENAMED.DBF", dbf_table({{"RENAMED", 'C', 1, 0}}));
  write_file("sub/MOVED.DBF", dbf_table({{"MOVED", 'C', 1, 0}}));
  TableFileIndex directories;
  EXPECT_EQ((List{"/s", "RENAMED.DBF", "orders.Dbf", "orders.Dbf", "sub/ITEMS.DBF", "sub/MOVED.DBF"}),
            expand_arguments("/s", split_command_tail("*.DBF O*.* sub/*"), &directories));
  // Made after the listing: a smaller name for the same table, which a fresh
  // reading of the directory would choose, and a table the listing lacks,
  // for which the directory is read again.
  write_file("ORDERS.DBF", dbf_table({{"LATER", 'C', 1, 0}}));
  write_file("sub/NEW.DBF", dbf_table({{"NEW", 'C', 1, 0}}));
  // Renamed since: the name the listing gave has gone, and the directory is
  // read once more.
  std::filesystem::rename("RENAMED.DBF", "Renamed.Dbf");
  std::filesystem::rename("sub/MOVED.DBF", "sub/moved.dbf");
  TableReader reader;
  reader.index = std::move(directories);
  struct Case {
    std::string path, first_field;
  };
  const Case cases[] = {{"orders.dbf", "LISTED"},
                        {"sub/items.dbf", "SUB"},
                        {"sub/new.dbf", "NEW"},
                        {"RENAMED.dbf", "RENAMED"},
                        {"sub/MOVED.dbf", "MOVED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.first_field, first_field_or_message(reader, c.path));
  }
}

TEST(FirstSlotText, OldSystemsGetTheLetterC) {
  EXPECT_EQ("C", slot0_text({2, 11}, "/bin/schemakr"));
  EXPECT_EQ("C", slot0_text({2, 0}, "/bin/schemakr"));
  EXPECT_EQ("/bin/schemakr", slot0_text({3, 30}, "/bin/schemakr"));
  EXPECT_EQ("/bin/schemakr", slot0_text({3, 0}, "/bin/schemakr"));
  EXPECT_EQ((List{"C", "X"}), expand_arguments("C", split_command_tail("X")));
}
