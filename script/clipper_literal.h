// Clipper string expressions that give back exactly the bytes of a value,
// whatever the value holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_words.h"

/// True when the byte `c` is written as CHR(n) outside every quoted piece: a
/// control byte (0x00 to 0x1F, 0x7F), which would break the line, or `&`,
/// which Clipper takes as the start of macro text inside any string literal.
constexpr bool chr_literal_byte(unsigned char c) { return c < 0x20 || c == 0x7F || c == '&'; }

/// True when the byte `c` can stand between double quotes as it is: it is no
/// double quote and not written as CHR(n).
constexpr bool plain_literal_byte(unsigned char c) { return !chr_literal_byte(c) && c != '"'; }

/// The high bit of each byte of `word` that is 28h to 7Eh: letters, digits,
/// `_` and most punctuation, all of which stand between double quotes as
/// they are. Exact for each byte when no byte is 80h or above; the high bit
/// of such a byte stays clear, whatever the carry it leaves to the next, so
/// that a word that holds one is never taken for common.
constexpr std::uint64_t common_bytes(std::uint64_t word) {
  return (word + byte_ones * (0x80 - 0x28)) & ~(word + byte_ones) & ~word & byte_highs;
}

/// True when every byte of `value` can stand between double quotes as it is.
/// On a machine of 64-bit words a value of eight bytes or more is first
/// tested a word at a time, and only one with an uncommon byte goes byte by
/// byte.
bool plain_literal_text(std::string_view value);

/// Appends a Clipper expression whose value is `prefix`, `value` and `suffix`
/// joined. `prefix` and `suffix` are the program's own plain texts. A plain
/// value gives "prefix value suffix" in double quotes; otherwise the text is
/// written in single quotes when that is enough, else as pieces joined with
/// +, each in the quotes it does not hold, and CHR(n) for each control byte
/// and each `&`; never in square brackets. No line break and no quote of the
/// value can end the expression early, and no macro text stands inside a
/// quoted piece.
void append_literal(std::string& out, std::string_view prefix, std::string_view value, std::string_view suffix = {});

/// The most bytes append_literal writes for `size` bytes of prefix, value
/// and suffix: CHR(nnn) and a joining " + " for every byte (an `&`, as
/// CHR(38), takes one less), or two quotes around nothing.
constexpr std::size_t literal_bound(std::size_t size) { return 11 * size + 2; }
