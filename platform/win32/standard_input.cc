// Standard input on Windows through a file or a pipe.
//
// Input that a file or a pipe brings in UTF-8 with a byte-order mark, or in
// UTF-16 (little-endian, as Windows PowerShell 5's `>` writes it, with or
// without its mark, as `cmd /u` writes it; big-endian with its mark), is
// read in the code page, one character at a time; a mark is dropped. At the
// first character that has no form there, or that is not valid, the input
// ends with a line on standard error, and nothing of the line it stands in
// is taken. Without a mark the form is told by the reply itself: read as
// 16-bit units from the start, a line feed unit (0A 00) that comes before
// any zero unit (00 00) makes it UTF-16; any other input is bytes of the
// code page, in which a zero byte ends the name.
#include "platform/win32/standard_input.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/reply_line.h"
#include "platform/win32/io.h"
#include "platform/win32/names.h"

namespace {

InputBuffer input;

// Writes the line that ends the input early, on standard error.
void (*tell)(std::string_view line) = nullptr;

enum class InputForm { unknown, bytes, utf8, utf16le, utf16be };
InputForm input_form = InputForm::unknown;
std::string marked_pending;  // marked input read and not yet decoded
bool marked_ended = false;   // no more of it to read
bool marked_refused = false;

long read_standard_input(unsigned char* data, std::size_t size) {
  return win32_io::read_once(::GetStdHandle(STD_INPUT_HANDLE), data, size);
}

constexpr std::size_t wait_for_more = 0, not_valid = static_cast<std::size_t>(-1);

bool utf16_input() { return input_form == InputForm::utf16le || input_form == InputForm::utf16be; }

// The first character of the marked input in `pending`, as UTF-16 in
// `character`: the number of bytes it takes, `wait_for_more` when they have
// not all come, `not_valid` when they are no character.
std::size_t next_marked_character(std::string_view pending, std::wstring& character) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(pending[at]); };
  if (utf16_input()) {
    const bool big = input_form == InputForm::utf16be;
    const auto unit = [&](std::size_t at) {
      return static_cast<wchar_t>(big ? byte(at) << 8 | byte(at + 1) : byte(at) | byte(at + 1) << 8);
    };
    if (pending.size() < 2) return marked_ended && !pending.empty() ? not_valid : wait_for_more;
    character.assign(1, unit(0));
    if (character[0] < 0xD800 || character[0] >= 0xE000) return 2;
    if (character[0] >= 0xDC00) return not_valid;
    if (pending.size() < 4) return marked_ended ? not_valid : wait_for_more;
    character += unit(2);
    return character[1] >= 0xDC00 && character[1] < 0xE000 ? 4 : not_valid;
  }
  const unsigned char lead = byte(0);
  const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (pending.size() < size) return marked_ended ? not_valid : wait_for_more;
  character.resize(2);
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pending.data(), static_cast<int>(size), character.data(), 2);
  if (units <= 0) return not_valid;
  character.resize(static_cast<std::size_t>(units));
  return size;
}

void refuse_marked_input(std::string_view why) {
  marked_refused = true;
  // Nothing of the line that the character stands in is taken.
  while (input.end > input.begin && input.data[input.end - 1] != '\n') --input.end;
  tell("Reply not read: " + std::string(why) + "; the input ends there.\n");
}

// Fills `input` from the marked input, in the code page.
bool fill_marked_input() {
  input.begin = input.end = 0;
  std::wstring character;
  std::string bytes;
  for (;;) {
    if (marked_refused) return false;
    std::size_t used = 0;
    while (used < marked_pending.size()) {
      const std::size_t size = next_marked_character(std::string_view(marked_pending).substr(used), character);
      if (size == wait_for_more) break;
      if (size == not_valid) {
        refuse_marked_input(utf16_input() ? "not valid UTF-16" : "not valid UTF-8");
        break;
      }
      if (!win32_names::to_bytes(character, bytes)) {
        refuse_marked_input(win32_names::shown_text(character) + " is not in code page " +
                            std::to_string(win32_names::code_page()));
        break;
      }
      if (input.end + bytes.size() > sizeof input.data) break;
      std::copy(bytes.begin(), bytes.end(), input.data + input.end);
      input.end += bytes.size();
      used += size;
    }
    marked_pending.erase(0, used);
    if (input.end > 0) return true;
    if (marked_refused || marked_ended) return false;
    unsigned char raw[2048];
    const long got = read_standard_input(raw, sizeof raw);
    if (got <= 0) {
      marked_ended = true;
      if (marked_pending.empty()) return false;
    } else {
      marked_pending.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(got));
    }
  }
}

// What the input read so far tells of its form, and how many bytes of mark
// stand in front.
struct FormSeen {
  InputForm form = InputForm::unknown;  // unknown: more bytes may still decide it
  std::size_t mark = 0;
  bool big_endian_unmarked = false;
};

// The longest look at the input that the form may need: a reply of the
// longest path in UTF-16, with CR LF. Input that shows no line feed unit by
// then is read as bytes.
constexpr std::size_t longest_form_look = (32767 + 2) * 2;

FormSeen form_of(std::string_view data, bool ended) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[at]); };
  const auto begins_with = [&](std::string_view mark) {
    return data.substr(0, std::min(data.size(), mark.size())) == mark.substr(0, std::min(data.size(), mark.size()));
  };
  // A mark is told as soon as its bytes have come; what has not come yet
  // may still complete it.
  for (const auto& [mark, form] : {std::pair{std::string_view("\xEF\xBB\xBF"), InputForm::utf8},
                                   std::pair{std::string_view("\xFF\xFE"), InputForm::utf16le},
                                   std::pair{std::string_view("\xFE\xFF"), InputForm::utf16be}}) {
    if (data.size() >= mark.size() && data.starts_with(mark)) return {form, mark.size()};
    if (!data.empty() && !ended && begins_with(mark)) return {};
  }
  // Without a mark, the first line feed or zero unit decides. A line feed
  // in big-endian order (00 0A) is no character of little-endian text.
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
    if (byte(at) == 0x0A && byte(at + 1) == 0) return {InputForm::utf16le};
    if (byte(at) == 0 && byte(at + 1) == 0x0A) return {InputForm::utf16be, 0, true};
    if (byte(at) == 0 && byte(at + 1) == 0) return {InputForm::bytes};
  }
  return ended || data.size() >= longest_form_look ? FormSeen{InputForm::bytes} : FormSeen{};
}

// Bytes read while the form was told, not yet handed on as code-page bytes.
std::string form_look;

bool fill_input() {
  if (input_form != InputForm::unknown && input_form != InputForm::bytes) return fill_marked_input();
  if (input_form == InputForm::unknown) {
    // The form is in the input's first line; a pipe may bring it a few
    // bytes at a time.
    FormSeen seen;
    bool ended = false;
    while ((seen = form_of(form_look, ended)).form == InputForm::unknown) {
      unsigned char raw[2048];
      const long got = read_standard_input(raw, sizeof raw);
      if (got <= 0) ended = true;
      else form_look.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(got));
    }
    input_form = seen.form;
    // UTF-16 without its mark is read as such when little-endian (cmd /u
    // writes it so); big-endian without a mark is no form that Windows
    // writes, and is refused rather than taken for a name cut short.
    if (seen.big_endian_unmarked) {
      form_look.clear();
      input.begin = input.end = 0;
      refuse_marked_input("UTF-16 big-endian without a byte-order mark");
      return false;
    }
    if (input_form != InputForm::bytes) {
      marked_pending = form_look.substr(seen.mark);
      marked_ended = ended;
      form_look.clear();
      return fill_marked_input();
    }
  }
  input.begin = 0;
  if (!form_look.empty()) {
    // What the look at the form read comes first.
    input.end = std::min(form_look.size(), sizeof input.data);
    std::copy_n(form_look.begin(), input.end, input.data);
    form_look.erase(0, input.end);
    return true;
  }
  const long got = read_standard_input(input.data, sizeof input.data);
  if (got <= 0) return false;
  input.end = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

namespace win32_input {

int next_byte(void (*tell_refusal)(std::string_view line)) {
  tell = tell_refusal;
  return next_buffered_byte(input, fill_input);
}

bool holds_bytes() { return input.begin != input.end; }

}  // namespace win32_input
