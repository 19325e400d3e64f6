#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/folded_names.h"

using namespace std::string_literals;

namespace {

FoldedNames block_of(const std::vector<std::string>& names) {
  FoldedNames folded;
  for (const std::string& name : names) folded.names += name + '\0';
  return folded;
}

std::vector<std::string> ordered(FoldedNames& folded) {
  sort_names(folded);
  std::vector<std::string> names;
  for (const FoldedNames::Entry& entry : folded.order) names.emplace_back(listed_name(folded, entry));
  return names;
}

std::vector<std::string> variants(FoldedNames& folded, std::string_view name) {
  const FoldedVariants found = variants_of(folded, name);
  std::vector<std::string> names;
  for (auto at = found.begin; at != found.end; ++at) names.emplace_back(listed_name(folded, *at));
  return names;
}

// The order the names must take, worked out a byte at a time: lower-cased
// forms first, then the bytes as stored.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}
bool reference_before(const std::string& a, const std::string& b) {
  const std::string x = lower(a), y = lower(b);
  // Bytes compare unsigned, as the names' bytes do.
  const int folded = std::string_view(x).compare(y);
  return folded != 0 ? folded < 0 : a < b;
}

}  // namespace

TEST(FoldedNames, CompareFoldsOnlyAsciiLetters) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"customer.dbf", "CUSTOMER.DBF", 0},
      {"Customer", "cUSTOMER", 0},            // eight bytes: one word
      {"CUSTOMERS.DBF", "customers.dbf", 0},  // a word that overlaps the one before
      {"a", "B", -1},
      {"B", "a", 1},
      {"_", "a", -1},  // '_' lies between 'Z' and 'a': below 'a', above 'A' unfolded
      {"[", "z", -1},
      {"@", "a", -1},        // '@' just below 'A' stays as it is
      {"\xC4", "\xE4", -1},  // bytes above 7Fh are not folded
      {"\xE4", "z", 1},      // and order above every letter
      {"abc", "ABCD", -1},   // the shorter first
      {"ABCDEFGH", "abcdefgh\x01", -1},
      {"ABCDEFGHIJKLMNOP", "abcdefghijklmnoq", -1},  // the last byte of the second word decides
      {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq", 0},
      {"", "", 0},
      {"", "a", -1},
  };
  for (const Case& c : cases) {
    const int got = compare_folded(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " against " << c.b;
  }
}

TEST(FoldedNames, OrderIsByFoldedFormThenByBytes) {
  FoldedNames folded = block_of({"b", "A", "a", "B", "_", "@", "Ab", "aB", "ab", "AB", "\xE4", "customer.dbf",
                                 "CUSTOMER.DBF", "Customer.dbf", "customer.db", "CUSTOMER"});
  EXPECT_EQ(ordered(folded),
            (std::vector<std::string>{"@", "_", "A", "a", "AB", "Ab", "aB", "ab", "B", "b", "CUSTOMER", "customer.db",
                                      "CUSTOMER.DBF", "Customer.dbf", "customer.dbf", "\xE4"}));
}

TEST(FoldedNames, ManyNamesOrderAsTheBytesDo) {
  // Names of every length around the eight-byte words, most of them sharing
  // their first word, in enough numbers that the key sort takes every pass.
  std::vector<std::string> names;
  const std::string stems[] = {"T", "t", "tab", "TAB", "Table", "TABLE_", "table[", "TABLE@"};
  for (const std::string& stem : stems)
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u})
      for (const char last : {'a', 'A', 'z', 'Z', '_', '0'}) {
        std::string name = stem;
        while (name.size() + 1 < length) name += static_cast<char>('A' + name.size() % 3 * 32 + name.size() % 5);
        if (name.size() < length) name += last;
        names.push_back(name);
      }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), reference_before);
  std::reverse(names.begin(), names.end());
  FoldedNames folded = block_of(names);
  EXPECT_EQ(ordered(folded), expected);
}

TEST(FoldedNames, LookupFindsEveryCaseTwinAndNothingElse) {
  FoldedNames folded = block_of({"customer.dbf", "CUSTOMER.DBF", "Customer.Dbf", "customer.dbf.bak", "customer.db",
                                 "CUSTOMER", "customer", "customeR", "CUSTOMERS", "orders.dbf", "ORDERS.DBF_",
                                 "ABCDEFGHIJKLMNOP", "abcdefghijklmnop", "abcdefghijklmnoq"});
  struct Case {
    std::string name;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"CUSTOMER.dbf", {"CUSTOMER.DBF", "Customer.Dbf", "customer.dbf"}},
      {"customer.dbf", {"CUSTOMER.DBF", "Customer.Dbf", "customer.dbf"}},
      {"Customer", {"CUSTOMER", "customeR", "customer"}},              // eight bytes
      {"customers", {"CUSTOMERS"}},                                    // nine
      {"abcdefghijklmnop", {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop"}},  // sixteen
      {"ORDERS.DBF", {"orders.dbf"}},
      {"ORDERS.DBF_", {"ORDERS.DBF_"}},
      {"custome", {}},
      {"customer.d", {}},
      {"invoice.dbf", {}},
      {"", {}},
      {"CUSTOMER\0.dbf"s, {}},  // no stored name holds a zero byte
  };
  for (const Case& c : cases) EXPECT_EQ(variants(folded, c.name), c.found) << c.name;
}

TEST(FoldedNames, LookupInNoNamesFindsNothing) {
  FoldedNames folded;
  EXPECT_TRUE(variants(folded, "customer.dbf").empty());
  EXPECT_TRUE(folded.order.empty());
}
