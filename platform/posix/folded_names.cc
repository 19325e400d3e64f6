#include "platform/posix/folded_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/byte_words.h"

namespace {

// Names are compared in lower case, eight bytes at a time, each word read
// with its first byte as the most significant, so that words compare as the
// bytes do.

// Every byte from 'A' to 'Z' in lower case; other bytes unchanged.
std::uint64_t folded_word(std::uint64_t word) {
  const std::uint64_t low = word & (byte_ones * 0x7F);
  const std::uint64_t above_z = low + byte_ones * (0x7F - 'Z');  // high bit set: above 'Z'
  const std::uint64_t from_a = low + byte_ones * (0x80 - 'A');   // high bit set: 'A' or above
  const std::uint64_t upper = from_a & ~above_z & ~word & (byte_ones * 0x80);
  return word | upper >> 2;
}

// Eight bytes from `at`, the first the most significant.
std::uint64_t ordered_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Fewer than eight bytes, the same way, zeros behind them.
std::uint64_t ordered_word(const char* at, std::size_t size) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < 8; ++i) word = word << 8 | (i < size ? static_cast<unsigned char>(at[i]) : 0u);
  return word;
}

// The key of a name: its first eight bytes (zeros behind a shorter one) in
// lower case, the first the most significant.
std::uint64_t name_key(std::string_view name) {
  return folded_word(name.size() >= 8 ? ordered_word(name.data()) : ordered_word(name.data(), name.size()));
}

bool has_zero_byte(std::string_view name) {
  for (const char c : name)
    if (c == '\0') return true;
  return false;
}

// Names in the order of their lower-cased forms, then byte-wise; the keys
// decide most comparisons alone.
bool listed_before(const FoldedNames& folded, const FoldedNames::Entry& a, const FoldedNames::Entry& b) {
  if (a.key != b.key) return a.key < b.key;
  const std::string_view x = listed_name(folded, a), y = listed_name(folded, b);
  const int folded_order = compare_folded(x, y);
  return folded_order != 0 ? folded_order < 0 : x < y;
}

// Sorts `entries` by key, a byte of the key at a time from the lowest, each
// pass keeping the order of the one before; `room` holds as many entries. A
// byte that is the same in every key needs no pass.
void sort_by_key(std::vector<FoldedNames::Entry>& entries, std::vector<FoldedNames::Entry>& room) {
  std::size_t counts[8][256] = {};
  for (const FoldedNames::Entry& entry : entries)
    for (unsigned byte = 0; byte < 8; ++byte) ++counts[byte][entry.key >> 8 * byte & 0xFF];
  for (unsigned byte = 0; byte < 8; ++byte) {
    std::size_t* const count = counts[byte];
    if (count[entries.front().key >> 8 * byte & 0xFF] == entries.size()) continue;
    std::size_t start = 0;
    for (unsigned value = 0; value < 256; ++value) start += std::exchange(count[value], start);
    for (const FoldedNames::Entry& entry : entries) room[count[entry.key >> 8 * byte & 0xFF]++] = entry;
    entries.swap(room);
  }
}

}  // namespace

// Words that overlap the one before at the end compare as well, since the
// bytes they repeat are equal.
int compare_folded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n < 8) {
    const std::uint64_t x = folded_word(ordered_word(a.data(), n)), y = folded_word(ordered_word(b.data(), n));
    if (x != y) return x < y ? -1 : 1;
  } else {
    for (std::size_t i = 0;; i += 8) {
      const std::size_t at = std::min(i, n - 8);
      const std::uint64_t x = folded_word(ordered_word(a.data() + at)), y = folded_word(ordered_word(b.data() + at));
      if (x != y) return x < y ? -1 : 1;
      if (at == n - 8) break;
    }
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view listed_name(const FoldedNames& folded, const FoldedNames::Entry& entry) {
  return std::string_view(folded.names.data() + entry.offset, entry.length);
}

// Tables are mostly asked for in the order of their names, so that a lookup
// finds its way through memory that the one before has just used. The keys
// decide nearly every place; only names that share their first eight bytes
// are compared whole.
void sort_names(FoldedNames& folded) {
  std::vector<FoldedNames::Entry>& order = folded.order;
  order.clear();
  for (std::size_t offset = 0; offset < folded.names.size();) {
    const std::string_view name = folded.names.c_str() + offset;
    order.push_back({name_key(name), static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(name.size())});
    offset += name.size() + 1;
  }
  if (order.empty()) return;
  {
    std::vector<FoldedNames::Entry> room(order.size());
    sort_by_key(order, room);
  }
  order.shrink_to_fit();
  for (auto run = order.begin(); run != order.end();) {
    const auto end = std::find_if(run, order.end(), [&](const FoldedNames::Entry& e) { return e.key != run->key; });
    if (end - run > 1)
      std::sort(run, end,
                [&](const FoldedNames::Entry& a, const FoldedNames::Entry& b) { return listed_before(folded, a, b); });
    run = end;
  }
}

// The order is made when the first name is looked up: a directory listed
// for a wildcard may never need one.
FoldedVariants variants_of(FoldedNames& folded, std::string_view name) {
  if (folded.order.empty() && !folded.names.empty()) sort_names(folded);
  if (has_zero_byte(name)) return {folded.order.end(), folded.order.end()};
  const std::uint64_t key = name_key(name);
  const auto begin = std::lower_bound(folded.order.cbegin(), folded.order.cend(), name,
                                      [&](const FoldedNames::Entry& entry, std::string_view wanted) {
                                        if (entry.key != key) return entry.key < key;
                                        return compare_folded(listed_name(folded, entry), wanted) < 0;
                                      });
  auto end = begin;
  while (end != folded.order.cend() && end->key == key && end->length == name.size() &&
         compare_folded(listed_name(folded, *end), name) == 0)
    ++end;
  return {begin, end};
}
