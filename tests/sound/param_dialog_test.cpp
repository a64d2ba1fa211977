// The parameter dialog: storing by kind on OK, discarding on Cancel and Esc, the file box and the
// frequency list.
#include "sound/param_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/dialog_stack.h"
#include "sound/driver_dialog.h"
#include "sound/sound_params.h"
#include "sound_fixture.h"

// Opens the parameter dialog of the digital (midi 0) or MIDI list's entry, through the driver
// dialog.
static void open_params_of(int midi, int selection) {
  open_driver_page(midi);
  ASSERT_TRUE(wait_running(driver_dialog));
  driver_dialog[2].d1 = selection;
  press_on(0);
  ASSERT_TRUE(wait_running(param_dialog));
}

// A driver of each of the three layouts of the parameter dialog.
const struct {
  int midi, id;
} LAYOUT_DRIVERS[] = {
    {0, DIGI_AUTODETECT},
    {1, MIDI_AUTODETECT},
    {1, MIDI_DIGMID    },
};

// Opens the parameter dialog of the driver with that id, over settings whose patch set names a
// file.
static void open_layout_of(int midi, int id) {
  start_sound_config("[sound]\npatches = /somewhere/set.cfg\n");
  const driver_entry *choices = midi ? midi_choices : digital_choices;
  int selection = 0;
  while (choices[selection].id != id && choices[selection].id != 0) selection++;
  ASSERT_EQ(choices[selection].id, id);
  open_params_of(midi, selection);
}

static DIALOG *editor_of(const char *name) {
  for (DIALOG *d = param_dialog; d->proc; d++)
    if (d->dp2 && d->dp2 == find_param(name)) return d;
  return nullptr;
}

static void leave_params(int object_index, int scancode = KEY_SPACE, int ascii = ' ') {
  if (object_index < 0)
    press_key(KEY_ESC, 27);
  else
    press_on(object_index, scancode, ascii);
  ASSERT_TRUE(wait_running(main_dialog));
}

TEST(ParamDialog, OkStoresTheTypedNumber) {
  struct {
    const char *typed, *stored;
  } cases[] = {
      {"128",  "128"},
      {"010",  "8"  },
      {"abc",  "0"  },
      {"",     "-1" },
      {"0x1f", "31" }
  };
  for (auto &c : cases) {
    start_sound_config("[sound]\ndigi_volume = 90\n");
    open_params_of(0, 0);
    DIALOG *edit = editor_of("digi_volume");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->d1, 3);
    EXPECT_STREQ(static_cast<char *>(edit->dp), "90");
    ustrzcpy(static_cast<char *>(edit->dp), 512, c.typed);
    // Enter is the OK button's shortcut.
    press_key(KEY_ENTER, 13);
    ASSERT_TRUE(wait_running(main_dialog));
    EXPECT_EQ(row_value("digi_volume"), c.stored) << c.typed;
    EXPECT_EQ(working_value("digi_volume"), c.stored) << c.typed;
  }
}

// Enter and Space press the button that has the focus; with the focus on an editor, or on
// nothing, Enter is OK's.
TEST(ParamDialog, EnterAndSpaceActOnTheFocusedButton) {
  enum { EDITOR = -2, NOTHING = -3 };
  const struct {
    int focus;  // OK, Cancel (param_ok_index + 0 or 1), EDITOR or NOTHING
    int scancode, ascii;
    const char *stored;
  } cases[] = {
      {0,       KEY_ENTER, '\r', "200"},
      {0,       KEY_SPACE, ' ',  "200"},
      {1,       KEY_ENTER, '\r', "90" },
      {1,       KEY_SPACE, ' ',  "90" },
      {EDITOR,  KEY_ENTER, '\r', "200"},
      {NOTHING, KEY_ENTER, '\r', "200"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "focus " << c.focus << ", key " << c.ascii);
    start_sound_config("[sound]\ndigi_volume = 90\n");
    open_params_of(0, 0);
    DIALOG *edit = editor_of("digi_volume");
    ASSERT_NE(edit, nullptr);
    ustrzcpy(static_cast<char *>(edit->dp), 512, "200");
    if (c.focus == NOTHING)
      press_key(c.scancode, c.ascii);
    else
      press_on(c.focus == EDITOR ? static_cast<int>(edit - param_dialog) : param_ok_index + c.focus,
               c.scancode, c.ascii);
    ASSERT_TRUE(wait_running(main_dialog));
    EXPECT_EQ(working_value("digi_volume"), c.stored);
  }
}

// Every caption of the three layouts can be read whole: no editor drawn after it covers any of
// its pixels ("Patches:" ends right before its file box).
TEST(ParamDialog, EditorsLeaveTheirCaptionsWhole) {
  for (const auto &driver : LAYOUT_DRIVERS) {
    ASSERT_NO_FATAL_FAILURE(open_layout_of(driver.midi, driver.id));
    BITMAP *dialog = create_bitmap(SCREEN_W, SCREEN_H);
    BITMAP *caption = create_bitmap(SCREEN_W, SCREEN_H);
    clear_bitmap(dialog);
    BITMAP *real_screen = screen;
    screen = dialog;
    dialog_message(param_dialog, MSG_DRAW, 0, nullptr);
    screen = real_screen;
    int captions = 0;
    for (DIALOG *d = param_dialog; d->proc; d++) {
      if (d->proc != d_text_proc) continue;
      captions++;
      clear_bitmap(caption);
      screen = caption;
      object_message(d, MSG_DRAW, 0);
      screen = real_screen;
      int ink = 0, covered = 0;
      for (int y = d->y; y < d->y + text_height(font); y++)
        for (int x = d->x; x < d->x + text_length(font, static_cast<char *>(d->dp)); x++) {
          if (getpixel(caption, x, y) == 0) continue;
          ink++;
          covered += getpixel(dialog, x, y) != getpixel(caption, x, y);
        }
      EXPECT_GT(ink, 0) << static_cast<char *>(d->dp);
      EXPECT_EQ(covered, 0) << static_cast<char *>(d->dp) << " is partly covered";
    }
    EXPECT_GT(captions, 0);
    destroy_bitmap(dialog);
    destroy_bitmap(caption);
    leave_params(-1);
  }
}

// Every editor of the three layouts draws inside the frame of its cell, with the focus and
// without, checked and not: nothing of it (its black ground included) reaches the frame's border.
TEST(ParamDialog, EditorsStayInsideTheirFrames) {
  const int unused = 7;  // a colour no editor draws with
  for (const auto &driver : LAYOUT_DRIVERS) {
    ASSERT_NO_FATAL_FAILURE(open_layout_of(driver.midi, driver.id));
    BITMAP *drawn = create_bitmap(SCREEN_W, SCREEN_H);
    BITMAP *real_screen = screen;
    int editors = 0;
    for (DIALOG *frame = param_dialog; frame->proc; frame++) {
      if (frame->proc != d_box_proc) continue;
      DIALOG *editor = frame + 2;  // frame, caption, editor
      ASSERT_NE(editor->dp2, nullptr);
      editors++;
      const int saved_flags = editor->flags;
      for (int flags : {0, D_GOTFOCUS, D_SELECTED, D_GOTFOCUS | D_SELECTED}) {
        SCOPED_TRACE(std::string(static_cast<char *>(frame[1].dp)) + " flags " +
                     std::to_string(flags));
        editor->flags = (saved_flags & ~(D_GOTFOCUS | D_SELECTED)) | flags;
        clear_to_color(drawn, unused);
        screen = drawn;
        object_message(editor, MSG_DRAW, 0);
        screen = real_screen;
        int inside = 0, outside = 0;
        for (int y = 0; y < SCREEN_H; y++)
          for (int x = 0; x < SCREEN_W; x++) {
            if (getpixel(drawn, x, y) == unused) continue;
            const bool in_frame = x > frame->x && x < frame->x + frame->w - 1 && y > frame->y &&
                                  y < frame->y + frame->h - 1;
            (in_frame ? inside : outside)++;
          }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
      }
      editor->flags = saved_flags;
    }
    EXPECT_GT(editors, 0);
    destroy_bitmap(drawn);
    leave_params(-1);
  }
}

TEST(ParamDialog, CancelAndEscDiscardTheEdits) {
  for (bool esc : {false, true}) {
    start_sound_config("[sound]\nmidi_volume = 128\n");
    open_params_of(1, 0);
    ustrzcpy(static_cast<char *>(editor_of("midi_volume")->dp), 512, "77");
    leave_params(esc ? -1 : param_ok_index + 1);
    EXPECT_EQ(row_value("midi_volume"), "128");
    EXPECT_EQ(working_value("midi_volume"), "128");
  }
}

// Gives rows other kinds for one test, for the kinds no row of the table has.
struct kind_override {
  sound_param *row;
  int kind;
  kind_override(const char *name, int new_kind) : row(find_param(name)), kind(row->kind) {
    row->kind = new_kind;
  }
  ~kind_override() { row->kind = kind; }
};

static driver_entry custom_entry;

// Builds the dialog of a layout of its own over a running driver dialog, as accepting a driver
// does.
static void open_layout(const char *const *layout) {
  open_driver_page(0);
  ASSERT_TRUE(wait_running(driver_dialog));
  custom_entry = driver_entry{-1, "Custom", layout, "Custom", 0};
  shown_choices = &custom_entry;
  build_param_dialog(layout);
  ASSERT_TRUE(wait_running(param_dialog));
}

// A focused check box takes Enter and Space itself: the file box forgets its path and the
// switch turns over; the dialog stays, and Esc then discards both.
TEST(ParamDialog, EnterAndSpaceOnAFocusedCheckBoxDoNotCloseTheDialog) {
  static const char *const layout[] = {"00", "flip_pan", "patches", nullptr};
  for (int ascii : {'\r', ' '}) {
    const int scancode = ascii == ' ' ? KEY_SPACE : KEY_ENTER;
    start_sound_config("[sound]\nflip_pan = 0\npatches = /somewhere/set.cfg\n");
    open_layout(layout);
    DIALOG *pan = editor_of("flip_pan");
    DIALOG *box = editor_of("patches");
    ASSERT_TRUE(pan && box);
    press_on(static_cast<int>(pan - param_dialog), scancode, ascii);
    ASSERT_TRUE(pump_until([&] { return !keypressed(); }));
    EXPECT_TRUE(pan->flags & D_SELECTED) << ascii;
    press_on(static_cast<int>(box - param_dialog), scancode, ascii);
    ASSERT_TRUE(pump_until([&] { return !keypressed(); }));
    EXPECT_EQ(row_value("patches"), "") << ascii;
    EXPECT_FALSE(box->flags & D_SELECTED) << ascii;
    EXPECT_EQ(running_dialog(), param_dialog);
    leave_params(-1);
    EXPECT_EQ(working_value("flip_pan"), "0");
    EXPECT_EQ(working_value("patches"), "/somewhere/set.cfg");
  }
}

TEST(ParamDialog, EveryKindStoresWithItsWriter) {
  kind_override hex("quality", PARAM_HEX_NUMBER);
  kind_override wide("digi_voices", PARAM_WIDE_NUMBER);
  kind_override text("midi_voices", PARAM_TEXT);
  static const char *const layout[] = {"00",          "quality",  "digi_voices",
                                       "midi_voices", "flip_pan", nullptr};
  struct {
    const char *file;
    const char *shown_quality;
    const char *typed_quality, *typed_voices, *typed_text;
    int switch_on;
    const char *quality, *voices, *text, *flip_pan;
  } cases[] = {
      {"quality = FFFFFFFF\nflip_pan = 7\n", "-1", "1f", "010",    "hello", 1, "1F", "8",      "hello",
       "1"                                                                                                    },
      {"quality = ffffffff\n",               "-1", "",   "",       "",      0, "-1", "-1",     "<absent>", "0"},
      {"quality = 2\nflip_pan = 1\n",        "2",  "zz", "123456", "a b",   0, "0",  "123456", "a b",      "0"},
  };
  for (auto &c : cases) {
    start_sound_config(std::string("[sound]\n") + c.file);
    open_layout(layout);
    DIALOG *quality = editor_of("quality");
    DIALOG *voices = editor_of("digi_voices");
    DIALOG *words = editor_of("midi_voices");
    DIALOG *pan = editor_of("flip_pan");
    ASSERT_TRUE(quality && voices && words && pan);
    EXPECT_STREQ(static_cast<char *>(quality->dp), c.shown_quality);
    EXPECT_EQ(voices->d1, 6);
    EXPECT_EQ(words->d1, 20);
    EXPECT_EQ(pan->proc, param_switch_object);
    // The check box starts checked exactly when the file's value reads as non-zero.
    EXPECT_EQ((pan->flags & D_SELECTED) != 0, row_value("flip_pan") != "0") << c.file;
    ustrzcpy(static_cast<char *>(quality->dp), 512, c.typed_quality);
    ustrzcpy(static_cast<char *>(voices->dp), 512, c.typed_voices);
    ustrzcpy(static_cast<char *>(words->dp), 512, c.typed_text);
    pan->flags = c.switch_on ? pan->flags | D_SELECTED : pan->flags & ~D_SELECTED;
    leave_params(param_ok_index);
    EXPECT_EQ(working_value("quality"), c.quality) << c.file;
    EXPECT_EQ(working_value("digi_voices"), c.voices) << c.file;
    EXPECT_EQ(working_value("midi_voices"), c.text) << c.file;
    EXPECT_EQ(working_value("flip_pan"), c.flip_pan) << c.file;
    EXPECT_EQ(row_value("quality"), c.quality) << c.file;
  }
}

TEST(ParamDialog, FrequencyListStartsNearTheRate) {
  kind_override frequency("digi_voices", PARAM_FREQUENCY);
  static const char *const layout[] = {"11", "digi_voices", nullptr};
  struct {
    const char *rate;
    int selection;
    const char *stored;
  } cases[] = {
      {"0",     2, "44100"},
      {"22050", 1, "22050"},
      {"30000", 2, "44100"},
      {"50000", 3, "48000"},
      {"11025", 0, "11025"}
  };
  for (auto &c : cases) {
    start_sound_config(std::string("[sound]\ndigi_voices = ") + c.rate + "\n");
    open_layout(layout);
    DIALOG *list = editor_of("digi_voices");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->d1, c.selection) << c.rate;
    EXPECT_STREQ(frequency_text(list->d1, nullptr), (std::string(c.stored) + " hz").c_str());
    leave_params(param_ok_index);
    EXPECT_EQ(working_value("digi_voices"), c.stored) << c.rate;
  }
  int count = 0;
  EXPECT_EQ(frequency_text(-1, &count), nullptr);
  EXPECT_EQ(count, 4);
}

TEST(ParamDialog, MoreParametersThanTheBufferHoldsAreLeftOut) {
  static const char *const layout[] = {
      "33",      "quality", "digi_volume", "midi_volume", "digi_voices", "midi_voices", "flip_pan",
      "patches", "quality", "digi_volume", "midi_volume", "digi_voices", nullptr};
  start_sound_config("");
  open_layout(layout);
  EXPECT_EQ(param_ok_index, 27);
  EXPECT_EQ(param_dialog[31].proc, nullptr);
  leave_params(-1);
}

static const char FREEPATS[] = "/etc/timidity/freepats.cfg";

TEST(ParamDialog, FileBoxForgetsThenChoosesTheRememberedPath) {
  start_sound_config(std::string("[sound]\npatches = ") + FREEPATS + "\n");
  open_params_of(1, 2);
  DIALOG *box = editor_of("patches");
  ASSERT_NE(box, nullptr);
  sound_param *patches = find_param("patches");
  EXPECT_TRUE(box->flags & D_SELECTED);
  ASSERT_NE(patches->previous_file, nullptr);

  // First click: the path is emptied and remembered; no selector opens.
  press_on(box - param_dialog, KEY_SPACE, ' ');
  ASSERT_TRUE(pump_until([patches] { return !*patches->value; }));
  EXPECT_FALSE(box->flags & D_SELECTED);
  EXPECT_STREQ(patches->previous_file, FREEPATS);
  EXPECT_EQ(running_dialog(), param_dialog);

  // Second click: the selector opens at the remembered path, and Enter takes it.
  {
    dialog_answer answer("\r");
    press_on(box - param_dialog, KEY_SPACE, ' ');
    ASSERT_TRUE(pump_until([patches] { return *patches->value != 0; }));
    EXPECT_TRUE(answer.typed());
  }
  EXPECT_STREQ(patches->value, FREEPATS);
  EXPECT_TRUE(box->flags & D_SELECTED);
  EXPECT_EQ(running_dialog(), param_dialog);

  // A click to empty it again, and OK: the key goes.
  press_on(box - param_dialog, KEY_SPACE, ' ');
  ASSERT_TRUE(pump_until([patches] { return !*patches->value; }));
  leave_params(param_ok_index);
  EXPECT_EQ(working_value("patches"), "<absent>");
  EXPECT_EQ(row_value("patches"), "");
  EXPECT_EQ(patches->previous_file, nullptr);
}

TEST(ParamDialog, FileChosenInTheSelectorIsDiscardedByCancelAndKeptByOk) {
  for (bool keep : {false, true}) {
    start_sound_config("");
    open_params_of(1, 2);
    DIALOG *box = editor_of("patches");
    sound_param *patches = find_param("patches");
    EXPECT_FALSE(box->flags & D_SELECTED);
    {
      // An empty box opens the selector at once; the file is typed after the folder it shows.
      dialog_answer answer("default.cfg\r");
      press_on(box - param_dialog, KEY_SPACE, ' ');
      ASSERT_TRUE(pump_until([patches] { return *patches->value != 0; }));
    }
    std::string chosen = patches->value;
    EXPECT_NE(chosen.find("default.cfg"), std::string::npos) << chosen;
    leave_params(keep ? param_ok_index : param_ok_index + 1);
    EXPECT_EQ(working_value("patches"), keep ? chosen : "<absent>");
    EXPECT_EQ(row_value("patches"), keep ? chosen : "");
  }
}
