// Opening and reading table files. A table named CUSTOMER.dbf is also found
// when the directory holds it as CUSTOMER.DBF, as the DOS file system would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// The names of one directory, found by their lower-cased form: a hash
/// table over one block of names. Read once, the first time a name is not
/// found as typed.
struct FoldedDirectory {
  std::string names;                 // every name as stored, each ended by a zero byte
  std::vector<std::uint32_t> slots;  // 1 + the offset of a name in `names`; 0 for none
};

/// The directories read so far in this run, by the directory part of the path
/// as given ("" for the current directory).
struct TableFileIndex {
  std::unordered_map<std::string, FoldedDirectory> directories;
};

/// Opens `path` read-only. When no entry has the exact name, the last
/// component is looked up ignoring the case of ASCII letters: an exact match
/// wins, else the byte-wise smallest. -1 when nothing can be opened.
int open_table_file(const std::string& path, TableFileIndex& index);

/// Outcome of reading from a table file.
struct TableRead {
  std::size_t count = 0;   // bytes read, all that were asked for unless the data ended
  bool failed = false;     // the system refused the read
  bool directory = false;  // the path names a directory
};

/// Reads up to `size` bytes from the file's current position.
TableRead read_table_bytes(int fd, unsigned char* data, std::size_t size);

void close_table_file(int fd);
