#include "tests/support/clipper_eval.h"

namespace {

// A byte that the preprocessor takes for no part of a name or an operator.
bool illegal_byte(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// True when the quotes of `text` are balanced: every ' or " is closed by the
// same, a ` by a ', and a [ is passed over to the next ].
bool quotes_balance(std::string_view text) {
  char open = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '`') {
      open = '\'';
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (c == '[') {
      const std::size_t close = text.find(']', at + 1);
      at = close == std::string_view::npos ? text.size() : close;
    }
  }
  return open == 0;
}

// Whether a `[` standing behind a command word, whose line goes on with
// `rest`, is read as the opening of one string, and where its `]` is. The
// preprocessor takes it for an index bracket when the quotes before the first
// `]` pair up (and no control byte comes first): `WITH [x'y'z]` then is the
// tokens x, 'y' and z, which the compiler joins again as x"y"z. With a quote
// open at the first `]`, the `[...]` is one string only when the quotes of
// the rest of the line balance.
std::optional<std::size_t> bracket_string_end(std::string_view rest) {
  char open = 0;
  for (std::size_t at = 0; at < rest.size(); ++at) {
    const char c = rest[at];
    if (c == ']') {
      if (open == 0) return std::nullopt;
      if (!quotes_balance(rest.substr(at + 1))) return std::nullopt;
      return at;
    }
    if (open != 0) {
      if (c == open) open = 0;
    } else if (c == '`') {
      open = '\'';
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (illegal_byte(c)) {
      const std::size_t close = rest.find(']', at);
      if (close == std::string_view::npos) return std::nullopt;
      return close;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> evaluate_clipper_prefix(std::string_view text, std::size_t& consumed, ClipperPlace place) {
  std::string value;
  std::size_t at = 0;
  for (;;) {
    if (at >= text.size()) return std::nullopt;
    const char open = text[at];
    if (open == '"' || open == '\'' || open == '[') {
      std::size_t end = std::string_view::npos;
      if (open == '[' && at == 0 && place == ClipperPlace::after_command_word) {
        // Only the first piece stands behind the command word; the others
        // stand behind a `+`.
        const std::optional<std::size_t> inner_end = bracket_string_end(text.substr(1));
        if (!inner_end) return std::nullopt;
        end = *inner_end + 1;
      } else {
        end = text.find(open == '[' ? ']' : open, at + 1);
      }
      if (end == std::string_view::npos) return std::nullopt;
      const std::string_view piece = text.substr(at + 1, end - at - 1);
      // Clipper would take the text behind an `&` as a macro when the program
      // runs: the literal no longer holds a value of its own.
      if (piece.find('&') != std::string_view::npos) return std::nullopt;
      value.append(piece);
      at = end + 1;
    } else if (text.substr(at, 4) == "CHR(") {
      at += 4;
      unsigned code = 0;
      std::size_t digits = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
        code = code * 10 + static_cast<unsigned>(text[at++] - '0');
        ++digits;
      }
      if (digits == 0 || code > 255 || at >= text.size() || text[at] != ')') return std::nullopt;
      value += static_cast<char>(code);
      ++at;
    } else {
      return std::nullopt;
    }
    if (text.substr(at, 3) != " + ") {
      consumed = at;
      return value;
    }
    at += 3;
  }
}

std::optional<std::string> evaluate_clipper_string(std::string_view expression, ClipperPlace place) {
  std::size_t consumed = 0;
  std::optional<std::string> value = evaluate_clipper_prefix(expression, consumed, place);
  if (!value || consumed != expression.size()) return std::nullopt;
  return value;
}
