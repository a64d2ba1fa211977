// Reads allegro.cfg without blocking and replaces it through a synced temporary file and rename.
#include "settings/settings_write.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole regular file at path; 0 or the error.
int read_regular(const std::string &path, std::string *text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : SETTINGS_NOT_REGULAR;
    close(fd);
    return error;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return error;
    }
    text->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

int write_all(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int read_settings_target(const char *name, settings_target *target, std::string *text) {
  text->clear();
  target->path = name;
  target->exists = false;
  target->owner = geteuid();
  target->group = getegid();
  const mode_t mask = umask(0);
  umask(mask);
  target->mode = 0666 & ~mask;
  struct stat info;
  if (lstat(name, &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(info.st_mode)) {
    // The link stays; its final target is what is replaced. A dangling link is refused, since
    // writing through it would create a file somewhere the user did not choose.
    char resolved[PATH_MAX];
    if (!realpath(name, resolved)) return errno;
    target->path = resolved;
    if (stat(resolved, &info) != 0) return errno;
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return SETTINGS_NOT_REGULAR;
  target->exists = true;
  target->mode = info.st_mode & 07777;
  target->owner = info.st_uid;
  target->group = info.st_gid;
  const int error = read_regular(target->path, text);
  if (error) return error;
  // A file that the user may not write is not replaced behind their back.
  if (access(target->path.c_str(), W_OK) != 0) return errno;
  return 0;
}

int replace_settings_file(const settings_target &target, const std::string &text) {
  const std::string folder = folder_of(target.path);
  const size_t slash = target.path.rfind('/');
  const std::string base = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
  // One fixed name, so that a temporary file left by a killed save is replaced by the next one.
  const std::string temporary = folder + "/." + base + ".saving";
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return errno;
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  // Saved by another user (root, say), the file keeps its owner and group; only root may give
  // them, so for anyone else the file is theirs anyway and a refusal is no failure.
  if (target.exists && (target.owner != geteuid() || target.group != getegid()) &&
      fchown(fd, target.owner, target.group) != 0 && errno != EPERM)
    error = errno;
  if (!error && fchmod(fd, target.mode) != 0) error = errno;
  if (!error) error = write_all(fd, text);
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), target.path.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  if (fsync(dir) != 0) error = errno;
  close(dir);
  return error;
}

const char *settings_error_text(int error) {
  if (error == SETTINGS_NOT_REGULAR) return "Not a regular file";
  if (error == SETTINGS_NOT_READ_BACK) return "It holds bytes that would hide the new values";
  return strerror(error);
}
