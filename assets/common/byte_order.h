// Appends integers to a byte buffer in a file format's byte order.
#pragma once

#include <cstdint>
#include <vector>

// Shifts and masks split each integer, so the bytes come out the same on any host. The 32-bit
// functions make two 16-bit calls, low half first for little-endian; bits above the width are
// dropped.
inline void put_le16(std::vector<uint8_t> &out, unsigned long v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline void put_le32(std::vector<uint8_t> &out, unsigned long v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, (v >> 16) & 0xFFFF);
}

inline void put_be16(std::vector<uint8_t> &out, unsigned long v) {
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

inline void put_be32(std::vector<uint8_t> &out, unsigned long v) {
  put_be16(out, (v >> 16) & 0xFFFF);
  put_be16(out, v & 0xFFFF);
}
