// Opening and reading table files. A table named CUSTOMER.dbf is also found
// when the directory holds it as CUSTOMER.DBF, as the DOS file system would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_identity.h"

/// The names of one directory, found by their lower-cased form: one block of
/// names and their order, made the first time a name is looked up. Read
/// once, the first time a name is not found as typed, unless a wildcard
/// search of the same directory has listed it before.
struct FoldedDirectory {
  /// One name of `names`: where it stands, and its first eight bytes in
  /// lower case as a number that orders as they do.
  struct Entry {
    std::uint64_t key = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  std::string names;           // every name as stored, each ended by a zero byte
  std::vector<Entry> order;    // the names by lower-cased form, those of one form byte-wise
  bool listed_by_search = false;  // `names` came from a wildcard search, not from a lookup
  bool read_again = false;        // read once more for a name of it that had gone
};

/// Hashes a directory part given as any kind of text, so that it is found
/// without making a string of it.
struct DirectoryPartHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view part) const { return std::hash<std::string_view>{}(part); }
};

/// The directories read so far in this run, by the directory part of the path
/// as given ("" for the current directory), and the module this run writes,
/// which is never taken for a table while another name leads to one.
struct TableFileIndex {
  std::unordered_map<std::string, FoldedDirectory, DirectoryPartHash, std::equal_to<>> directories;
  FileIdentity output_file;
  /// One line for each directory that a pattern's search could not read to
  /// its end ("Unable to read directory DIR: REASON"), in the order found.
  std::vector<std::string> unread_directories;
};

/// Opens `path` read-only. When no entry has the exact name, the last
/// component is looked up ignoring the case of ASCII letters: an exact match
/// wins, else the byte-wise smallest. An entry that is no table (a directory,
/// a link that leads nowhere) or is the module `index.output_file` does not
/// win while a name that differs only in case leads to a file; a name of the
/// directory's listing that no longer opens has the directory read once more.
/// When only such entries are there, the module or the directory is opened
/// all the same (the reader then tells why it is no table); -1 when nothing
/// can be opened.
int open_table_file(const std::string& path, TableFileIndex& index);

/// Outcome of reading from a table file.
struct TableRead {
  std::size_t count = 0;   // bytes read, at least all that were wanted unless the data ended
  bool failed = false;     // the system refused the read
  bool directory = false;  // the path names a directory
};

/// Reads from the file's current position until at least `wanted` bytes have
/// come or the data ends, taking up to `room` bytes (`room` >= `wanted`) from
/// each read: one system read when the file holds `wanted` bytes.
TableRead read_table_bytes(int fd, unsigned char* data, std::size_t wanted, std::size_t room);

void close_table_file(int fd);
