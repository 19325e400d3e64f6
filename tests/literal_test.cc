#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "script/clipper_literal.h"
#include "tests/support/clipper_eval.h"

using namespace std::string_literals;

namespace {

std::string literal(std::string_view prefix, std::string_view value, std::string_view suffix = {}) {
  std::string out;
  append_literal(out, prefix, value, suffix);
  return out;
}

}  // namespace

TEST(AppendLiteral, PlainValuesStandInDoubleQuotes) {
  EXPECT_EQ("\"CUSTOMER.dbf\"", literal("", "CUSTOMER.dbf"));
  EXPECT_EQ("\"Creating CUSTOMER.dbf\"", literal("Creating ", "CUSTOMER.dbf"));
  EXPECT_EQ("\"File a b Created ...\"", literal("File ", "a b", " Created ..."));
  EXPECT_EQ("\"\"", literal("", ""));
  EXPECT_EQ("\"'[]\xE9\xFF\"", literal("", "'[]\xE9\xFF"));
}

TEST(AppendLiteral, OtherValuesBecomeExpressionsOfTheSameBytes) {
  struct Case {
    std::string value, expression;
  };
  const Case cases[] = {
      {"A\"B", "'A\"B'"},
      {"\"", "'\"'"},
      // Both kinds of quote: pieces that each lack one, never [...].
      {"A\"B'C", "'A\"B' + \"'C\""},
      {"A\"B\"C'D'E", "'A\"B\"C' + \"'D'E\""},
      {"\"A\"'B'", "'\"A\"' + \"'B'\""},
      {"X\"Y\"'Z'", "'X\"Y\"' + \"'Z'\""},
      {"'\"", "\"'\" + '\"'"},
      {"\"'[x", "'\"' + \"'[x\""},
      {"A\"B'C]D", "'A\"B' + \"'C]D\""},
      {"\"']\"']", "'\"' + \"']\" + '\"' + \"']\""},
      {"[x'y'z]", "\"[x'y'z]\""},
      {"\0"s, "CHR(0)"},
      {"\n", "CHR(10)"},
      {"A\r\nB", "\"A\" + CHR(13) + CHR(10) + \"B\""},
      {"\x1A\x7F", "CHR(26) + CHR(127)"},
      {"x\"\ty", "'x\"' + CHR(9) + \"y\""},
      // An `&` would start macro text inside any of the three delimiters.
      {"X&FILE.dbf", "\"X\" + CHR(38) + \"FILE.dbf\""},
      {"&", "CHR(38)"},
      {"&&x&", "CHR(38) + CHR(38) + \"x\" + CHR(38)"},
      {"A\"&B'", "'A\"' + CHR(38) + \"B'\""},
      {"\"'&]\"'", "'\"' + \"'\" + CHR(38) + ']\"' + \"'\""},
      {"&\n&", "CHR(38) + CHR(10) + CHR(38)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(c.expression, literal("", c.value));
  }
  EXPECT_EQ("'Creating A\"B'", literal("Creating ", "A\"B"));
  EXPECT_EQ("\"File A\" + CHR(10) + \"B Created ...\"", literal("File ", "A\nB", " Created ..."));
  EXPECT_EQ("\"Creating X\" + CHR(38) + \"FILE.dbf\"", literal("Creating ", "X&FILE.dbf"));
  EXPECT_EQ("\"File X\" + CHR(38) + \"FILE.dbf Created ...\"", literal("File ", "X&FILE.dbf", " Created ..."));
}

TEST(AppendLiteral, AnyBytesEvaluateBackWithoutALineBreak) {
  std::mt19937 random(20261222);
  const char alphabet[] = "\"'[]\n\r\x1A\x00\x7F aZ+()&\xFF";
  for (int round = 0; round < 2000; ++round) {
    std::string value;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) value += alphabet[random() % (sizeof alphabet - 1)];
    const std::string expression = literal("", value);
    SCOPED_TRACE(expression);
    EXPECT_EQ(std::string::npos, expression.find_first_of("\r\n\x1A"s + '\0'));
    EXPECT_EQ(value, evaluate_clipper_string(expression));
    EXPECT_EQ(value, evaluate_clipper_string(expression, ClipperPlace::after_command_word));
  }
}

TEST(EvaluateClipperString, MacroTextInALiteralHasNoValue) {
  // The check that the writer's expressions are run against: an `&` inside
  // any quoted piece is refused, outside as CHR(38) it is a byte like any.
  for (const char* expression : {"\"X&FILE\"", "'&'", "[a&]", "\"a\" + '&b'"}) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(std::nullopt, evaluate_clipper_string(expression));
  }
  EXPECT_EQ("X&FILE", evaluate_clipper_string("\"X\" + CHR(38) + \"FILE\""));
}

TEST(EvaluateClipperString, SquareBracketsBehindACommandWord) {
  // What Harbour gives for `REPLACE f WITH x` and `@ r,c SAY x` (first
  // column: the same text behind an operator, such as `v := x`). Behind the
  // command word a `[...]` whose quotes pair up before its `]` is no string
  // of its own: the compiler joins its pieces again and spells each quoted
  // one with double quotes. Such an expression has no value here, not even
  // when the joining happens to give the same bytes.
  struct Case {
    std::string expression;
    std::optional<std::string> after_operator, after_command_word;
  };
  const Case cases[] = {
      {"[A\"B\"C'D'E]", "A\"B\"C'D'E", std::nullopt},  // Harbour: A"B"C"D"E
      {"[x'y'z]", "x'y'z", std::nullopt},              // x"y"z
      {"[a'b'c] + 'd'", "a'b'cd", std::nullopt},       // a"b"cd
      {"[`a']", "`a'", std::nullopt},                  // "a"
      {"[a`b'c]", "a`b'c", std::nullopt},              // a"b"c
      {"[abc]", "abc", std::nullopt},                  // abc, as three tokens
      {"[a;b]", "a;b", std::nullopt},                  // a;b, likewise
      // A quote still open at the first `]`, and the rest of the line
      // balanced: one string.
      {"[a\"b]", "a\"b", "a\"b"},
      {"[A\"B'C]", "A\"B'C", "A\"B'C"},
      {"[a\"b] + 'c\"'", "a\"bc\"", "a\"bc\""},
      {"[\"'] + ']\"' + \"']\"", "\"']\"']", "\"']\"']"},
      // A control byte before the first `]`: one string.
      {"[a\x01'b']", "a\x01'b'", "a\x01'b'"},
      // Only the first piece stands behind the word.
      {"'x' + [y'z'w]", "xy'z'w", "xy'z'w"},
      {"\"a\" + CHR(34) + 'b'", "a\"b", "a\"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(c.after_operator, evaluate_clipper_string(c.expression));
    EXPECT_EQ(c.after_command_word, evaluate_clipper_string(c.expression, ClipperPlace::after_command_word));
  }
}

TEST(PlainLiteralText, AgreesWithTheByteRuleAtEverySizeAndPlace) {
  // Values tested a word at a time and those tested byte by byte: each byte
  // value at each position of values up to three words long.
  for (std::size_t size = 1; size <= 24; ++size) {
    EXPECT_TRUE(plain_literal_text(std::string(size, 'N'))) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        std::string value(size, 'N');
        value[at] = static_cast<char>(byte);
        ASSERT_EQ(plain_literal_byte(static_cast<unsigned char>(byte)), plain_literal_text(value))
            << byte << " at " << at << " of " << size;
      }
    }
  }
  EXPECT_TRUE(plain_literal_text(""));
}
