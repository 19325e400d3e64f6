#include "platform/table_file.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/io_posix.h"

namespace {

std::string fold_case(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

int open_exact(const std::string& path) {
  // No blocking on a FIFO without a writer, and never a controlling terminal.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

FoldedDirectory read_directory(const std::string& prefix) {
  FoldedDirectory folded;
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) return folded;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  folded.forms.reserve(names.size());
  for (std::string& name : names) {
    auto [form, added] = folded.forms.try_emplace(fold_case(name));
    if (added) {
      form->second.smallest = std::move(name);
      continue;
    }
    form->second.shared = true;
    folded.shared_names.insert(form->second.smallest);
    folded.shared_names.insert(name);
    if (name < form->second.smallest) form->second.smallest = std::move(name);
  }
  return folded;
}

// The name to open in a directory that has been read: the exact name when it
// is there, else the smallest that differs from it only in case.
const std::string* choose_name(const FoldedDirectory& dir, const std::string& name) {
  const auto form = dir.forms.find(fold_case(name));
  if (form == dir.forms.end()) return nullptr;
  if (form->second.shared && dir.shared_names.count(name) != 0) return &name;
  return &form->second.smallest;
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
  const std::string* chosen = choose_name(known->second, name);
  const int fd = open_exact(chosen == nullptr ? path : prefix + *chosen);
  if (fd < 0 && chosen != nullptr && errno == ENOENT && *chosen != name) return open_exact(path);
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
