// Bytes of heap in use, measured by the allocator that the build really uses.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer replaces malloc; its own count is the one that sees every allocation. (GCC
// ships the sanitizer runtime without its interface headers, so the one call is declared here.)
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
inline size_t heap_in_use(void) {
  return __sanitizer_get_current_allocated_bytes();
}
#else
#include <malloc.h>
inline size_t heap_in_use(void) {
  return mallinfo2().uordblks;
}
#endif
