// The bytes of a name as the program's code page groups them. In a
// double-byte code page (Shift-JIS, GBK, UHC, Big5) a lead byte and the byte
// behind it are one character, and that second byte may have the value of a
// backslash, a wildcard or another byte that the name rules look at; it is
// never one of them. The name rules step over a name one character at a
// time through this header.
#pragma once

#include <cstddef>
#include <string_view>

/// True when `byte` begins a two-byte character in the code page the
/// program holds names in; never on a host whose names are single bytes or
/// UTF-8 (whose bytes behind the first are all 80h and above).
bool is_lead_byte(unsigned char byte);

/// The bytes of the character that begins at `at` in `text`: 2 for a lead
/// byte with a byte behind it, else 1. A lead byte is 80h or above in every
/// double-byte code page, so that a byte below is told here, with no call.
inline std::size_t character_bytes(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= 0x80 && at + 1 < text.size() && is_lead_byte(byte) ? 2 : 1;
}
