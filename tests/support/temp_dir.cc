#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::string make_temp_directory(const std::string& stem) {
  // A random name, made only if nobody has it yet: tests run side by side.
  std::random_device device;
  std::mt19937_64 random(device() ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    const std::uint64_t value = random();
    for (int i = 0; i < 16; ++i) suffix[i] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
    suffix[16] = '\0';
    const std::filesystem::path path = base / (stem + "-" + suffix);
    if (std::filesystem::create_directory(path)) return path.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
}

ScopedTempDir::ScopedTempDir() {
  previous_ = std::filesystem::current_path().string();
  path_ = make_temp_directory("schemakr-test");
  std::filesystem::current_path(path_);
}

namespace {

// Gives the owner every right on `directory` and on each directory below it
// (links are not followed), so that a folder a test made unreadable or
// unwritable, at any depth, can be emptied and removed.
void open_tree(const std::filesystem::path& directory) {
  std::error_code ignored;
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  for (std::filesystem::directory_iterator entry(directory, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) open_tree(entry->path());
  }
}

}  // namespace

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  open_tree(path_);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}
