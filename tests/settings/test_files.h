// Files the settings tests write as given, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Writes text to path exactly; a file that cannot be written fails the test.
inline void write_bytes(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  ASSERT_EQ(std::fclose(file), 0);
}
