// Scratch folders of the tests: fresh, private, and removed with all they hold.
#pragma once

#include <string>

// Makes a fresh folder <temporary folder>/<name>-XXXXXX; empty when it could not be made.
std::string make_scratch_folder(const char *name);
// Makes the folder the working folder and HOME, so that the library's settings and resource
// searches find only what a test puts there. Returns 0 on success.
int enter_as_home(const std::string &folder);
// Removes a folder made by make_scratch_folder with all it holds; any other path is left alone.
void remove_scratch_folder(const std::string &folder);

// A scratch folder that lives as long as the object: made by the constructor, removed by the
// destructor, which first goes back to the working folder of before when enter() moved into it.
class scratch_folder {
 public:
  explicit scratch_folder(const char *name);
  ~scratch_folder();

  // The folder's path; empty when it could not be made.
  const std::string &path(void) const { return path_; }
  // The path of a file in the folder.
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Makes the folder the working folder (and HOME as well when as_home); 0 on success.
  int enter(bool as_home = false);
  // Goes back to the working folder of before enter(); 0 on success or when never entered.
  int leave(void);

  // One folder, removed once: no copies.
  scratch_folder(const scratch_folder &) = delete;
  scratch_folder &operator=(const scratch_folder &) = delete;

 private:
  std::string path_;
  std::string previous_;  // the working folder before enter(), empty when never entered
};
