// Scratch folders of the tests (see scratch_folder.h).
#include "support/scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Makes, enters and removes folders under the system's temporary folder, with scratch_folder tying
// those steps to an object's lifetime. Making and removing both ask for the temporary folder
// afresh, so it must stay the same in between, or removal takes the path for a foreign one and
// skips it.
std::string temporary_folder(void) {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

}  // namespace

std::string make_scratch_folder(const char *name) {
  std::string pattern = temporary_folder() + "/" + name + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

int enter_as_home(const std::string &folder) {
  if (folder.empty() || chdir(folder.c_str()) != 0) return -1;
  return setenv("HOME", folder.c_str(), 1);
}

void remove_scratch_folder(const std::string &folder) {
  const std::string parent = temporary_folder() + "/";
  // The parent ends in a slash, so with /tmp neither "/tmp/" itself nor "/tmpfile" passes.
  if (folder.size() <= parent.size() || folder.compare(0, parent.size(), parent) != 0) return;
  std::error_code ignored;  // a folder left behind in the temporary folder harms nothing
  fs::remove_all(folder, ignored);
}

scratch_folder::scratch_folder(const char *name) : path_(make_scratch_folder(name)) {}

scratch_folder::~scratch_folder() {
  leave();
  remove_scratch_folder(path_);
}

int scratch_folder::enter(bool as_home) {
  if (path_.empty()) return -1;
  // Recorded on the first enter only; a second would otherwise save the scratch folder itself.
  if (previous_.empty()) {
    std::error_code error;
    previous_ = fs::current_path(error).string();
    if (error) return -1;
  }
  if (as_home) return enter_as_home(path_);
  return chdir(path_.c_str());
}

int scratch_folder::leave(void) {
  if (previous_.empty()) return 0;
  const int status = chdir(previous_.c_str());
  previous_.clear();
  return status;
}
