// Opening and reading table files. A table named CUSTOMER.dbf is also found
// when the directory holds it as CUSTOMER.DBF, as the DOS file system would.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// The names of one directory by their lower-cased form: the byte-wise
/// smallest name of that form, and, for the rare forms that several names
/// share, all of them. Read once, the first time a name is not found as typed.
struct FoldedDirectory {
  struct Form {
    std::string smallest;
    bool shared = false;
  };
  std::unordered_map<std::string, Form> forms;
  std::unordered_set<std::string> shared_names;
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
