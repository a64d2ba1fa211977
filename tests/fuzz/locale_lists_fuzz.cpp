// Fuzzes the locale lists: a keyboard.dat or language.dat of any objects, any names and any
// embedded settings texts, read by the Locale page's list loader.
#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "input/locale_page.h"
#include "support/headless_library.h"
#include "utf8.h"

namespace {

struct object {
  std::string name;
  std::string text;
};

// The input is a sequence of fields separated by zero bytes: the first byte picks the list, then
// alternately an object's name (made well-formed) and its text, taken as it is, broken UTF-8
// included.
std::vector<object> objects_of(const uint8_t *data, size_t size) {
  std::vector<object> objects;
  std::vector<std::string> fields(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  }
  for (size_t i = 0; i + 1 < fields.size() && objects.size() < 300; i += 2)
    objects.push_back({as_utf8(fields[i]), fields[i + 1]});
  return objects;
}

// A datafile written through the library's packfile functions, in the layout load_datafile
// reads: the magic, the count, then per object its name property, its type and its data chunk.
bool write_datafile(const char *path, const std::vector<object> &objects) {
  PACKFILE *f = pack_fopen(path, F_WRITE_NOPACK);
  if (!f) return false;
  pack_mputl(DAT_MAGIC, f);
  pack_mputl(static_cast<int32_t>(objects.size()), f);
  for (const object &o : objects) {
    pack_mputl(DAT_PROPERTY, f);
    pack_mputl(DAT_NAME, f);
    pack_mputl(static_cast<int32_t>(o.name.size()), f);
    pack_fwrite(o.name.data(), static_cast<long>(o.name.size()), f);
    pack_mputl(DAT_DATA, f);
    PACKFILE *chunk = pack_fopen_chunk(f, FALSE);
    pack_fwrite(o.text.data(), static_cast<long>(o.text.size()), chunk);
    f = pack_fclose_chunk(chunk);
  }
  return pack_fclose(f) == 0;
}

struct entry {
  std::string code;
  const object *from;
};

// The entries the list must hold: objects whose name the first occurrence of the suffix ends,
// with that name cut.
std::vector<entry> expected_entries(const std::vector<object> &objects, const char *suffix) {
  std::vector<entry> entries;
  const size_t n = std::strlen(suffix);
  for (const object &o : objects) {
    const size_t at = o.name.find(suffix);
    if (at != std::string::npos && at + n == o.name.size())
      entries.push_back({o.name.substr(0, at), &o});
  }
  return entries;
}

// Whether any object of that name (case ignored, as the library may) has a well-formed text.
bool readable_text_named(const std::vector<object> &objects, const std::string &name) {
  for (const object &o : objects)
    if (ustricmp(o.name.c_str(), name.c_str()) == 0 && valid_utf8(o.text)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (start_library_in_scratch_folder("locale-fuzz", 8).empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int which = data[0] & 1 ? LANGUAGE_LIST : KEYBOARD_LIST;
  const locale_list &list = locale_lists[which];
  const std::vector<object> objects = objects_of(data, size);
  // An empty or unreadable datafile gets the page's error alert, which needs a screen.
  if (objects.empty()) return 0;
  for (const object &o : objects)
    if (o.name.empty()) return 0;
  if (!write_datafile(list.datafile, objects)) std::abort();

  load_locale_list(which);
  const std::vector<entry> entries = expected_entries(objects, list.suffix);
  const int count = *list.count;
  require(count >= 0 && count <= LOCALE_LIST_SIZE, "count out of range");
  // One place stays free for a current setting that the datafile lacks.
  require(static_cast<size_t>(count) == std::min<size_t>(entries.size(), LOCALE_LIST_SIZE - 1),
          "count is not the number of matching objects");
  for (int i = 0; i < count; ++i) {
    require(list.codes[i] && list.names[i], "an entry without code or name");
    require(entries[i].code == list.codes[i], "a code is not the object's name without the suffix");
    // A text that is no well-formed UTF-8 is not read: its object is named by its code. The
    // library reads the first object of a name, so only a name whose objects are all broken is
    // sure to give the code.
    require(readable_text_named(objects, entries[i].from->name) || entries[i].code == list.names[i],
            "a broken text was read for a name");
    require(std::strlen(list.names[i]) < 4096, "a runaway name");
  }
  const char *name =
      which == KEYBOARD_LIST ? keyboard_getter(0, nullptr) : language_getter(0, nullptr);
  require(count == 0 || name == list.names[0], "the getter does not give the stored name");
  free_locale_lists();
  require(*list.count == 0, "the lists are not empty after freeing");
  std::remove(list.datafile);
  return 0;
}
