// Writes N valid dBASE III tables into a directory, the same ones for the same
// seed: 1 to 60 fields each with realistic names, types and lengths, and a few
// records behind the descriptors, so that a reader that reads too much pays.
// The layout, and the header's date (4 July 1990), are those described in
// tests/support/dbf_maker.py, which makes the tests' tables.
//
//   make_corpus DIR COUNT [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws the fields of one table after another from a single generator, then assembles each table
// whole in memory and writes it out. The fields come first because the header states the length
// they add up to. Every draw moves the one sequence on, so adding, dropping or reordering a draw
// changes what follows it. The first table that cannot be written ends the run with status 1.
const char* const stems[] = {"CUS", "ORD", "ITM", "INV", "STK", "EMP", "VND", "PAY", "ACC", "LED"};
const char* const words[] = {"CUSTNO",  "NAME",  "ADDR",  "CITY",  "STATE", "ZIP",    "PHONE", "BALANCE",
                             "ORDDATE", "QTY",   "PRICE", "TOTAL", "PAID",  "NOTES",  "DESCR", "ITEMNO",
                             "VENDOR",  "TERMS", "TAX",   "DISC",  "CODE",  "REMARK", "HIRED", "SALARY"};

struct Field {
  std::string name;
  char type;
  int length, decimals;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_corpus DIR COUNT [SEED]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long count = std::atol(argv[2]);
  std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1990);
  // Both bounds are included. The engine's output is fixed by the C++ standard but that of the
  // library's distributions is not, so a plain remainder keeps a seed's tables alike across
  // libraries.
  auto pick = [&](int low, int high) {
    return static_cast<int>(low + random() % static_cast<unsigned>(high - low + 1));
  };

  std::vector<unsigned char> bytes;
  for (long t = 0; t < count; ++t) {
    std::vector<Field> fields(static_cast<std::size_t>(pick(1, 60)));
    // Starts at 1 for the deletion flag in front of each record.
    int record_length = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      Field& f = fields[i];
      std::string word = words[random() % (sizeof words / sizeof *words)];
      // The index keeps names unique within a table: BALANCE at 59 gives BALANCE59.
      f.name = word.substr(0, 8) + std::to_string(i);
      if (f.name.size() > 10) f.name = f.name.substr(f.name.size() - 10);
      switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3: f.type = 'C', f.length = pick(1, 80), f.decimals = 0; break;
        case 4:
        case 5:
        case 6: f.type = 'N', f.length = pick(1, 19), f.decimals = pick(0, 4); break;
        case 7: f.type = 'D', f.length = 8, f.decimals = 0; break;
        case 8: f.type = 'L', f.length = 1, f.decimals = 0; break;
        default: f.type = 'M', f.length = 10, f.decimals = 0; break;
      }
      record_length += f.length;
    }
    const int records = pick(0, 20);
    const int header_length = 32 + 32 * static_cast<int>(fields.size()) + 1;
    bytes.assign(32, 0);
    bytes[0] = 0x03, bytes[1] = 90, bytes[2] = 7, bytes[3] = 4;
    bytes[4] = static_cast<unsigned char>(records);
    // Low byte first: 60 fields give 32 + 1920 + 1 = 1953, stored as 161, 7.
    bytes[8] = static_cast<unsigned char>(header_length & 0xFF),
    bytes[9] = static_cast<unsigned char>(header_length >> 8);
    bytes[10] = static_cast<unsigned char>(record_length & 0xFF),
    bytes[11] = static_cast<unsigned char>(record_length >> 8);
    for (const Field& f : fields) {
      unsigned char d[32] = {};
      for (std::size_t k = 0; k < f.name.size() && k < 11; ++k) d[k] = static_cast<unsigned char>(f.name[k]);
      d[11] = static_cast<unsigned char>(f.type);
      d[16] = static_cast<unsigned char>(f.length);
      d[17] = static_cast<unsigned char>(f.decimals);
      bytes.insert(bytes.end(), d, d + 32);
    }
    // This end mark is the 1 added in header_length.
    bytes.push_back(0x0D);
    // A blank flag byte marks a record as not deleted.
    bytes.insert(bytes.end(), static_cast<std::size_t>(records * record_length), ' ');
    bytes.push_back(0x1A);

    char name[32];
    // The stems take turns and the number rises every ten tables: table 23 is INV00002.DBF.
    std::snprintf(name, sizeof name, "%s%05ld.DBF", stems[t % 10], t / 10);
    const std::string path = dir + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // Buffered bytes may fail only at the close, so its result counts too.
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
