/*
 * Composes the line first, then compares whole lines to drop repeats.
 */
#include "platform/unread_directory.h"

#include <algorithm>

#include "platform/describe_error.h"

bool note_unread_directory(std::vector<std::string>& told, const std::string& directory, int error) {
  std::string line =
      "Unable to read directory " + (directory.empty() ? std::string(".") : directory) + ": " + describe_error(error);
  // "" and "." give equal lines; another reason makes a new one.
  if (std::find(told.begin(), told.end(), line) != told.end()) return false;
  told.push_back(std::move(line));
  return true;
}
