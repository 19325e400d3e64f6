// The reply line as every host reads it from its buffered standard input.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/host.h"

/// Reads one line from `next_byte` (a byte 0 to 255, or `end_of_input`): the
/// bytes up to the line feed, without it and without a carriage return just
/// before it. A line longer than `max_length` comes back `too_long` and
/// empty. Nothing when the input ends before any byte.
std::optional<ReplyLine> read_reply_line(int (*next_byte)(), std::size_t max_length);
