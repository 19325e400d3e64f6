#include "script/clipper_literal.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A value is quoted with double quotes, or with single quotes when it holds a
// double quote; square brackets are never used. Behind WITH and SAY the
// preprocessor of a Clipper-compatible compiler does not take `[...]` as one
// string when the quotes inside it pair up: it reads the quoted parts as
// strings of their own and spells them again with double quotes, so
// `WITH [A"B"C'D'E]` would store A"B"C"D"E. FILE([...]) and `file = [...]`
// would be read right, but one rule for every place is simpler to trust than
// knowing which place is which. A value that holds both kinds of quote
// becomes pieces, each without one of them: 'A"B"C' + "'D'E".
char free_delimiter(bool has_double) { return has_double ? '\'' : '"'; }

void append_quoted(std::string& out, std::string_view text, char open) {
  out += open;
  out += text;
  out += open;
}

void append_piece_separator(std::string& out, bool& first) {
  if (!first) out += " + ";
  first = false;
}

// Writes a run without control bytes and `&` as few quoted pieces as the two
// quotes allow: a piece ends just before the byte that would put both kinds
// of quote in it.
void append_text_run(std::string& out, std::string_view run, bool& first) {
  while (!run.empty()) {
    bool has_double = false, has_single = false;
    std::size_t end = 0;
    for (; end < run.size(); ++end) {
      const char c = run[end];
      const bool d = has_double || c == '"', s = has_single || c == '\'';
      if (d && s) break;
      has_double = d, has_single = s;
    }
    append_piece_separator(out, first);
    append_quoted(out, run.substr(0, end), free_delimiter(has_double));
    run.remove_prefix(end);
  }
}

void append_expression(std::string& out, std::string_view text) {
  bool first = true;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !chr_literal_byte(static_cast<unsigned char>(text[i]))) continue;
    if (i > run_start) append_text_run(out, text.substr(run_start, i - run_start), first);
    if (i < text.size()) {
      append_piece_separator(out, first);
      char digits[4];
      const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned char>(text[i])).ptr;
      out += "CHR(";
      out.append(digits, end);
      out += ')';
    }
    run_start = i + 1;
  }
  if (first) out += "\"\"";
}

}  // namespace

bool plain_literal_text(std::string_view value) {
  if constexpr (sizeof(std::size_t) >= 8) {
    if (std::size_t n = value.size(); n >= 8) {
      const char* p = value.data();
      std::uint64_t word, common = byte_highs;
      for (; n > 8; p += 8, n -= 8) {
        std::memcpy(&word, p, 8);
        common &= common_bytes(word);
      }
      std::memcpy(&word, p + n - 8, 8);  // the last eight bytes, overlapping the word before
      if ((common & common_bytes(word)) == byte_highs) return true;
    }
  }
  for (const char c : value)
    if (!plain_literal_byte(static_cast<unsigned char>(c))) return false;
  return true;
}

void append_literal(std::string& out, std::string_view prefix, std::string_view value, std::string_view suffix) {
  if (plain_literal_text(value)) {
    const std::size_t at = out.size();
    out.resize(at + prefix.size() + value.size() + suffix.size() + 2);
    char* p = out.data() + at;
    *p++ = '"';
    p = std::copy(prefix.begin(), prefix.end(), p);
    p = std::copy(value.begin(), value.end(), p);
    p = std::copy(suffix.begin(), suffix.end(), p);
    *p = '"';
    return;
  }
  std::string whole;
  whole.reserve(prefix.size() + value.size() + suffix.size());
  whole.append(prefix).append(value).append(suffix);
  append_expression(out, whole);
}
