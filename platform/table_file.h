// Opening and reading table files. A table named CUSTOMER.dbf is also found
// when the directory holds it as CUSTOMER.DBF, as the DOS file system would.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_identity.h"

/// The names of the directories that a host has read for this run's
/// lookups. Only a host whose file system tells the case of names apart
/// reads any; it completes the type in its own folder.
struct DirectoryListings;

/// What the run knows of its tables' directories, and the module this run
/// writes, which is never taken for a table while another name leads to
/// one.
struct TableFileIndex {
  /// Made by the host the first time it keeps a directory's names, with
  /// the host's own way to free them; null until then.
  std::unique_ptr<DirectoryListings, void (*)(DirectoryListings*)> listings{nullptr, nullptr};
  FileIdentity output_file;
  /// The new file the module is written to, made by this run under a fresh
  /// name; empty when the module is written in place under the name typed.
  /// While it is set, no name a table was given before the run can lead to
  /// the module, so a host that can tell a name from a link asks for the
  /// identity only of a table reached by the new file's name or by a link.
  std::string output_new_path;
  /// A directory that a lookup could not list, wholly or in part: as given
  /// ("" for the current one) and the system's error code, for the reader
  /// to tell; `error` is 0 again once it is told.
  struct Unlisted {
    std::string directory;
    int error = 0;
  } unlisted;
  /// One line for each directory that a pattern's search or a lookup could
  /// not read to its end ("Unable to read directory DIR: REASON"), in the
  /// order found; each is told once.
  std::vector<std::string> unread_directories;
};

/// Outcome of reading from a table file.
struct TableRead {
  std::size_t count = 0;   // bytes read, at least all that were wanted unless the data ended
  bool failed = false;     // the system refused the read
  bool directory = false;  // the path names a directory
};

/// What opening a table gave: the open file and what its first read brought.
struct TableOpening {
  int handle = -1;  // -1 when nothing could be opened
  TableRead first;
  bool not_module = false;  // the lookup has made sure that the file is not the module
};

/// Opens the table at `path` (the argument `as_given` with the extension
/// ".dbf" forced) read-only and reads its first bytes into `data` as
/// read_table_bytes does; a directory shows only when it is read. Where the
/// file system tells the case of names apart, the names tried are, in
/// order: `as_given`, when it differs from `path` only in the case of ASCII
/// letters (the name the user typed, or the one a wildcard search found);
/// `path` exactly; then the other names of the directory that differ from
/// it only in case, byte-wise smallest first. An entry that is no table (a
/// directory, a link that leads nowhere) or is the module `index.output_file`
/// does not win while a later name leads to a file; a name of the
/// directory's listing that no longer opens has the directory read once
/// more. When only such entries are there, the module or the directory is
/// opened all the same (the reader then tells why it is no table); handle -1
/// when nothing can be opened. A directory that cannot be listed is handed
/// to the reader to tell, by `index.unlisted`, and its tables are looked for
/// under the first two names only. The first name and the path are opened
/// at once, without a look through the directory's listing, and a table is
/// opened, read and closed with no other system call where nothing but a
/// link can lead to the module.
TableOpening open_table_file(const std::string& path, const std::string& as_given, TableFileIndex& index,
                             unsigned char* data, std::size_t wanted, std::size_t room);

/// Reads from the file's current position until at least `wanted` bytes have
/// come or the data ends, taking up to `room` bytes (`room` >= `wanted`) from
/// each read: one system read when the file holds `wanted` bytes.
TableRead read_table_bytes(int handle, unsigned char* data, std::size_t wanted, std::size_t room);

void close_table_file(int handle);
