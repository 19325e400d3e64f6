#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/wildcard_match.h"

TEST(WildcardMatch, DosRulesForNames) {
  struct Case {
    std::string pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"*.DBF", "CUSTOMER.DBF", true},
      {"*.DBF", "customer.dbf", true},
      {"*.dbf", "A.DBFX", false},
      {"*", "", true},
      {"A*", "A", true},
      {"?.DBF", "A.DBF", true},
      {"?.DBF", "AB.DBF", false},
      {"?.DBF", ".DBF", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"C*.*", "CUSTOMER", true},
      {"C*.*", "DATA", false},
      {"*A*B*", "xxAyyBzz", true},
      {"*A*B", "xxAyyBzz", false},
      {"\xC4*", "\xC4x", true},
      {"\xE4*", "\xC4x", false},  // only ASCII letters fold
      // Every letter folds, the first and the last too; the bytes beside them do not.
      {"z*.DBF", "ZIP.DBF", true},
      {"Z*.dbf", "zip.dbf", true},
      {"a?", "AB", true},
      {"A?", "ab", true},
      {"@*", "`x", false},
      {"[*", "{x", false},
      // ".*" lets only a name without a dot do without the extension.
      {"CUST?DBF.*", "CUST.DBF", false},
      {"CUST?DBF.*", "CUSTXDBF", true},
      {"*B.*", "A.B", false},
      {"*B.*", "AB", true},
      {"*.", "ABC", false},
      {"A?.DBF", "A.DBF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " ~ " + c.name);
    EXPECT_EQ(c.matches, wildcard_match(std::string_view(c.pattern), std::string_view(c.name), WildcardRule::dos));
  }
}

TEST(WildcardMatch, WindowsSearchRules) {
  // FsRtlIsNameInExpression after FindFirstFileW's translation, on names
  // that the Windows host has upper-cased.
  struct Case {
    std::string pattern, name;
    bool matches;
  };
  const Case cases[] = {
      // "*." (DOS_STAR at the end): the names without an extension.
      {"*.", "ABC", true},
      {"*.", "ABCDEFGHIJKL", true},
      {"*.", "A.DBF", false},
      {"A*.", "AB", true},
      {"A*.", "AB.C.D", false},
      // '?' (DOS_QM): one character, or none before a dot or at the end.
      {"A?.DBF", "A.DBF", true},
      {"A?.DBF", "AB.DBF", true},
      {"A?.DBF", "ABC.DBF", false},
      {"ABCDEFGHI?.DBF", "ABCDEFGHI.DBF", true},
      {"A??", "A", true},
      {"A??", "ABC", true},
      {"A??", "ABCD", false},
      {"A?B", "AB", false},
      {"?", "", true},
      {"A?.DBF", "A..DBF", false},
      // A dot before '*' or '?' (DOS_DOT): a dot, or nothing at the end.
      {"*B.*", "A.B", true},
      {"C*.*", "CUSTOMER", true},
      {"C*.*", "DATA", false},
      {"A.?", "A", true},
      {"A.?", "A.B", true},
      {"A.?", "AB", false},
      // "*", "*.*" and "" every name; any other dot is a dot.
      {"*.*", "README", true},
      {"*", "A.B", true},
      {"", "A", true},
      {"*.DBF", "A.DBF", true},
      {"*.DBF", "A.DBFX", false},
      {"*.DBF", "ADBF", false},
      {"*A*B*", "XXAYYBZZ", true},
      {"*A*B", "XXAYYBZZ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " ~ " + c.name);
    EXPECT_EQ(c.matches, wildcard_match(std::string_view(c.pattern), std::string_view(c.name), WildcardRule::windows));
  }
  // Over code points, a character outside ASCII is one.
  EXPECT_TRUE(
      wildcard_match(std::u32string_view(U"?.DBF"), std::u32string_view(U"\U00010400.DBF"), WildcardRule::windows));
  EXPECT_FALSE(
      wildcard_match(std::u32string_view(U"?.DBF"), std::u32string_view(U"\u00C9\u00C9.DBF"), WildcardRule::windows));
}
