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
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_identity.h"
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

// Reads the directory for a lookup, replacing what was known of it. `again`:
// for a name of the listing that no longer opens.
void read_directory(std::string_view prefix, FoldedDirectory& folded, bool again) {
  folded.names.clear();
  folded.order.clear();
  folded.listed_by_search = false;
  folded.read_again = folded.read_again || again;
  posix_io::read_directory_names(std::string(prefix), folded.names);
  sort_names(folded);
}

// The names of the listing that differ from `name` only in case, the exact
// one among them: where they begin and end in the order, byte-wise smallest
// first.
struct Variants {
  std::vector<FoldedDirectory::Entry>::const_iterator begin, end;
};

Variants variants_of(FoldedDirectory& dir, std::string_view name) {
  if (dir.order.empty() && !dir.names.empty()) sort_names(dir);
  if (has_zero_byte(name)) return {dir.order.end(), dir.order.end()};  // no stored name holds one
  const std::uint64_t key = name_key(name);
  const auto begin = std::lower_bound(dir.order.cbegin(), dir.order.cend(), name,
                                      [&](const FoldedDirectory::Entry& entry, std::string_view wanted) {
                                        if (entry.key != key) return entry.key < key;
                                        return compare_folded(listed_name(dir, entry), wanted) < 0;
                                      });
  auto end = begin;
  while (end != dir.order.cend() && end->key == key && end->length == name.size() &&
         compare_folded(listed_name(dir, *end), name) == 0)
    ++end;
  return {begin, end};
}

// The opening of one table: the files tried in turn until one is a table.
struct Opening {
  const FileIdentity& module;
  int fd = -1;        // the table
  int fallback = -1;  // the first entry passed over that opened: the module or a directory
  int error = ENOENT;  // why the last name did not open
  bool missing = false;  // a name tried was not there (gone, or a link that leads nowhere)
  bool refused = false;  // a name was there but the system refused it: no other is tried

  // True when `name` opens as a table; the module and a directory are kept
  // aside, for when no other name leads to a table.
  bool table_at(const char* name) {
    const int opened = open_exact(name);
    if (opened < 0) {
      error = errno;
      if (error == ENOENT || error == ELOOP)
        missing = true;
      else
        refused = true;
      return false;
    }
    struct stat status;
    std::string identity;
    bool usable = true;
    if (::fstat(opened, &status) == 0) {
      identity = posix_io::identity_of(status);
      usable = !S_ISDIR(status.st_mode) && !same_file(identity, module);
    }
    if (usable) {
      fd = opened;
    } else if (fallback < 0) {
      fallback = opened;
    } else {
      ::close(opened);
      return false;
    }
    posix_io::known_table = {opened, std::move(identity)};
    return usable;
  }

  // The table, else what was kept aside, else -1 with errno telling why.
  int result() {
    if (fd >= 0) {
      if (fallback >= 0) ::close(fallback);
      return fd;
    }
    if (fallback >= 0 && !refused) return fallback;
    if (fallback >= 0) ::close(fallback);
    posix_io::known_table = {-1, {}};
    errno = error;
    return -1;
  }
};

// Tries the names of the listing for the last component of `path`: the exact
// one first (unless it has been tried), then the others byte-wise. The path
// for each is made behind the directory part in room kept for the whole run;
// in the current directory the block of names serves, each name ended by its
// zero byte. True when one was a table, or the system refused one.
// `exact_tried` is set once the exact name has been tried.
bool open_listed(FoldedDirectory& dir, const std::string& path, std::size_t name_at, bool& exact_tried,
                 Opening& opening, bool& listed) {
  const std::string_view name = std::string_view(path).substr(name_at);
  const Variants variants = variants_of(dir, name);
  opening.missing = false;
  listed = variants.begin != variants.end;
  static std::string room;
  const auto open_variant = [&](std::string_view variant) {
    if (name_at == 0) return opening.table_at(variant.data());
    room.assign(path);
    room.replace(name_at, variant.size(), variant);
    return opening.table_at(room.c_str());
  };
  for (int exact = 1; exact >= 0; --exact)
    for (auto at = variants.begin; at != variants.end; ++at) {
      const std::string_view variant = listed_name(dir, *at);
      if ((variant == name) != (exact == 1) || (exact == 1 && exact_tried)) continue;
      if (exact == 1) exact_tried = true;
      if (open_variant(variant) || opening.refused) return true;
    }
  return false;
}

}  // namespace

int open_table_file(const std::string& path, TableFileIndex& index) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view prefix = std::string_view(path).substr(0, name_at);
  const std::string_view name = std::string_view(path).substr(name_at);
  Opening opening{index.output_file};

  bool exact_tried = false;
  auto known = index.directories.find(prefix);
  if (known == index.directories.end()) {
    exact_tried = true;
    if (opening.table_at(path.c_str()) || opening.refused || name.empty()) return opening.result();
    known = index.directories.emplace(prefix, FoldedDirectory{}).first;
    read_directory(prefix, known->second, false);
  }
  // Once a directory has been read, its index answers at once; a name it does
  // not know is still tried as given, for a file made since.
  FoldedDirectory& dir = known->second;
  bool listed = false;
  if (open_listed(dir, path, name_at, exact_tried, opening, listed)) return opening.result();
  const bool listed_name_gone = listed && opening.missing;
  if (!exact_tried) {
    exact_tried = true;
    if (opening.table_at(path.c_str()) || opening.refused) return opening.result();
  }
  // The directory is read once more when a listing made for a wildcard at the
  // start lacks the name, or when the names it gave have gone (renamed since).
  if ((!listed && dir.listed_by_search) || (listed_name_gone && !dir.read_again)) {
    read_directory(prefix, dir, listed);
    open_listed(dir, path, name_at, exact_tried, opening, listed);
  }
  return opening.result();
}

TableRead read_table_bytes(int fd, unsigned char* data, std::size_t wanted, std::size_t room) {
  const long got = posix_io::read_at_least(fd, data, wanted, room);
  if (got < 0) return TableRead{0, true, errno == EISDIR};
  return TableRead{static_cast<std::size_t>(got), false, false};
}

void close_table_file(int fd) {
  if (fd < 0) return;
  if (fd == posix_io::known_table.fd) posix_io::known_table = {-1, {}};
  ::close(fd);
}
