#include "platform/table_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/io.h"

namespace {

// Names are compared in lower case, eight bytes at a time, each word read
// with its first byte as the most significant, so that words compare as the
// bytes do.
constexpr std::uint64_t ones = 0x0101010101010101ull;

// Every byte from 'A' to 'Z' in lower case; other bytes unchanged.
std::uint64_t folded_word(std::uint64_t word) {
  const std::uint64_t low = word & (ones * 0x7F);
  const std::uint64_t above_z = low + ones * (0x7F - 'Z');  // high bit set: above 'Z'
  const std::uint64_t from_a = low + ones * (0x80 - 'A');   // high bit set: 'A' or above
  const std::uint64_t upper = from_a & ~above_z & ~word & (ones * 0x80);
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

// The byte-wise order of the two names in lower case: negative, 0 or
// positive. Words that overlap the one before at the end compare as well,
// since the bytes they repeat are equal.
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

bool has_zero_byte(std::string_view name) {
  for (const char c : name)
    if (c == '\0') return true;
  return false;
}

int open_exact(const char* path) {
  // No blocking on a FIFO without a writer, and never a controlling terminal.
  return ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

std::string_view listed_name(const FoldedDirectory& folded, const FoldedDirectory::Entry& entry) {
  return std::string_view(folded.names.data() + entry.offset, entry.length);
}

// Names in the order of their lower-cased forms, then byte-wise; the keys
// decide most comparisons alone.
bool listed_before(const FoldedDirectory& folded, const FoldedDirectory::Entry& a, const FoldedDirectory::Entry& b) {
  if (a.key != b.key) return a.key < b.key;
  const std::string_view x = listed_name(folded, a), y = listed_name(folded, b);
  const int folded_order = compare_folded(x, y);
  return folded_order != 0 ? folded_order < 0 : x < y;
}

// Sorts `entries` by key, a byte of the key at a time from the lowest, each
// pass keeping the order of the one before; `room` holds as many entries. A
// byte that is the same in every key needs no pass.
void sort_by_key(std::vector<FoldedDirectory::Entry>& entries, std::vector<FoldedDirectory::Entry>& room) {
  std::size_t counts[8][256] = {};
  for (const FoldedDirectory::Entry& entry : entries)
    for (unsigned byte = 0; byte < 8; ++byte) ++counts[byte][entry.key >> 8 * byte & 0xFF];
  for (unsigned byte = 0; byte < 8; ++byte) {
    std::size_t* const count = counts[byte];
    if (count[entries.front().key >> 8 * byte & 0xFF] == entries.size()) continue;
    std::size_t start = 0;
    for (unsigned value = 0; value < 256; ++value) start += std::exchange(count[value], start);
    for (const FoldedDirectory::Entry& entry : entries) room[count[entry.key >> 8 * byte & 0xFF]++] = entry;
    entries.swap(room);
  }
}

// The order of the names, made when the first name is looked up: a directory
// listed for a wildcard may never need one. Tables are mostly asked for in
// the order of their names, so that a lookup finds its way through memory
// that the one before has just used. The keys decide nearly every place;
// only names that share their first eight bytes are compared whole.
void sort_names(FoldedDirectory& folded) {
  std::vector<FoldedDirectory::Entry>& order = folded.order;
  order.clear();
  for (std::size_t offset = 0; offset < folded.names.size();) {
    const std::string_view name = folded.names.c_str() + offset;
    order.push_back({name_key(name), static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(name.size())});
    offset += name.size() + 1;
  }
  if (order.empty()) return;
  {
    std::vector<FoldedDirectory::Entry> room(order.size());
    sort_by_key(order, room);
  }
  order.shrink_to_fit();
  for (auto run = order.begin(); run != order.end();) {
    const auto end = std::find_if(run, order.end(), [&](const FoldedDirectory::Entry& e) { return e.key != run->key; });
    if (end - run > 1)
      std::sort(run, end, [&](const FoldedDirectory::Entry& a, const FoldedDirectory::Entry& b) {
        return listed_before(folded, a, b);
      });
    run = end;
  }
}

// Reads the directory for a lookup, replacing what was known of it.
void read_directory(std::string_view prefix, FoldedDirectory& folded) {
  folded.names.clear();
  folded.order.clear();
  folded.listed_by_search = false;
  posix_io::read_directory_names(std::string(prefix), folded.names);
  sort_names(folded);
}

// The name to open in a directory that has been read: the exact name when it
// is there, else the byte-wise smallest that differs from it only in case
// (the first of its kind in the order). The name found ends with the zero
// byte of its block.
std::optional<std::string_view> choose_name(FoldedDirectory& dir, std::string_view name) {
  if (has_zero_byte(name)) return std::nullopt;  // no stored name holds one
  if (dir.order.empty() && !dir.names.empty()) sort_names(dir);
  const std::uint64_t key = name_key(name);
  auto at = std::lower_bound(dir.order.begin(), dir.order.end(), name,
                             [&](const FoldedDirectory::Entry& entry, std::string_view wanted) {
                               if (entry.key != key) return entry.key < key;
                               return compare_folded(listed_name(dir, entry), wanted) < 0;
                             });
  std::optional<std::string_view> smallest;
  for (; at != dir.order.end(); ++at) {
    const std::string_view candidate = listed_name(dir, *at);
    if (at->key != key || candidate.size() != name.size() || compare_folded(candidate, name) != 0) break;
    if (candidate == name) return candidate;
    if (!smallest) smallest = candidate;
  }
  return smallest;
}

// Opens the name chosen for the last component of `path`, a name of the
// same length that ends with a zero byte: straight from the block of names in
// the current directory, else behind the directory part in a path made in
// room kept for the whole run.
int open_chosen(const std::string& path, std::size_t name_at, std::string_view chosen) {
  if (name_at == 0) return open_exact(chosen.data());
  static std::string room;
  room.assign(path);
  room.replace(name_at, chosen.size(), chosen);
  return open_exact(room.c_str());
}

}  // namespace

int open_table_file(const std::string& path, TableFileIndex& index) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view prefix = std::string_view(path).substr(0, name_at);
  const std::string_view name = std::string_view(path).substr(name_at);

  auto known = index.directories.find(prefix);
  if (known == index.directories.end()) {
    const int fd = open_exact(path.c_str());
    if (fd >= 0 || errno != ENOENT || name.empty()) return fd;
    known = index.directories.emplace(prefix, FoldedDirectory{}).first;
    read_directory(prefix, known->second);
  }
  // Once a directory has been read, its index answers at once; a name it does
  // not know is still tried as given, for a file made since. A listing made
  // for a wildcard at the start is read again, once, for a name it lacks.
  std::optional<std::string_view> chosen = choose_name(known->second, name);
  if (!chosen) {
    const int fd = open_exact(path.c_str());
    if (fd >= 0 || errno != ENOENT || name.empty() || !known->second.listed_by_search) return fd;
    read_directory(prefix, known->second);
    chosen = choose_name(known->second, name);
    if (!chosen) return open_exact(path.c_str());
  }
  const int fd = open_chosen(path, name_at, *chosen);
  if (fd < 0 && errno == ENOENT && *chosen != name) return open_exact(path.c_str());
  return fd;
}

TableRead read_table_bytes(int fd, unsigned char* data, std::size_t wanted, std::size_t room) {
  const long got = posix_io::read_at_least(fd, data, wanted, room);
  if (got < 0) return TableRead{0, true, errno == EISDIR};
  return TableRead{static_cast<std::size_t>(got), false, false};
}

void close_table_file(int fd) {
  if (fd >= 0) ::close(fd);
}
