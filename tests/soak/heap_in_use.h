// Bytes of heap in use, measured by the allocator that the build really uses.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
// AddressSanitizer replaces malloc; its own count is the one that sees every allocation.
inline size_t heap_in_use(void) { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline size_t heap_in_use(void) { return mallinfo2().uordblks; }
#endif
