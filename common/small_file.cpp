// The programs' own small files, replaced atomically: temporary, fsync, rename, folder fsync.
#include "small_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces a small file whole, so that a reader opening its path finds the old text or the new
// one. A caller first makes the folders, then opens the parent folder and passes that descriptor
// on for the sync that follows the rename. Failures come back as errno values, except that opening
// the folder gives -1 and leaves errno set.
std::string folder_of(const char *path) {
  const std::string text(path);
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : text.substr(0, slash);
}

bool write_all(int fd, const char *text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int make_private_folders(const char *path) {
  const std::string folder = folder_of(path);
  // Starting at 1 skips a leading slash, and running up to the size itself takes in the whole
  // folder: "/a/b" makes "/a", then "/a/b".
  for (size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash < folder.size() && folder[slash] != '/') continue;
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

int open_parent_folder(const char *path) {
  return open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int replace_small_file(const char *path, int folder_fd, const std::string &text, mode_t mode) {
  std::string temporary(path);
  const size_t name = temporary.rfind('/') + 1;  // 0 when path has no folder
  temporary.insert(name, ".");
  temporary += ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return errno;
  // The umask can be read only by setting it, so it is put back at once. mkostemp creates the file
  // as 0600, so the wanted mode has to be applied by hand: 0666 under a mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  // The data is synced before the rename, so that a crash cannot leave the final name on a file
  // whose text never reached the disk. EIO stands in when a write of nothing left errno at zero.
  if (!write_all(fd, text.data(), text.size()) || fchmod(fd, mode & ~mask) != 0 || fsync(fd) != 0)
    error = errno ? errno : EIO;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), path) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  return fsync(folder_fd) == 0 ? 0 : errno;
}
