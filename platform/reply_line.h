// The reply line as every host reads it from its buffered standard input.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/host.h"

/// Standard input as the hosts buffer it. One buffer serves the reply line
/// and the keys, so that through a pipe a key is simply the byte after the
/// reply's line feed. A host short of memory takes a smaller one.
template <std::size_t Size>
struct BasicInputBuffer {
  unsigned char data[Size];
  std::size_t begin = 0;  // the next byte to take
  std::size_t end = 0;    // behind the last byte read
};
using InputBuffer = BasicInputBuffer<4096>;

/// The next byte of `input` (0 to 255), after `refill` has read more into it
/// when it is empty; `end_of_input` when `refill` finds no more.
template <std::size_t Size>
inline int next_buffered_byte(BasicInputBuffer<Size>& input, bool (*refill)()) {
  if (input.begin == input.end && !refill()) return end_of_input;
  return input.data[input.begin++];
}

/// Reads one line from `next_byte` (a byte 0 to 255, or `end_of_input`): the
/// bytes up to the line feed, without it and without a carriage return just
/// before it. A zero byte ends the text as it ends a C string: it is kept as
/// the text's last byte, and the rest of the line is read and dropped. A line
/// whose text before any zero byte is longer than `max_length` comes back
/// `too_long` and empty. Nothing when the input ends before any byte.
std::optional<ReplyLine> read_reply_line(int (*next_byte)(), std::size_t max_length);
