#include <gtest/gtest.h>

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
  struct Case { std::string value, expression; };
  const Case cases[] = {
      {"A\"B", "'A\"B'"},
      {"\"", "'\"'"},
      {"A\"B'C", "[A\"B'C]"},
      {"\"'[x", "[\"'[x]"},
      {"A\"B'C]D", "[A\"B'C] + \"]D\""},
      {"\"']\"']", "[\"'] + ']\"' + \"']\""},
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
      {"\"'&]\"'", "[\"'] + CHR(38) + ']\"' + \"'\""},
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
