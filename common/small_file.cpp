// The programs' own small files: read without following links, written under the folder's lock,
// replaced atomically (temporary, fsync, rename, folder fsync).
#include "small_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "input_file.h"
#include "message_text.h"

namespace {

// The random part mkostemp puts after ".NAME.".
constexpr size_t TEMPORARY_RANDOM = 6;

std::string folder_of(const char *path) {
  const std::string text(path);
  const size_t slash = text.rfind('/');
  // "a.cfg" gives ".", "/a.cfg" gives "/" and "/etc/a.cfg" gives "/etc".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : text.substr(0, slash);
}

std::string base_of(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// write may take only part of the bytes or be interrupted by a signal, so it is repeated from
// where it stopped until nothing is left.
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

int make_private_folders(const char *path) {
  const std::string folder = folder_of(path);
  // Starts at 1 to pass over a leading slash and runs up to the size itself, so that the last
  // folder is made as well: "/a/b" makes "/a", then "/a/b".
  for (size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash < folder.size() && folder[slash] != '/') continue;
    const std::string part = folder.substr(0, slash);
    // A name that exists passes here whatever it is; if the last one is no folder, the O_DIRECTORY
    // open in lock_small_file refuses it.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// ".NAME." followed by exactly the random part, letters and digits: the name of a temporary of
// NAME and of nothing else (the settings' own ".allegro.cfg.XXXXXX.saving" never matches).
bool is_temporary_of(const char *entry, const std::string &base) {
  const std::string prefix = "." + base + ".";
  if (strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char *random = entry + prefix.size();
  if (strlen(random) != TEMPORARY_RANDOM) return false;
  for (const char *c = random; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
      return false;
  return true;
}

}  // namespace

long now_ms(void) {
  struct timespec now;
  // The monotonic clock keeps a change of the system time from stretching or cutting short the
  // wait for a lock.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void remove_leftover_files(int folder_fd,
                           bool (*is_leftover)(const char *entry, const std::string &base),
                           const std::string &base) {
  // closedir closes the descriptor it was given, so the listing gets a duplicate and folder_fd
  // stays open. The lock survives too, as flock holds it until the last duplicate is closed or it
  // is explicitly released.
  const int listing = dup(folder_fd);
  if (listing < 0) return;
  DIR *dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  while (const struct dirent *entry = readdir(dir))
    if (is_leftover(entry->d_name, base)) unlinkat(folder_fd, entry->d_name, 0);
  closedir(dir);
}

int read_small_file(const char *path, std::string *bytes) {
  return read_input_file(path, SMALL_FILE_CAP, INPUT_NO_LINK, bytes);
}

int lock_small_file(const char *path, long wait_ms) {
  const int failure = make_private_folders(path);
  if (failure) return -failure;
  const int folder_fd = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return -errno;
  // The lock is tried before the time is looked at, so a wait of 0 still makes one attempt.
  const long deadline = now_ms() + wait_ms;
  while (flock(folder_fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept because close may change errno.
    const int error = errno;
    if ((error != EWOULDBLOCK && error != EINTR) || now_ms() >= deadline) {
      close(folder_fd);
      return -error;
    }
    const struct timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
  }
  // Done only with the lock held: a temporary found now belongs to no writer that takes this lock,
  // so it was left by one that did not finish.
  remove_leftover_files(folder_fd, is_temporary_of, base_of(path));
  return folder_fd;
}

int replace_small_file(const char *path, int folder_fd, const std::string &text, mode_t mode,
                       int *sync_error) {
  *sync_error = 0;
  std::string temporary(path);
  // npos + 1 wraps round to 0, so the dot then goes at the very front.
  const size_t name = temporary.rfind('/') + 1;  // 0 when path has no folder
  temporary.insert(name, ".");
  // "/etc/a.cfg" gives "/etc/.a.cfg.XXXXXX", the form is_temporary_of looks for. Being in the same
  // folder, it can be renamed over the target within one file system.
  temporary += ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return errno;
  // The umask can be read only by setting it, so it is put back at once. It is needed because
  // mkostemp creates the file with mode 0600: 0666 under a umask of 022 has to become 0644 by
  // fchmod.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  // The contents reach the disk before the rename, so a crash cannot leave the name on a
  // half-written file.
  if (!write_all(fd, text.data(), text.size()) || fchmod(fd, mode & ~mask) != 0 || fsync(fd) != 0)
    error = errno ? errno : EIO;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), path) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  // The new file is already in place, so a failure here is handed back apart from the result.
  if (fsync(folder_fd) != 0) *sync_error = errno;
  return 0;
}

std::string unsynced_text(const char *path, int sync_error) {
  return escaped_name(path) + ": written, but its folder could not be synced (" +
         strerror(sync_error) + "); a power cut could still bring back the old file";
}
