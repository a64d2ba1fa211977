// What the harnesses share: the checks that stop a harness, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the harness, naming what failed and, when given, the text it failed on.
[[noreturn]] inline void failed(const char *what, const std::string &detail = "") {
  std::fprintf(stderr, "%s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// Stops the harness when the condition does not hold.
inline void require(bool condition, const char *what = "a checked property does not hold") {
  if (!condition) failed(what);
}
