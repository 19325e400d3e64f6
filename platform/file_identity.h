// Telling files apart by what they are, not by the name they were reached
// by: the run must never take the module it is writing for a table, nor let
// standard output write into the module.
#pragma once

#include <string>

/// The bytes that tell one file from every other on the system while both
/// exist (device and inode on POSIX hosts, volume serial number and file
/// index on Windows, the full name as the system resolves it on DOS). Empty
/// when the host cannot tell; two empty identities never count as the same.
using FileIdentity = std::string;

/// The identity of the open file `fd`, which was opened under `name`. Each
/// host uses whichever of the two tells it.
FileIdentity file_identity(int fd, const std::string& name);

/// The identity of the file that standard output writes to; empty when it is
/// no file on a disk (a terminal, a console, a pipe) or the host cannot tell.
FileIdentity standard_output_identity();

/// The same for standard error.
FileIdentity standard_error_identity();

/// True when `a` and `b` are known and name the same file.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) { return !a.empty() && a == b; }
