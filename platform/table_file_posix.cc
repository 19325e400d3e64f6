#include "platform/table_file.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/io_posix.h"

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::uint64_t folded_hash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(fold(c))) * 1099511628211ull;
  return hash;
}

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

int open_exact(const std::string& path) {
  // No blocking on a FIFO without a writer, and never a controlling terminal.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

FoldedDirectory read_directory(const std::string& prefix) {
  FoldedDirectory folded;
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) return folded;
  std::vector<std::uint32_t> offsets;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    offsets.push_back(static_cast<std::uint32_t>(folded.names.size()));
    folded.names.append(name).push_back('\0');
  }
  ::closedir(dir);
  std::size_t size = 16;
  while (size < 2 * offsets.size()) size *= 2;
  folded.slots.assign(size, 0);
  for (const std::uint32_t offset : offsets) {
    std::size_t slot = folded_hash(folded.names.c_str() + offset) & (size - 1);
    while (folded.slots[slot] != 0) slot = (slot + 1) & (size - 1);
    folded.slots[slot] = offset + 1;
  }
  return folded;
}

// The name to open in a directory that has been read: the exact name when it
// is there, else the byte-wise smallest that differs from it only in case.
std::optional<std::string_view> choose_name(const FoldedDirectory& dir, std::string_view name) {
  if (dir.slots.empty()) return std::nullopt;
  const std::size_t mask = dir.slots.size() - 1;
  std::optional<std::string_view> smallest;
  for (std::size_t slot = folded_hash(name) & mask; dir.slots[slot] != 0; slot = (slot + 1) & mask) {
    const std::string_view candidate = dir.names.c_str() + (dir.slots[slot] - 1);
    if (!same_folded(candidate, name)) continue;
    if (candidate == name) return candidate;
    if (!smallest || candidate < *smallest) smallest = candidate;
  }
  return smallest;
}

}  // namespace

int open_table_file(const std::string& path, TableFileIndex& index) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string prefix = path.substr(0, name_at);
  const std::string name = path.substr(name_at);

  auto known = index.directories.find(prefix);
  if (known == index.directories.end()) {
    const int fd = open_exact(path);
    if (fd >= 0 || errno != ENOENT || name.empty()) return fd;
    known = index.directories.emplace(prefix, read_directory(prefix)).first;
  }
  // Once a directory has been read, its index answers at once; a name it does
  // not know is still tried as given, for a file made since.
  const std::optional<std::string_view> chosen = choose_name(known->second, name);
  if (!chosen) return open_exact(path);
  const int fd = open_exact(prefix.append(*chosen));
  if (fd < 0 && errno == ENOENT && *chosen != name) return open_exact(path);
  return fd;
}

TableRead read_table_bytes(int fd, unsigned char* data, std::size_t size) {
  const long got = posix_io::read_up_to(fd, data, size);
  if (got < 0) return TableRead{0, true, errno == EISDIR};
  return TableRead{static_cast<std::size_t>(got), false, false};
}

void close_table_file(int fd) {
  if (fd >= 0) ::close(fd);
}
