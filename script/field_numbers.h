// The end of a field's line from its length on, "L, field_dec WITH D" and
// the line end, copied from decimal texts made once.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

/// The decimal texts of 0 to 255, each with `suffix` behind it in a slot of
/// `Slot` bytes, made once.
template <std::size_t Slot>
struct NumberTexts {
  char text[256][Slot];
  unsigned char length[256];
  explicit NumberTexts(std::string_view suffix) {
    for (unsigned v = 0; v < 256; ++v) {
      char* const end = std::copy(suffix.begin(), suffix.end(), std::to_chars(text[v], text[v] + 4, v).ptr);
      length[v] = static_cast<unsigned char>(end - text[v]);
    }
  }
};

/// The field line's end in the least data: the digits alone. `put` writes it
/// at `at` and returns where it ends; each copy takes a whole slot and counts
/// as far as its text reaches, so the room behind the line must have a slot
/// to spare (every group has).
struct NarrowFieldNumbers {
  NumberTexts<4> digits{""};
  char* put(char* at, std::uint8_t length, std::uint8_t decimals) const {
    std::memcpy(at, digits.text[length], 4);
    at += digits.length[length];
    constexpr std::string_view between = ", field_dec WITH ";
    std::memcpy(at, between.data(), between.size());
    at += between.size();
    std::memcpy(at, digits.text[decimals], 4);
    at += digits.length[decimals];
    at[0] = '\r', at[1] = '\n';
    return at + 2;
  }
};

/// The same in two copies: each number with the text behind it.
struct WideFieldNumbers {
  NumberTexts<24> lengths{", field_dec WITH "};
  NumberTexts<8> decimals{"\r\n"};
  char* put(char* at, std::uint8_t length, std::uint8_t decimal_count) const {
    std::memcpy(at, lengths.text[length], 24);
    at += lengths.length[length];
    std::memcpy(at, decimals.text[decimal_count], 8);
    return at + decimals.length[decimal_count];
  }
};
