// Hands the library the files it would open by name (its settings, texts and patch set) as copies
// of the bytes checked here, so that no file swapped in meanwhile can make it wait for ever.
#include "library_files.h"

#include <allegro.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datafile_check.h"
#include "input_file.h"
#include "message_text.h"
#include "settings_check.h"

namespace {

// Above the library's own places, so that the copies are found first.
constexpr int COPIES_PRIORITY = 99;
// The patch set's names, in the order the library tries them in each folder.
const char *const PATCH_NAMES[] = {"patches.dat", "default.cfg", "midi/default.cfg"};
const char HANG_TEXT[] =
    "not a regular file; the Allegro library would wait for ever reading it; remove or rename it.";

int settings_fd = -1;       // the memory file the library reads its settings from
std::string copies_folder;  // the private folder of copies, empty until one is made

void report(const char *program, const std::string &path, const std::string &problem) {
  std::fprintf(stderr, "%s: %s: %s\n", program, escaped_name(path).c_str(), problem.c_str());
}

// The executable's folder, as the library takes it: /proc/self/exe with links resolved.
std::string executable_folder(void) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = 0;
  char *slash = strrchr(exe, '/');
  if (!slash) return "";
  *slash = 0;
  return exe;
}

// The folders the library searches for its resources, in its order, each once.
std::vector<std::string> resource_folders(void) {
  std::vector<std::string> folders;
  std::set<std::string> seen;
  auto add = [&](const std::string &folder) {
    char real[PATH_MAX];
    if (!folder.empty() && realpath(folder.c_str(), real) && seen.insert(real).second)
      folders.push_back(folder);
  };
  add(executable_folder());
  for (const char *variable : {"ALLEGRO", "HOME"})
    if (const char *folder = getenv(variable)) add(folder);
  for (const char *folder : {"/etc", "/usr/share/allegro", "/usr/local/share/allegro"}) add(folder);
  return folders;
}

bool is_folder(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether a file that could not be opened as a regular file is one the library would wait on for
// ever: a FIFO, device or socket. A folder it reads as nothing.
bool would_hang(const std::string &path, int error) {
  return error == INPUT_NOT_REGULAR && !is_folder(path);
}

// Empties and removes a folder of copies: its files and links, and those of its subfolder "midi".
void remove_folder_of_copies(const std::string &folder) {
  for (const std::string &level : {folder + "/midi", folder}) {
    if (DIR *dir = opendir(level.c_str())) {
      // By full path, so that a trace of the run names the folder of every file removed.
      while (const struct dirent *entry = readdir(dir)) {
        const std::string path = level + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(path.c_str());
      }
      closedir(dir);
    }
    rmdir(level.c_str());
  }
}

void remove_copies(void) {
  if (!copies_folder.empty()) remove_folder_of_copies(copies_folder);
}

// Folders of copies ("vell-library.PID.XXXXXX") that runs killed before their exit left behind:
// the user's own, of a process that is gone.
void remove_stale_copies(const std::string &base) {
  DIR *dir = opendir(base.c_str());
  if (!dir) return;
  while (const struct dirent *entry = readdir(dir)) {
    long pid = 0;
    char random[8];
    if (std::sscanf(entry->d_name, "vell-library.%ld.%6s", &pid, random) != 2 || pid <= 0) continue;
    const std::string folder = base + "/" + entry->d_name;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
      continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    remove_folder_of_copies(folder);
  }
  closedir(dir);
}

// The private folder of copies, made on first use and searched by the library before its own.
bool make_copies_folder(void) {
  if (!copies_folder.empty()) return true;
  const char *runtime = getenv("XDG_RUNTIME_DIR");
  const std::string base = (runtime && runtime[0] == '/' && is_folder(runtime)) ? runtime : "/tmp";
  remove_stale_copies(base);
  std::string pattern = base + "/vell-library." + std::to_string(getpid()) + ".XXXXXX";
  if (!mkdtemp(&pattern[0])) return false;
  copies_folder = pattern;
  atexit(remove_copies);
  show_library_copies(true);
  return true;
}

bool write_copy(const std::string &name, const std::string &bytes) {
  if (!make_copies_folder()) return false;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = name.substr(0, slash);
    mkdir((copies_folder + "/" + folder).c_str(), 0700);
  }
  const std::string path = copies_folder + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = true;
  for (size_t at = 0; written && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<size_t>(n);
  }
  return close(fd) == 0 && written;
}

// Reads path, one of the places the library looks, without waiting: 0 with its bytes, else the
// error; a FIFO, device or socket there is reported and sets *bad (a folder is passed over, as
// the library passes it).
int read_where_library_looks(const char *program, const std::string &path, std::string *bytes,
                             int *bad) {
  const int error = read_input_file(path.c_str(), DATAFILE_SIZE_CAP, 0, bytes);
  if (would_hang(path, error)) {
    report(program, path, HANG_TEXT);
    *bad = 1;
  }
  return error;
}

int patch_links = 0;  // links to checked patches made so far, each named for its number

// A patch map (lines "NUMBER NAME options") with every patch it names opened here and checked, and
// named instead by a link in the copies folder to the very file open ("/proc/self/fd/N"): the
// library opens the patches by name only when music first needs them, and then reads what was
// checked. A name is taken as the library takes it: relative to the map's folder, with ".pat"
// added when it has no extension. A patch that is missing or a folder is left out, as the library
// leaves it out; one on which the library would wait for ever fails the map (false, its path in
// *failed and the error in *error). The patches stay open in *fds for the run.
bool checked_patch_map(const std::string &folder, std::string *text, std::vector<int> *fds,
                       std::string *failed, int *error) {
  if (!make_copies_folder()) return true;  // the library then reads the map as it always did
  std::map<std::string, std::string> links;
  std::string map;
  for (size_t at = 0; at < text->size();) {
    size_t end = text->find('\n', at);
    end = end == std::string::npos ? text->size() : end + 1;
    std::string line = text->substr(at, end - at);
    at = end;
    const size_t number = line.find_first_not_of(" \t");
    const size_t gap = number == std::string::npos ? number : line.find_first_of(" \t", number);
    const size_t name = gap == std::string::npos ? gap : line.find_first_not_of(" \t\r\n", gap);
    if (name == std::string::npos || line[number] < '0' || line[number] > '9') {
      map += line;
      continue;
    }
    const size_t name_end = std::min(line.find_first_of(" \t\r\n", name), line.size());
    std::string path = line.substr(name, name_end - name);
    if (path[0] != '/') path = folder + "/" + path;
    if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".pat";
    auto known = links.find(path);
    if (known == links.end()) {
      const int fd = open_input_file(path.c_str(), DATAFILE_SIZE_CAP, 0);
      if (fd < 0 && would_hang(path, -fd)) {
        *failed = path;
        *error = -fd;
        return false;
      }
      std::string link;
      if (fd >= 0) {
        link = copies_folder + "/patch-" + std::to_string(patch_links++) + ".pat";
        if (symlink(name_of_descriptor(fd).text, link.c_str()) == 0) {
          fds->push_back(fd);
        } else {
          close(fd);
          link.clear();
        }
      }
      known = links.emplace(path, link).first;
    }
    if (!known->second.empty()) map += line.substr(0, name) + known->second + line.substr(name_end);
  }
  *text = map;
  return true;
}

std::vector<int> found_patch_fds;  // the patches of the maps the library's search finds

// Looks at name in every folder the library searches: the first regular file is copied, a FIFO,
// device or socket anywhere is reported (1), folders and missing names are passed over as the
// library passes them.
int copy_first(const char *program, const std::vector<std::string> &folders,
               const std::string &name) {
  int bad = 0;
  bool copied = false;
  for (const std::string &folder : folders) {
    const std::string path = folder + "/" + name;
    std::string bytes;
    if (read_where_library_looks(program, path, &bytes, &bad) == 0 && !copied) {
      const size_t slash = path.rfind('/');
      std::string failed;
      int error = 0;
      if (name.compare(name.size() - 4, 4, ".cfg") == 0 &&
          !checked_patch_map(path.substr(0, slash), &bytes, &found_patch_fds, &failed, &error)) {
        report(program, failed, HANG_TEXT);
        bad = 1;
        continue;
      }
      copied = write_copy(name, bytes);
    }
  }
  return bad;
}

// The value of [system] language in a settings text, as far as a language code goes: letters,
// digits, '_' and '-'; empty when there is none.
std::string settings_language(const std::string &text) {
  bool in_system = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (line[0] == '#') continue;
    if (line[0] == '[') {
      in_system = strcasecmp(line.c_str(), "[system]") == 0;
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_system || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (strcasecmp(key.c_str(), "language") != 0) continue;
    const size_t value = line.find_first_not_of(" \t", equals + 1);
    std::string code = value == std::string::npos ? "" : line.substr(value);
    for (const char c : code)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-'))
        return "";
    return code;
  }
  return "";
}

// The settings file the library would read: the first of its places that is not a folder.
std::string settings_path(void) {
  std::vector<std::string> places;
  const std::string exe = executable_folder();
  if (!exe.empty()) places.push_back(exe + "/allegro.cfg");
  if (const char *folder = getenv("ALLEGRO"))
    places.push_back(std::string(folder) + "/allegro.cfg");
  if (const char *home = getenv("HOME")) {
    places.push_back(std::string(home) + "/allegro.cfg");
    places.push_back(std::string(home) + "/.allegrorc");
  }
  places.push_back("/etc/allegro.cfg");
  places.push_back("/etc/allegrorc");
  for (const std::string &place : places) {
    struct stat info;
    if (stat(place.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return place;
  }
  return "";
}

// Reads the settings file once, checks it and gives the library a memory file of the same bytes.
// 1 after a report when the file would make the library wait or hang.
int hand_over_settings(const char *program, std::string *text) {
  const std::string path = settings_path();
  int problem = SETTINGS_FILE_GOOD, line = 0;
  if (!path.empty()) {
    const int error = read_input_file(path.c_str(), SETTINGS_FILE_CAP, INPUT_EMPTY_NULL, text);
    if (error == INPUT_TOO_LARGE) problem = SETTINGS_FILE_TOO_LARGE;
    // A folder there now was something else when looked for: the library would not pass it.
    if (error == INPUT_NOT_REGULAR) problem = SETTINGS_FILE_NOT_REGULAR;
    if (!error && (line = settings_hang_line(*text)) != 0) problem = SETTINGS_FILE_HANGS;
    if (error) text->clear();  // what cannot be read, the library could not read either
  }
  if (problem != SETTINGS_FILE_GOOD) {
    report(program, path, settings_problem_text(problem, line));
    return 1;
  }
  settings_fd = memfd_create("allegro.cfg", MFD_CLOEXEC);
  if (settings_fd < 0) return 0;  // the library then reads the file itself, as it always did
  for (size_t at = 0; at < text->size();) {
    const ssize_t n = write(settings_fd, text->data() + at, text->size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(settings_fd);
      settings_fd = -1;
      return 0;
    }
    at += static_cast<size_t>(n);
  }
  set_config_file(name_of_descriptor(settings_fd).text);
  return 0;
}

// The file name of a language's texts, "LANGtext.cfg".
std::string text_file_name(const char *language) {
  return std::string(language) + "text.cfg";
}

// Where a language's texts come from: the first of LANGtext.cfg and language.dat, in that order in
// each folder the library searches, that is a regular file.
struct text_source {
  bool found = false;
  bool from_datafile = false;  // the object LANGTEXT_CFG of language.dat
  std::string bytes;
};

// Finds the source; a FIFO, device or socket at either name anywhere is reported (1). language.dat
// is looked at even without a language: the setup reads it for its list of languages.
int find_text_source(const char *program, const std::vector<std::string> &folders,
                     const char *language, text_source *source) {
  int bad = 0;
  for (const std::string &folder : folders) {
    for (const bool datafile : {false, true}) {
      if (!datafile && (!language || !language[0])) continue;
      const std::string path =
          folder + "/" + (datafile ? "language.dat" : text_file_name(language));
      std::string bytes;
      if (read_where_library_looks(program, path, &bytes, &bad) == 0 && !source->found) {
        source->found = true;
        source->from_datafile = datafile;
        source->bytes = bytes;
      }
    }
  }
  return bad;
}

// The texts of language in the copy of language.dat, checked and loaded through the library: the
// bytes of its object LANGTEXT_CFG, empty when there is none.
std::string datafile_texts(const char *language) {
  const datafile_rules rules = {nullptr, 0, 0, 0, false, DATAFILE_SIZE_CAP};
  char problem[128];
  DATAFILE *data = load_checked_datafile((copies_folder + "/language.dat").c_str(), rules, problem,
                                         sizeof problem);
  if (!data) return "";
  std::string object = std::string(language) + "TEXT_CFG";
  for (char &c : object) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const DATAFILE *texts = find_datafile_object(data, object.c_str());
  std::string bytes;
  if (texts && texts->type == DAT_DATA)
    bytes.assign(static_cast<const char *>(texts->dat), static_cast<size_t>(texts->size));
  unload_datafile(data);
  return bytes;
}

std::string pending_language;  // texts to load once the library runs

// Writes the copy LANGtext.cfg, which the library finds before any other text file: the source's
// bytes, the object of its copy of language.dat when running is true, else empty (no texts found,
// or their datafile not yet readable). True when the texts still wait for the library.
bool give_texts(const char *language, const text_source &source, bool running) {
  const std::string texts = text_file_name(language);
  if (!source.found || !source.from_datafile) {
    write_copy(texts, source.bytes);
    return false;
  }
  if (!write_copy("language.dat", source.bytes)) return false;
  write_copy(texts, running ? datafile_texts(language) : "");
  return !running;
}

}  // namespace

void show_library_copies(bool shown) {
  if (copies_folder.empty()) return;
  set_allegro_resource_path(COPIES_PRIORITY, shown ? (copies_folder + "/").c_str() : nullptr);
}

int hand_over_language_files(const char *program, const char *language) {
  const std::vector<std::string> folders = resource_folders();
  text_source source;
  const int bad = find_text_source(program, folders, language, &source);
  if (!bad && language && language[0]) give_texts(language, source, true);
  return bad;
}

int hand_over_library_files(const char *program) {
  std::string text;
  if (hand_over_settings(program, &text) != 0) return 1;
  const std::vector<std::string> folders = resource_folders();
  const std::string language = settings_language(text);
  text_source source;
  int bad = find_text_source(program, folders, language.c_str(), &source);
  // The library looks for the texts as it starts, before a datafile can be read through it.
  if (!bad && !language.empty() && give_texts(language.c_str(), source, false))
    pending_language = language;
  for (const char *name : PATCH_NAMES) bad |= copy_first(program, folders, name);
  return bad;
}

void load_library_texts(void) {
  if (pending_language.empty()) return;
  write_copy(text_file_name(pending_language.c_str()), datafile_texts(pending_language.c_str()));
  pending_language.clear();
  reload_config_texts(nullptr);
}

namespace {

std::string named_patches;   // [sound] patches as the settings give it
std::string handed_patches;  // what the working configuration names instead while handed over
std::vector<int> named_patch_fds;

// Where the settings' patch set is said to be when it fails its check: a name that can never
// exist (no folder lies below a device), so that the library finds no patch set.
const char NO_PATCH_SET[] = "/dev/null/no-patch-set";

}  // namespace

void hand_over_named_patches(const char *program) {
  const std::string value = get_config_string("sound", "patches", "");
  if (value.find_first_not_of(" \t") == std::string::npos || value == handed_patches) return;
  for (const int fd : named_patch_fds) close(fd);
  named_patch_fds.clear();
  std::string bytes, failed = value;
  int error = read_input_file(value.c_str(), DATAFILE_SIZE_CAP, 0, &bytes);
  // The library tells a datafile from a patch map by its extension; the copy keeps it.
  const size_t slash = value.rfind('/');
  const size_t dot = value.rfind('.');
  const std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? ""
                                                                              : value.substr(dot);
  const std::string folder = slash == std::string::npos ? "." : value.substr(0, slash);
  if (!error && strcasecmp(extension.c_str(), ".dat") != 0)
    checked_patch_map(folder, &bytes, &named_patch_fds, &failed, &error);
  const std::string copy = "named-patches" + extension;
  if (!error && !write_copy(copy, bytes)) error = EIO;
  // Told once for the run: the setup checks the value again at each test of sound.
  static std::string told;
  const std::string problem = std::string(input_error_text(error, DATAFILE_SIZE_CAP)) +
                              "; the MIDI patch set named in allegro.cfg is not used.";
  if (error && told != failed + problem) report(program, failed, problem);
  told = error ? failed + problem : "";
  named_patches = value;
  handed_patches = error ? NO_PATCH_SET : copies_folder + "/" + copy;
  set_config_string("sound", "patches", handed_patches.c_str());
}

void restore_named_patches(void) {
  if (handed_patches.empty()) return;
  if (handed_patches == get_config_string("sound", "patches", ""))
    set_config_string("sound", "patches", named_patches.c_str());
  handed_patches.clear();
}
