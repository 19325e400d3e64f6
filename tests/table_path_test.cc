#include <gtest/gtest.h>

#include "app/table_path.h"
#include "platform/name_bytes.h"

TEST(BaseName, BackslashAndSlashSeparateColonDoesNot) {
  struct Case {
    std::string text, base;
  };
  const Case cases[] = {
      {"MAKEDB", "MAKEDB"},
      {"D:\\PRG\\MAKEDB.PRG", "MAKEDB.PRG"},
      {"D:MAKEDB.PRG", "D:MAKEDB.PRG"},
      {"out/MAKEDBFS.PRG", "MAKEDBFS.PRG"},
      {"a\\b/c", "c"},
      {"dir/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.base, c.text.substr(base_name(c.text)));
  }
}

TEST(NormaliseTablePath, ExtensionIsForcedInTheLastComponent) {
  struct Case {
    std::string argument, path, name;
  };
  const Case cases[] = {
      {"CUSTOMER", "CUSTOMER.dbf", "CUSTOMER.dbf"},
      {"CUSTOMER.DBF", "CUSTOMER.dbf", "CUSTOMER.dbf"},
      {"customer.txt", "customer.dbf", "customer.dbf"},
      {"CUSTOMER.", "CUSTOMER.dbf", "CUSTOMER.dbf"},
      {"CUST.DB", "CUST.dbf", "CUST.dbf"},
      // With several dots the extension begins at the last one.
      {"A.B.X", "A.B.dbf", "A.B.dbf"},
      {"orders.2023.dbf", "orders.2023.dbf", "orders.2023.dbf"},
      {"orders.2023.DBF", "orders.2023.dbf", "orders.2023.dbf"},
      {"orders.2023", "orders.2023.dbf", "orders.2023.dbf"},
      {"orders.2023.", "orders.2023.dbf", "orders.2023.dbf"},
      {"a.b.c.txt", "a.b.c.dbf", "a.b.c.dbf"},
      {"data.v1.backup", "data.v1.backup.dbf", "data.v1.backup.dbf"},
      {"MY.DIR\\orders.2023", "MY.DIR\\orders.2023.dbf", "orders.2023.dbf"},
      {"x.y/orders.2023.dbf", "x.y/orders.2023.dbf", "orders.2023.dbf"},
      {"v.1.2/CUST", "v.1.2/CUST.dbf", "CUST.dbf"},  // the directory's last dot is not the name's
      {"CUSTOMER.DBFX", "CUSTOMER.DBFX.dbf", "CUSTOMER.DBFX.dbf"},
      {"D:\\DATA\\CUSTOMER", "D:\\DATA\\CUSTOMER.dbf", "CUSTOMER.dbf"},
      {"D:\\DATA\\CUST.DBF", "D:\\DATA\\CUST.dbf", "CUST.dbf"},
      {"D:\\MY.DIR\\CUST", "D:\\MY.DIR\\CUST.dbf", "CUST.dbf"},
      // A dot in a directory name is not the extension's dot.
      {"D:\\MY.DIR\\CUST.DBF", "D:\\MY.DIR\\CUST.dbf", "CUST.dbf"},
      {"..\\DATA\\CUST.DBF", "..\\DATA\\CUST.dbf", "CUST.dbf"},
      {".\\CUST", ".\\CUST.dbf", "CUST.dbf"},
      {".\\A", ".\\A.dbf", "A.dbf"},
      {"D:CUST.DBF", "D:CUST.dbf", "D:CUST.dbf"},
      {"D:/DATA/CUST.DBF", "D:/DATA/CUST.dbf", "CUST.dbf"},
      {"../data/CUST.DBF", "../data/CUST.dbf", "CUST.dbf"},
      {"data/CUSTOMER.DBF", "data/CUSTOMER.dbf", "CUSTOMER.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string path = c.argument;
    const std::size_t at = base_name(path);  // taken before normalising, read after
    normalise_table_path(path);
    EXPECT_EQ(c.path, path);
    EXPECT_EQ(c.name, path.substr(at));
  }
}

// Texts of up to three words, with the byte looked for (or one of 80h and
// above) at each place in turn, or nowhere, and every start before it; the
// other bytes are their neighbours, which a test of bytes by words could
// take for them.
TEST(FirstByteOfNote, FindsTheFirstByteLookedForAtEveryPlace) {
  const std::string others = ")+>@ \x7F\x01~";
  for (std::size_t size = 0; size <= 24; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (const char noted : {'*', '?', '\x80', '\xFF'}) {
        std::string text(size, ' ');
        for (std::size_t i = 0; i < size; ++i) text[i] = others[i % others.size()];
        if (at < size) text[at] = noted;
        for (std::size_t from = 0; from <= at; ++from) {
          SCOPED_TRACE(::testing::Message() << "size " << size << ", at " << at << ", from " << from);
          EXPECT_EQ(at, first_byte_of_note(text, from, '*', '?'));
        }
      }
    }
  }
}
