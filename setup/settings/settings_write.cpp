// Replaces allegro.cfg through a locked folder, a synced unique temporary file and a rename that
// happens only while the file is still the one read.
#include "settings/settings_write.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>

#include "small_file.h"

namespace {

// How long a save waits for the folder's lock, and for another program to stop changing the file.
constexpr long LOCK_WAIT_MS = 5000;
constexpr long CHANGE_WAIT_MS = 5000;
constexpr long RETRY_PAUSE_MS = 2;
constexpr const char TEMPORARY_SUFFIX[] = ".saving";

// The file a save replaces: the name itself, or the final target of a symbolic link.
struct settings_target {
  std::string path, folder, base;
  mode_t mode;  // permission bits to keep (from the umask for a new file)
  uid_t owner;  // owner and group to keep where the user may give them
  gid_t group;
};

// The file as it was read: its descriptor stays open to compare it and to hold a lease on it.
struct settings_read {
  int fd = -1;  // -1: no file
  struct stat info;
  std::string text;
};

void pause_ms(long ms) {
  const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&pause, nullptr);
}

int find_target(const char *name, settings_target *target) {
  target->path = name;
  target->owner = geteuid();
  target->group = getegid();
  const mode_t mask = umask(0);
  umask(mask);
  target->mode = 0666 & ~mask;
  struct stat info;
  if (lstat(name, &info) != 0) {
    if (errno != ENOENT) return errno;
  } else {
    if (S_ISLNK(info.st_mode)) {
      // The link stays; its final target is what is replaced. A dangling link is refused, since
      // writing through it would create a file somewhere the user did not choose.
      char resolved[PATH_MAX];
      if (!realpath(name, resolved)) return errno;
      target->path = resolved;
      if (stat(resolved, &info) != 0) return errno;
    }
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return INPUT_NOT_REGULAR;
    target->mode = info.st_mode & 07777;
    target->owner = info.st_uid;
    target->group = info.st_gid;
  }
  const size_t slash = target->path.rfind('/');
  target->folder = slash == std::string::npos ? "."
                   : slash == 0               ? "/"
                                              : target->path.substr(0, slash);
  target->base = slash == std::string::npos ? target->path : target->path.substr(slash + 1);
  return 0;
}

// The folder's lock, waited for with a bound: a save that never ends is no answer either.
int lock_folder(int folder_fd) {
  const long deadline = now_ms() + LOCK_WAIT_MS;
  while (flock(folder_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (now_ms() > deadline) return SETTINGS_LOCKED;
    pause_ms(RETRY_PAUSE_MS);
  }
  return 0;
}

bool is_temporary_of(const char *entry, const std::string &base) {
  const std::string prefix = "." + base + ".";
  const size_t length = strlen(entry), suffix = sizeof TEMPORARY_SUFFIX - 1;
  return length >= prefix.size() + suffix && strncmp(entry, prefix.c_str(), prefix.size()) == 0 &&
         strcmp(entry + length - suffix, TEMPORARY_SUFFIX) == 0;
}

int read_all(int fd, std::string *text) {
  text->clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (static_cast<long long>(text->size()) + n > SETTINGS_FILE_CAP) return INPUT_TOO_LARGE;
    text->append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

int read_target(const settings_target &target, settings_read *read) {
  read->text.clear();
  read->fd = open_input_file(target.path.c_str(), SETTINGS_FILE_CAP, INPUT_NO_LINK);
  if (read->fd < 0) {
    const int error = -read->fd;
    read->fd = -1;
    return error == ENOENT ? 0 : error;
  }
  int error = fstat(read->fd, &read->info) != 0 ? errno : read_all(read->fd, &read->text);
  // A file that the user may not write is not replaced behind their back.
  if (!error && access(target.path.c_str(), W_OK) != 0) error = errno;
  return error;
}

void close_read(settings_read *read) {
  if (read->fd >= 0) close(read->fd);
  read->fd = -1;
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

// A unique temporary file in the target's folder with the text, synced, with the bits, owner and
// group the file is to have. 0 or the error (no file is then left).
int write_temporary(const settings_target &target, const std::string &text,
                    std::string *temporary) {
  std::string name = target.folder + "/." + target.base + ".XXXXXX" + TEMPORARY_SUFFIX;
  const int fd = mkostemps(&name[0], sizeof TEMPORARY_SUFFIX - 1, O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // Saved by another user (root, say), the file keeps its owner and group; only root may give
  // them, so for anyone else the file is theirs anyway and a refusal is no failure.
  if ((target.owner != geteuid() || target.group != getegid()) &&
      fchown(fd, target.owner, target.group) != 0 && errno != EPERM)
    error = errno;
  if (!error && fchmod(fd, target.mode) != 0) error = errno;
  if (!error) error = write_all(fd, text);
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (error) {
    unlink(name.c_str());
    return error;
  }
  *temporary = name;
  return 0;
}

bool same_time(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file under the name, and the one open on the read's descriptor, are still the one
// read: same inode, size, modification time and bytes.
bool still_as_read(const std::string &path, const settings_read &read) {
  struct stat named, opened;
  if (stat(path.c_str(), &named) != 0 || fstat(read.fd, &opened) != 0) return false;
  for (const struct stat *now : {&named, &opened})
    if (now->st_dev != read.info.st_dev || now->st_ino != read.info.st_ino ||
        now->st_size != read.info.st_size || !same_time(now->st_mtim, read.info.st_mtim))
      return false;
  std::string text;
  return read_all(read.fd, &text) == 0 && text == read.text;
}

// A read lease on the file read: taken only while no other program holds the file open for
// writing, and broken (the lease then reads as F_UNLCK) by any that opens it meanwhile, whose
// open waits until the lease is let go. Without the right to a lease (a file of another user) or
// where the file system has none, the checks of still_as_read are all there is.
enum { LEASE_HELD, LEASE_NONE, LEASE_WRITER };

int take_lease(int fd) {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return LEASE_HELD;
  return errno == EAGAIN ? LEASE_WRITER : LEASE_NONE;
}

// Puts the temporary file in the target's place while the file is still the one read; 0, the
// error, or SETTINGS_KEPT_CHANGING for "read it again".
int replace_if_unchanged(const settings_target &target, const settings_read &read,
                         const std::string &temporary) {
  const char *path = target.path.c_str(), *temp = temporary.c_str();
  if (read.fd < 0) {
    // No file was read: one that another program created meanwhile is not replaced.
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return SETTINGS_KEPT_CHANGING;
    if (errno != EINVAL) return errno;
    if (access(path, F_OK) == 0) return SETTINGS_KEPT_CHANGING;
    return rename(temp, path) == 0 ? 0 : errno;
  }
  if (!still_as_read(target.path, read)) return SETTINGS_KEPT_CHANGING;
  // A lease breaks with SIGIO, whose default ends the program; it is ignored meanwhile.
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGIO, &ignore, &before);
  const int lease = take_lease(read.fd);
  int result = 0;
  if (lease == LEASE_WRITER) {
    result = SETTINGS_KEPT_CHANGING;
  } else if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_EXCHANGE) == 0) {
    // The file that was in place now has the temporary name: it must be the one read, unchanged,
    // and no program may be about to write into it; otherwise it goes back.
    struct stat displaced;
    const bool kept = stat(temp, &displaced) == 0 && displaced.st_ino == read.info.st_ino &&
                      displaced.st_dev == read.info.st_dev &&
                      (lease != LEASE_HELD || fcntl(read.fd, F_GETLEASE) == F_RDLCK) &&
                      still_as_read(temporary, read);
    if (kept) {
      unlink(temp);
    } else {
      result = renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_EXCHANGE) == 0
                   ? SETTINGS_KEPT_CHANGING
                   : errno;
    }
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system without exchange: the checks above are the last word.
    result = rename(temp, path) == 0 ? 0 : errno;
  } else {
    result = errno;
  }
  if (lease == LEASE_HELD) fcntl(read.fd, F_SETLEASE, F_UNLCK);
  sigaction(SIGIO, &before, nullptr);
  return result;
}

int save_locked(const settings_target &target, int folder_fd, settings_editor edit,
                int *sync_error) {
  const long deadline = now_ms() + CHANGE_WAIT_MS;
  for (;;) {
    settings_read read;
    std::string new_text, temporary;
    int error = read_target(target, &read);
    if (!error) error = edit(read.text, &new_text);
    if (!error) error = write_temporary(target, new_text, &temporary);
    if (!error) {
      error = replace_if_unchanged(target, read, temporary);
      if (error) unlink(temporary.c_str());
    }
    close_read(&read);
    if (error != SETTINGS_KEPT_CHANGING) {
      if (!error && fsync(folder_fd) != 0) {
        *sync_error = errno;
        error = SETTINGS_UNSYNCED;
      }
      return error;
    }
    if (now_ms() > deadline) return SETTINGS_KEPT_CHANGING;
    pause_ms(RETRY_PAUSE_MS);
  }
}

}  // namespace

int save_settings_file(const char *name, settings_editor edit, std::string *path, int *sync_error) {
  settings_target target;
  *path = name;
  *sync_error = 0;
  int error = find_target(name, &target);
  if (error) return error;
  *path = target.path;
  // The folder is opened before anything changes: its lock and its sync need it, and a folder
  // that cannot be opened then fails the save while the file is still as it was.
  const int folder_fd = open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return errno;
  error = lock_folder(folder_fd);
  if (!error) {
    // Temporary files of saves that were killed: under the lock any that is there is left over.
    remove_leftover_files(folder_fd, is_temporary_of, target.base);
    error = save_locked(target, folder_fd, edit, sync_error);
  }
  close(folder_fd);  // lets the lock go
  return error;
}

const char *settings_error_text(int error) {
  static char text[64];
  switch (error) {
    case SETTINGS_NOT_READ_BACK:
      return "It holds bytes that would hide the new values";
    case SETTINGS_KEPT_CHANGING:
      return "Another program kept changing it";
    case SETTINGS_LOCKED:
      return "Another save into its folder did not end";
    case INPUT_NOT_REGULAR:
    case INPUT_TOO_LARGE:
      // The shared texts, begun with a capital as the system's are.
      snprintf(text, sizeof text, "%s", input_error_text(error, SETTINGS_FILE_CAP));
      text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
      return text;
    default:
      return strerror(error);
  }
}
