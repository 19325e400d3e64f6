// Puts keys into the console's input, as typing them would: one key record
// pressed and released for each argument, a character's code in hex (0d is
// Enter). Run by cmd just before schemakr.exe on the same console, it types
// what a terminal cannot hand to Wine's console, such as Ctrl-Z, whose line
// editor takes that key for its own.
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return 2;
  for (int i = 1; i < argc; ++i) {
    const auto character = static_cast<wchar_t>(std::wcstoul(argv[i], nullptr, 16));
    INPUT_RECORD key[2] = {};
    for (int k = 0; k < 2; ++k) {
      key[k].EventType = KEY_EVENT;
      key[k].Event.KeyEvent.bKeyDown = k == 0;
      key[k].Event.KeyEvent.wRepeatCount = 1;
      key[k].Event.KeyEvent.wVirtualKeyCode = character == L'\r' ? VK_RETURN : 0;
      key[k].Event.KeyEvent.uChar.UnicodeChar = character;
    }
    DWORD written = 0;
    if (!::WriteConsoleInputW(input, key, 2, &written) || written != 2) return 1;
  }
  return 0;
}
