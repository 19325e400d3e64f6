#include "platform/table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/io_posix.h"

namespace {

// Names are hashed and compared in lower case, eight bytes at a time: a name
// of eight bytes or more is cut into words at 0, 8, 16 ... and a last word
// that ends with it (overlapping the one before); a shorter name makes one
// word, padded with zero bytes.
constexpr std::uint64_t ones = 0x0101010101010101ull;

// Every byte from 'A' to 'Z' in lower case; other bytes unchanged.
std::uint64_t folded_word(std::uint64_t word) {
  const std::uint64_t low = word & (ones * 0x7F);
  const std::uint64_t above_z = low + ones * (0x7F - 'Z');  // high bit set: above 'Z'
  const std::uint64_t from_a = low + ones * (0x80 - 'A');   // high bit set: 'A' or above
  const std::uint64_t upper = from_a & ~above_z & ~word & (ones * 0x80);
  return word | upper >> 2;
}

std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

std::uint64_t short_word(const char* at, std::size_t size) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < size; ++i) word |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << 8 * i;
  return word;
}

std::uint64_t folded_hash(std::string_view name) {
  constexpr std::uint64_t mix = 0x9E3779B97F4A7C15ull;
  const char* const p = name.data();
  const std::size_t n = name.size();
  std::uint64_t hash = n;
  if (n < 8) {
    hash = (hash ^ folded_word(short_word(p, n))) * mix;
  } else {
    for (std::size_t i = 0; i + 8 < n; i += 8) hash = (hash ^ folded_word(load_word(p + i))) * mix;
    hash = (hash ^ folded_word(load_word(p + n - 8))) * mix;
  }
  return hash ^ hash >> 32;  // the slot comes from the low bits
}

// True when the two names, of the same length, hold the same bytes.
bool same_bytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n < 8) return short_word(a.data(), n) == short_word(b.data(), n);
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (load_word(a.data() + i) != load_word(b.data() + i)) return false;
  return load_word(a.data() + n - 8) == load_word(b.data() + n - 8);
}

bool has_zero_byte(std::string_view name) {
  const std::size_t n = name.size();
  const auto zeros = [](std::uint64_t word) { return (word - ones) & ~word & (ones * 0x80); };
  if (n < 8) return zeros(short_word(name.data(), n) | ~std::uint64_t{0} << 8 * n) != 0;
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (zeros(load_word(name.data() + i)) != 0) return true;
  return zeros(load_word(name.data() + n - 8)) != 0;
}

bool same_folded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 8) return folded_word(short_word(a.data(), n)) == folded_word(short_word(b.data(), n));
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (folded_word(load_word(a.data() + i)) != folded_word(load_word(b.data() + i))) return false;
  return folded_word(load_word(a.data() + n - 8)) == folded_word(load_word(b.data() + n - 8));
}

int open_exact(const char* path) {
  // No blocking on a FIFO without a writer, and never a controlling terminal.
  return ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The hash table over the names, made when the first name is looked up: a
// directory listed for a wildcard may never need one.
void fill_slots(FoldedDirectory& folded) {
  const std::size_t count = static_cast<std::size_t>(std::count(folded.names.begin(), folded.names.end(), '\0'));
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  folded.slots.assign(size, 0);
  for (std::size_t offset = 0; offset < folded.names.size();) {
    const std::string_view name = folded.names.c_str() + offset;
    std::size_t slot = folded_hash(name) & (size - 1);
    while (folded.slots[slot] != 0) slot = (slot + 1) & (size - 1);
    folded.slots[slot] = static_cast<std::uint32_t>(offset + 1);
    offset += name.size() + 1;
  }
}

// Reads the directory for a lookup, replacing what was known of it.
void read_directory(std::string_view prefix, FoldedDirectory& folded) {
  folded.names.clear();
  folded.slots.clear();
  folded.listed_by_search = false;
  posix_io::read_directory_names(std::string(prefix), folded.names);
  fill_slots(folded);
}

// The name to open in a directory that has been read: the exact name when it
// is there, else the byte-wise smallest that differs from it only in case.
// The name found ends with the zero byte of its block.
std::optional<std::string_view> choose_name(FoldedDirectory& dir, std::string_view name) {
  if (has_zero_byte(name)) return std::nullopt;  // no stored name holds one
  if (dir.slots.empty()) fill_slots(dir);
  const std::size_t mask = dir.slots.size() - 1;
  std::optional<std::string_view> smallest;
  for (std::size_t slot = folded_hash(name) & mask; dir.slots[slot] != 0; slot = (slot + 1) & mask) {
    // Only a stored name of the same length can match; its zero byte says so.
    const std::size_t at = dir.slots[slot] - 1;
    if (at + name.size() > dir.names.size() || dir.names[at + name.size()] != '\0') continue;
    const std::string_view candidate(dir.names.data() + at, name.size());
    if (!same_folded(candidate, name)) continue;
    if (same_bytes(candidate, name)) return candidate;
    if (!smallest || candidate < *smallest) smallest = candidate;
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
