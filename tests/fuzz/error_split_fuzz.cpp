// Fuzzes the split of an error text into the two lines of the failure alert.
#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/sound_install.h"
#include "utf8.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(std::strlen(text.c_str()));
  // The library's texts are in its current encoding; a broken or over-long sequence would not
  // survive the library's copy unchanged, so the line checks below would not hold for it.
  if (!valid_utf8(text)) return 0;

  // Exactly the size the caller gives, on the heap, so that AddressSanitizer sees any overrun.
  char *line1 = new char[256];
  char *line2 = new char[256];
  split_error_text(text.c_str(), line1, line2);
  require(std::memchr(line1, 0, 256) && std::memchr(line2, 0, 256));

  const std::string one = line1, two = line2;
  const int length = ustrlen(text.c_str());
  if (text.size() <= 255) {
    if (length <= 32) {
      require(one == text && two.empty());
    } else {
      // Broken at a dropped space after character 10, or straight after character 10.
      const int n = ustrlen(line1);
      require(n >= 10 && n <= length * 9 / 16);
      require(one + " " + two == text ? n > 10 : one + two == text && n == 10);
    }
  } else {
    require(text.compare(0, one.size(), one) == 0);
  }
  delete[] line1;
  delete[] line2;
  return 0;
}
