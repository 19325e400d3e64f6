// The bytes of a name as the program's code page groups them. In a
// double-byte code page (Shift-JIS, GBK, UHC, Big5) a lead byte and the byte
// behind it are one character, and that second byte may have the value of a
// backslash, a wildcard or another byte that the name rules look at; it is
// never one of them. The name rules step over a name one character at a
// time through this header.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_words.h"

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

/// Where the first byte of `text` from `from` on is `a`, `b` or 80h and
/// above stands; the size of `text` when none is. Every byte before it is a
/// character of its own that is neither `a` nor `b`, so that a name rule
/// looking for them may begin there. On a machine of 64-bit words the bytes
/// are looked at eight at a time; elsewhere one by one, in less code.
inline std::size_t first_byte_of_note(std::string_view text, std::size_t from, char a, char b) {
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little && sizeof(std::size_t) >= 8) {
    // The high bit of each byte that is `a`, `b` or 80h and above, exactly
    // for each byte: its low seven bits are compared with no carry between
    // bytes.
    const auto noted = [&](std::uint64_t word) {
      const std::uint64_t low = word & ~byte_highs;
      const std::uint64_t not_a = (low ^ byte_ones * static_cast<unsigned char>(a)) + byte_ones * 0x7F;
      const std::uint64_t not_b = (low ^ byte_ones * static_cast<unsigned char>(b)) + byte_ones * 0x7F;
      return ~(not_a & not_b & ~word) & byte_highs;
    };
    if (text.size() - at >= 8) {
      std::uint64_t word;
      for (; text.size() - at > 8; at += 8) {
        std::memcpy(&word, text.data() + at, 8);
        if (const std::uint64_t found = noted(word)) return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      }
      // The last eight bytes, overlapping the word before, whose bytes are
      // none of them.
      at = text.size() - 8;
      std::memcpy(&word, text.data() + at, 8);
      const std::uint64_t found = noted(word);
      return found != 0 ? at + static_cast<std::size_t>(std::countr_zero(found)) / 8 : text.size();
    }
  }
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == a || c == b || static_cast<unsigned char>(c) >= 0x80) break;
  }
  return at;
}
