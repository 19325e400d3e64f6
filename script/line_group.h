// One group of the module's lines, composed straight into the module file's
// buffer with the CR LF line ends the file must have, and its copy on the
// screen with this host's line feeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/byte_words.h"
#include "platform/output_file.h"
#include "script/clipper_literal.h"
#include "script/module_writer.h"

/// Names are tested and copied a word at a time on machines of 64-bit words,
/// and texts made once take more room there; elsewhere names go byte by byte
/// and the data is the least it can be.
inline constexpr bool wide_words = sizeof(std::size_t) >= 8;

/// One group of lines, written into room at the end of the module's buffer
/// that is large enough for anything the group can hold, so that no piece
/// needs a check of its own.
class LineGroup {
 public:
  LineGroup(OutputChannel& channel, std::size_t bound)
      : channel_(channel), start_(module_room(channel.module_file, bound)), end_(start_) {}

  // Short texts (names, numbers) are copied in place rather than through a
  // library call; with a fixed text the size tests fold away.
  void put(std::string_view text) {
    const std::size_t n = text.size();
    const char* from = text.data();
    if (n > 16) {
      std::memcpy(end_, from, n);
    } else if (n >= 8) {
      std::memcpy(end_, from, 8);
      std::memcpy(end_ + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(end_, from, 4);
      std::memcpy(end_ + n - 4, from + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) end_[i] = from[i];
    }
    end_ += n;
  }
  // A value in a comment line, written as it is but for each control byte,
  // which becomes a `?`: a line feed or carriage return would end the comment
  // and begin a line of code, and a 1Ah ends the compiler's input. Needs the
  // value's size.
  void put_comment_text(std::string_view value) {
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      *end_++ = byte < 0x20 || byte == 0x7F ? '?' : c;
    }
  }

  // A piece that `write` puts at the group's end, returning where it ends.
  template <typename Write>
  void put_by(Write write) {
    end_ = write(end_);
  }

  // The literal of a field name. A name with a double quote, a control byte
  // or an `&` goes the long way, as an expression. Needs literal_bound of
  // its size.
  void put_name_literal(std::string_view value) {
    if (wide_words && value.size() - 4 <= 12 && put_short_plain_literal(value)) return;
    if (plain_literal_text(value)) put_plain_literal("", value);
    else put_expression("", value, "");
  }

  // A literal of a value of 4 to 16 bytes alone (a field name, mostly) when
  // all its bytes are common_bytes, tested and copied as two words that
  // overlap as the size asks: the first and the last eight bytes, or below
  // eight bytes the first and the last four. False, with nothing written,
  // otherwise. Taken on machines of 64-bit words only, where it is the
  // faster way.
  bool put_short_plain_literal(std::string_view value) {
    const std::size_t n = value.size();
    const char* const from = value.data();
    if (n >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      if ((common_bytes(head) & common_bytes(tail)) != byte_highs) return false;
      std::memcpy(end_ + 1, &head, 8);
      std::memcpy(end_ + 1 + n - 8, &tail, 8);
    } else {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      if (common_bytes(head | static_cast<std::uint64_t>(tail) << 32) != byte_highs) return false;
      std::memcpy(end_ + 1, &head, 4);
      std::memcpy(end_ + 1 + n - 4, &tail, 4);
    }
    end_[0] = '"';
    end_[n + 1] = '"';
    end_ += n + 2;
    return true;
  }

  // The same for a value known to be plain.
  void put_plain_literal(std::string_view prefix, std::string_view value, std::string_view suffix = {}) {
    *end_++ = '"';
    put(prefix);
    put(value);
    put(suffix);
    *end_++ = '"';
  }

  void put_expression(std::string_view prefix, std::string_view value, std::string_view suffix) {
    std::string expression;
    append_literal(expression, prefix, value, suffix);
    put(expression);
  }

  // Where the next byte of the group goes.
  char* filled_to() const { return end_; }

  std::string_view text() const { return std::string_view(start_, static_cast<std::size_t>(end_ - start_)); }

  // The group has gone to the file; with echo on (and `shown_now`) it now
  // goes to the screen.
  void finish(bool shown_now = true) {
    module_text_added(channel_.module_file, end_);
    if (channel_.echo && shown_now) show(channel_, text());
  }

  // With echo on, the text from `from` on is a group of its own for the
  // screen: it counts as added now and is shown.
  void show_part(const char* from) {
    if (!channel_.echo) return;
    module_text_added(channel_.module_file, end_);
    show(channel_, std::string_view(from, static_cast<std::size_t>(end_ - from)));
  }

  // The screen gets the text with line feeds for its CR LF, made on the
  // stack: the copy takes nothing from the heap, so that a table the run can
  // read without it is read with it too. A group comes in one piece unless
  // it is longer than the room here (a very long table name).
  static void show(OutputChannel& channel, std::string_view text) {
    char piece[512];
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
      piece[used++] = text[at];
      if (used == sizeof piece) {
        channel.screen(std::string_view(piece, used));
        used = 0;
      }
    }
    if (used > 0) channel.screen(std::string_view(piece, used));
  }

 private:
  OutputChannel& channel_;
  char* const start_;
  char* end_;
};
