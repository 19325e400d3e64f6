// The constants of the code that looks at eight bytes of a name or a text at
// a time, in one 64-bit word.
#pragma once

#include <cstdint>

/// 01h in every byte of a word.
inline constexpr std::uint64_t byte_ones = 0x0101010101010101ull;

/// 80h, the high bit, in every byte of a word.
inline constexpr std::uint64_t byte_highs = byte_ones * 0x80;
