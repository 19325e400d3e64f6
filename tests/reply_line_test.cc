// The reply line as the hosts read it from standard input, byte by byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/reply_line.h"

using namespace std::string_literals;

namespace {

// The bytes standard input holds, and how far the reader has taken them.
std::string input_bytes;
std::size_t input_at = 0;

int next_input_byte() {
  if (input_at >= input_bytes.size()) return end_of_input;
  return static_cast<unsigned char>(input_bytes[input_at++]);
}

}  // namespace

TEST(ReadReplyLine, LineEndsLimitAndZeroByte) {
  constexpr std::size_t limit = 8;
  const std::optional<ReplyLine> none;
  struct Case {
    std::string name, input;
    std::optional<ReplyLine> reply;
    std::string left;  // what the next read finds: the key after the line
  };
  const Case cases[] = {
      {"line feed", "OUT.PRG\nY", ReplyLine{"OUT.PRG", false}, "Y"},
      {"CR LF", "OUT.PRG\r\nY", ReplyLine{"OUT.PRG", false}, "Y"},
      {"empty line", "\nY", ReplyLine{"", false}, "Y"},
      {"a lone CR is a byte of the name", "A\rB\nY", ReplyLine{"A\rB", false}, "Y"},
      {"CR CR LF keeps the first", "A\r\r\n", ReplyLine{"A\r", false}, ""},
      {"a final CR without a line feed stays", "OUT.PRG\r", ReplyLine{"OUT.PRG\r", false}, ""},
      {"end of input inside a line", "OUT.P", ReplyLine{"OUT.P", false}, ""},
      {"end of input before any byte", "", none, ""},
      {"the limit", "12345678\nY", ReplyLine{"12345678", false}, "Y"},
      {"the limit with CR LF", "12345678\r\nY", ReplyLine{"12345678", false}, "Y"},
      // Without a line feed behind it the CR is a byte of the name, one too many.
      {"the limit and a final CR", "12345678\r", ReplyLine{"", true}, ""},
      {"one more than the limit", "123456789\nY", ReplyLine{"", true}, "Y"},
      {"far more, read to the line end", std::string(5000, 'x') + "\nY", ReplyLine{"", true}, "Y"},
      {"one more than the limit at the end of input", "123456789", ReplyLine{"", true}, ""},
      // A zero byte ends the name; only the bytes before it count.
      {"zero byte", "x\0B.PRG\nY"s, ReplyLine{"x\0"s, false}, "Y"},
      {"zero byte, then far more than the limit", "x\0"s + std::string(5000, 'y') + "\nY", ReplyLine{"x\0"s, false},
       "Y"},
      {"zero byte behind the limit",
       "12345678\0"
       "9\nY"s,
       ReplyLine{"12345678\0"s, false}, "Y"},
      {"zero byte behind one more than the limit", "123456789\0\nY"s, ReplyLine{"", true}, "Y"},
      {"zero byte first", "\0A\r\nY"s, ReplyLine{"\0"s, false}, "Y"},
      {"bytes above 127 pass", "\xE4\xFF\nY", ReplyLine{"\xE4\xFF", false}, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_bytes = c.input;
    input_at = 0;
    const std::optional<ReplyLine> got = read_reply_line(next_input_byte, limit);
    ASSERT_EQ(c.reply.has_value(), got.has_value());
    if (got) {
      EXPECT_EQ(c.reply->text, got->text);
      EXPECT_EQ(c.reply->too_long, got->too_long);
    }
    EXPECT_EQ(c.left, input_bytes.substr(input_at));
  }
}
