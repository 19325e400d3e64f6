#include "platform/reply_line.h"

std::optional<ReplyLine> read_reply_line(int (*next_byte)(), std::size_t max_length) {
  int byte = next_byte();
  if (byte == end_of_input) return std::nullopt;
  ReplyLine reply;
  std::size_t length = 0;   // bytes of the name seen, stored or not
  bool name_ended = false;  // a zero byte has ended the name; the rest of the line is read and dropped
  int last = end_of_input;
  bool ended_by_line_feed = false;
  for (; byte != end_of_input; byte = next_byte()) {
    if (byte == '\n') {
      ended_by_line_feed = true;
      break;
    }
    last = byte;
    if (name_ended) continue;
    // One byte more than the limit is kept, for a carriage return that the
    // line feed may still turn into part of the line end. The zero byte that
    // ends the name is kept too, and tells the caller where it ended.
    if (reply.text.size() <= max_length) reply.text.push_back(static_cast<char>(byte));
    if (byte == '\0') {
      name_ended = true;
      continue;
    }
    ++length;
  }
  if (ended_by_line_feed && last == '\r' && !name_ended) {
    --length;
    if (reply.text.size() > length) reply.text.pop_back();
  }
  if (length > max_length) {
    reply.text.clear();
    reply.too_long = true;
  }
  return reply;
}
