/*
 * Checks split_command_tail against a table of command tails, comparing the text and quoted flag
 * of the arguments through the one string that shown makes of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_tail.h"

using namespace std::string_literals;

namespace {

// "text" for a plain argument, "text"q for a quoted one, one per line.
std::string shown(const std::vector<SplitArgument>& arguments) {
  std::string text;
  // The brackets keep an empty quoted argument, <>q, apart from no arguments at all, which give an
  // empty string.
  for (const SplitArgument& a : arguments) text += "<" + a.text + ">" + (a.quoted ? "q" : "") + "\n";
  return text;
}

}  // namespace

TEST(SplitCommandTail, QuotesBlanksAndBackslashRuns) {
  struct Case {
    std::string tail, arguments;
  };
  // Backslashes are special only before a quote: each pair gives one, and an odd one left over
  // makes the quote literal. The row with the zero byte needs its s suffix: without it the tail
  // would end there and pass as an unclosed quote.
  const Case cases[] = {
      {"", ""},
      {" \t  \t", ""},
      {"  a  b\tc  ", "<a>\n<b>\n<c>\n"},
      {"\"my file.dbf\"", "<my file.dbf>q\n"},
      {"ab\"c d\"e", "<abc de>q\n"},
      {"\"a\"\"b\"", "<ab>q\n"},
      {"\"\"", "<>q\n"},
      {"\"abc def", "<abc def>q\n"},
      {"a\\\"b", "<a\"b>\n"},
      {"a\\\\\"b c\"", "<a\\b c>q\n"},
      {"a\\\\\\\"b", "<a\\\"b>\n"},
      {"a\\b", "<a\\b>\n"},
      {"a\\\\b", "<a\\\\b>\n"},
      {"\"a\\\"b\"", "<a\"b>q\n"},
      {"a\\", "<a\\>\n"},
      {"\\\"*.dbf", "<\"*.dbf>\n"},
      {"\"*.dbf\" x\"\"y", "<*.dbf>q\n<xy>q\n"},
      // The end mark stops everything, also inside quotes.
      {"a b\rc d", "<a>\n<b>\n"},
      {"\"a b\0c\"d"s, "<a b>q\n"},
      {"\xE4\xF6 \x80\xFF\t\xA0", "<\xE4\xF6>\n<\x80\xFF>\n<\xA0>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(c.arguments, shown(split_command_tail(c.tail)));
  }
}
