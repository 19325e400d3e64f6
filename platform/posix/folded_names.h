// The names of one directory in the order of their lower-cased forms, so
// that every name that differs from a given one only in the case of its
// ASCII letters is found at once. Pure: it reads no directory and opens no
// file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A block of names and their order, made the first time a name is looked
/// up among them.
struct FoldedNames {
  /// One name of `names`: where it stands, and its first eight bytes in
  /// lower case as a number that orders as they do.
  struct Entry {
    std::uint64_t key = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  std::string names;         // every name as stored, each ended by a zero byte
  std::vector<Entry> order;  // the names by lower-cased form, those of one form byte-wise
};

/// The byte-wise order of `a` and `b` with the letters 'A' to 'Z' in lower
/// case, every other byte as it is: negative, 0 or positive.
int compare_folded(std::string_view a, std::string_view b);

/// Makes `folded.order` from `folded.names`: by lower-cased form, then
/// byte-wise among the names of one form.
void sort_names(FoldedNames& folded);

/// The name that `entry` of `folded.order` stands for.
std::string_view listed_name(const FoldedNames& folded, const FoldedNames::Entry& entry);

/// Where the names that differ from `name` only in case, `name` itself
/// among them, begin and end in `folded.order`, byte-wise smallest first;
/// the order is made first when it has not been. None for a name that holds
/// a zero byte, which no stored name does.
struct FoldedVariants {
  std::vector<FoldedNames::Entry>::const_iterator begin, end;
};
FoldedVariants variants_of(FoldedNames& folded, std::string_view name);
