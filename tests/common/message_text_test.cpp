// Names as the programs print them: every byte that a terminal takes as a control is escaped,
// printable text and UTF-8 letters are kept as they are.
#include "message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, ControlsAreEscapedAndTextIsKept) {
  const struct {
    std::string name, shown;
  } rows[] = {
      {"plain/name.demo",               "plain/name.demo"                  },
      {"a line\nbreak",                 "a line\\x0abreak"                 },
      {"\x1b[31mred\x1b[0m",            "\\x1b[31mred\\x1b[0m"             },
      {"tab\tbell\areturn\r",           "tab\\x09bell\\x07return\\x0d"     },
      {"del\x7f",                       "del\\x7f"                         },
      {std::string("nul\0in", 6),       "nul\\x00in"                       },
      {"back\\slash",                   "back\\\\slash"                    },
      {"caf\xc3\xa9 \xe4\xb8\xad",      "caf\xc3\xa9 \xe4\xb8\xad"         },  // UTF-8 letters
      {"\xf0\x9f\x8e\xae",              "\xf0\x9f\x8e\xae"                 },  // four bytes
      {"\xc2\x9b" "31m",                "\\xc2\\x9b31m"                    },  // C1 CSI in UTF-8
      {"\xc2\xa0nbsp",                  "\xc2\xa0nbsp"                     },  // first past C1
      {"lone \x9b csi",                 "lone \\x9b csi"                   },  // 8-bit CSI
      {"\xff\xfe",                      "\\xff\\xfe"                       },
      {"\xc0\xaf overlong",             "\\xc0\\xaf overlong"              },
      {"\xed\xa0\x80 surrogate",        "\\xed\\xa0\\x80 surrogate"        },
      {"cut \xe4\xb8",                  "cut \\xe4\\xb8"                   },
      {"\xf4\x90\x80\x80 past U+10FFFF", "\\xf4\\x90\\x80\\x80 past U+10FFFF"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.shown);
    const std::string shown = escaped_name(r.name);
    EXPECT_EQ(shown, r.shown);
    for (const char c : shown) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
  }
}

}  // namespace
