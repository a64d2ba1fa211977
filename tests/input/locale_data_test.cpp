// The project's keyboard.dat and language.dat as the build packs them: the layouts and languages
// offered, and translations that the library can use safely (the same printf conversions as the
// text they translate, the same texts translated in every language).
#include <allegro.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/headless_library.h"

namespace {

struct datafile_object {
  std::string name;
  std::string config_path;  // "file.dat#NAME", readable with set_config_file
};

std::vector<datafile_object> objects_of(const std::string &datafile) {
  std::vector<datafile_object> objects;
  DATAFILE *data = load_datafile(datafile.c_str());
  if (!data) return objects;
  for (DATAFILE *object = data; object->type != DAT_END; object++) {
    std::string name = get_datafile_property(object, DAT_NAME);
    objects.push_back({name, datafile + "#" + name});
  }
  unload_datafile(data);
  return objects;
}

// The printf conversions of a text, in order ("%s", "%d", ...).
std::vector<std::string> conversions(const std::string &text) {
  std::vector<std::string> found;
  for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 2))
    found.push_back(text.substr(i, 2));
  return found;
}

// Every key of a section of a configuration object, with its value.
std::map<std::string, std::string> entries_of(const std::string &config_path, const char *section) {
  std::map<std::string, std::string> entries;
  push_config_state();
  set_config_file(config_path.c_str());
  const char **names = nullptr;
  int count = list_config_entries(section, &names);
  for (int i = 0; i < count; i++) entries[names[i]] = get_config_string(section, names[i], "");
  free_config_entries(&names);
  pop_config_state();
  return entries;
}

class LocaleData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(start_library_without_display(8), 0); }
};

TEST_F(LocaleData, KeyboardLayoutsAreNamed) {
  std::vector<datafile_object> layouts = objects_of(DIST_DIR "/keyboard.dat");
  ASSERT_GE(layouts.size(), 8u);
  std::set<std::string> names;
  for (const datafile_object &layout : layouts) {
    SCOPED_TRACE(layout.name);
    EXPECT_EQ(layout.name.substr(layout.name.size() - 4), "_CFG");
    std::string name = entries_of(layout.config_path, nullptr)["keyboard_name"];
    EXPECT_FALSE(name.empty());
    names.insert(layout.name);
  }
  for (const char *wanted : {"US_CFG", "UK_CFG", "DE_CFG", "FR_CFG", "ES_CFG", "IT_CFG"})
    EXPECT_EQ(names.count(wanted), 1u) << wanted;
}

TEST_F(LocaleData, LanguagesTranslateTheSameTextsWithTheirConversions) {
  std::vector<datafile_object> languages = objects_of(DIST_DIR "/language.dat");
  ASSERT_GE(languages.size(), 5u);
  std::set<std::string> names;
  std::set<std::string> translated_by_first;
  for (const datafile_object &language : languages) {
    SCOPED_TRACE(language.name);
    names.insert(language.name);
    EXPECT_FALSE(entries_of(language.config_path, nullptr)["language_name"].empty());
    std::map<std::string, std::string> texts = entries_of(language.config_path, "language");
    if (language.name == "ENTEXT_CFG") {
      EXPECT_TRUE(texts.empty());  // the library's own texts are English
      continue;
    }
    std::set<std::string> keys;
    for (const auto &[key, translation] : texts) {
      keys.insert(key);
      // The library looks a text up with its blanks as underscores.
      std::string text = key;
      for (char &c : text)
        if (c == '_') c = ' ';
      EXPECT_EQ(conversions(translation), conversions(text)) << key;
      EXPECT_FALSE(translation.empty()) << key;
    }
    if (translated_by_first.empty()) translated_by_first = keys;
    EXPECT_EQ(keys, translated_by_first);
  }
  for (const char *wanted : {"ENTEXT_CFG", "DETEXT_CFG", "FRTEXT_CFG", "ESTEXT_CFG", "ITTEXT_CFG"})
    EXPECT_EQ(names.count(wanted), 1u) << wanted;
  // The platform's drivers and the errors that the sound and joystick pages show.
  for (const char *text : {"No_joystick", "Linux_analogue_joystick(s)", "Unable_to_open_%s:_%s",
                           "Can_not_open_card/pcm_device", "DIGMID_patch_set_not_found",
                           "Software_wavetable_synth", "Insufficient_%s_voices_available"})
    EXPECT_EQ(translated_by_first.count(text), 1u) << text;
}

}  // namespace
