// A fresh temporary directory that is the current directory for the life of
// the object, and small file helpers for the tests.
#pragma once

#include <string>
#include <string_view>

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

/// Makes a new directory with a random name beginning with `stem` in the
/// system's temporary folder and returns its path.
std::string make_temp_directory(const std::string& stem);

void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
