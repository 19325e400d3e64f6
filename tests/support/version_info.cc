// Prints what a Windows program says it is, as Windows reads it: each string
// of its version information (GetFileVersionInfoW, VerQueryValueW), its
// fixed file and product versions, then its manifest, byte for byte. The
// Wine test compares the lines with the values the build put in.
//
// Usage: version_info PROGRAM.EXE NAME...   (NAME: a string such as FileVersion)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) {
    std::fputs("usage: version_info PROGRAM.EXE NAME...\n", stderr);
    return 2;
  }
  const wchar_t* program = argv[1];
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
  if (size == 0) {
    std::fprintf(stderr, "no version information (error %lu)\n", GetLastError());
    return 1;
  }
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(program, 0, size, info.data())) {
    std::fprintf(stderr, "GetFileVersionInfoW failed (error %lu)\n", GetLastError());
    return 1;
  }

  // The strings of the first language and code page that the file names.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    std::fputs("no translation\n", stderr);
    return 1;
  }
  std::printf("Translation=%04x %u\n", static_cast<unsigned>(translation->language),
              static_cast<unsigned>(translation->code_page));
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", static_cast<unsigned>(translation->language),
           static_cast<unsigned>(translation->code_page));
  for (int i = 2; i < argc; ++i) {
    const std::wstring query = std::wstring(block) + argv[i];
    wchar_t* value = nullptr;
    UINT characters = 0;
    const std::string name = utf8(argv[i], -1);
    if (VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &characters) && characters > 0) {
      // The count includes the terminating zero.
      std::printf("%s=%s\n", name.c_str(), utf8(value, static_cast<int>(characters) - 1).c_str());
    } else {
      std::printf("%s (none)\n", name.c_str());
    }
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed ||
      fixed->dwSignature != 0xFEEF04BD) {
    std::fputs("no fixed file information\n", stderr);
    return 1;
  }
  const auto parts = [](DWORD most, DWORD least) {
    return std::to_string(HIWORD(most)) + '.' + std::to_string(LOWORD(most)) + '.' + std::to_string(HIWORD(least)) +
           '.' + std::to_string(LOWORD(least));
  };
  std::printf("fixed FileVersion=%s ProductVersion=%s FileType=%lu\n",
              parts(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str(),
              parts(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str(), fixed->dwFileType);

  // The manifest that the loader reads when the program starts.
  HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  HRSRC manifest = module ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
  HGLOBAL loaded = manifest ? LoadResource(module, manifest) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    std::fprintf(stderr, "no manifest (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("manifest %lu bytes:\n", SizeofResource(module, manifest));
  std::fwrite(bytes, 1, SizeofResource(module, manifest), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
