// Edits allegro.cfg byte for byte, finding lines the way the library's settings reader does.
#include "settings/settings_edit.h"

#include <allegro.h>

#include <vector>

#include "settings_text.h"

namespace {

// One line as the reader sees it: content [start, end), then its line break up to next.
struct line_view {
  size_t start, end, next;
  size_t token_start, token_end;  // bytes of the first word, after leading white space
  int kind;                       // LINE_*
};

enum { LINE_BLANK, LINE_COMMENT, LINE_SECTION, LINE_KEY };

const unsigned char *bytes_of(const std::string &text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

// The first word of a line ends at white space, '=', a '#' after its first character or the
// text's end; the reader's text of a line ends at a character decoded as zero.
void parse_line(const std::string &text, line_view *line) {
  const unsigned char *bytes = bytes_of(text);
  size_t at = line->start;
  settings_char c{0, 0};
  while (at < line->end) {
    c = read_settings_char(bytes, text.size(), at);
    if (c.code == 0 || !uisspace(static_cast<int>(c.code))) break;
    at += c.width;
  }
  line->token_start = line->token_end = at;
  line->kind = LINE_BLANK;
  if (at >= line->end || c.code == 0) return;
  const unsigned first = c.code;
  unsigned last = 0;
  while (at < line->end) {
    c = read_settings_char(bytes, text.size(), at);
    if (c.code == 0 || c.code == '=' || uisspace(static_cast<int>(c.code))) break;
    if (c.code == '#' && at > line->token_start) break;
    last = c.code;
    at += c.width;
  }
  line->token_end = at < line->end ? at : line->end;
  // An empty name, as in "= 5", makes a key line too.
  const bool named = line->token_end > line->token_start;
  if (named && first == '#')
    line->kind = LINE_COMMENT;
  else if (named && first == '[' && last == ']')
    line->kind = LINE_SECTION;
  else
    line->kind = LINE_KEY;
}

// The lines of the text: a line ends at a character that the reader decodes to a line feed or
// carriage return, which may take more than one byte (an overlong c0 8a); "\r\n" is kept
// together, so that nothing is put between them.
std::vector<line_view> split_lines(const std::string &text) {
  std::vector<line_view> lines;
  const unsigned char *bytes = bytes_of(text);
  size_t start = 0, at = 0;
  while (at < text.size()) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    if (c.code == '\n' || c.code == '\r') {
      size_t next = at + c.width;
      if (bytes[at] == '\r' && next < text.size() && bytes[next] == '\n') ++next;
      lines.push_back({start, at, next, 0, 0, 0});
      start = at = next;
    } else {
      at += c.width;
    }
  }
  // The last character may reach past the end: the line then ends at the end of the text.
  if (start < text.size()) lines.push_back({start, text.size(), text.size(), 0, 0, 0});
  for (line_view &line : lines) parse_line(text, &line);
  return lines;
}

// Whether the token's characters, decoded as the reader decodes them, are the ASCII name
// (between brackets for a section) without regard to ASCII case.
bool token_is(const std::string &text, const line_view &line, const char *name, bool bracketed) {
  const unsigned char *bytes = bytes_of(text);
  std::string wanted = bracketed ? std::string("[") + name + "]" : std::string(name);
  size_t at = line.token_start, i = 0;
  while (at < line.token_end) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    if (i >= wanted.size()) return false;
    unsigned code = c.code;
    unsigned want = static_cast<unsigned char>(wanted[i]);
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (want >= 'A' && want <= 'Z') want += 'a' - 'A';
    if (code != want) return false;
    at += c.width;
    ++i;
  }
  return i == wanted.size();
}

// Whether any byte the character takes is a line break or a zero byte: the reader would read
// the character over the end of its line.
bool swallows_line_end(const unsigned char *bytes, size_t at, size_t width) {
  for (size_t k = 0; k < width; ++k)
    if (bytes[at + k] == '\n' || bytes[at + k] == '\r' || bytes[at + k] == 0) return true;
  return false;
}

// Whether the reader, starting at from, meets characters of their own that end exactly at to,
// none of which it loops on or decodes to a negative code.
bool reads_cleanly(const std::string &text, size_t from, size_t to) {
  const unsigned char *bytes = bytes_of(text);
  while (from < to) {
    const settings_char c = read_settings_char(bytes, text.size(), from);
    if (settings_char_hangs(c) || c.code >= 0x80000000u) return false;
    from += c.width;
  }
  return from == to;
}

}  // namespace

std::string written_value(const std::string &value) {
  const unsigned char *bytes = bytes_of(value);
  size_t at = 0;
  while (at < value.size()) {
    const settings_char c = read_settings_char(bytes, value.size(), at);
    // A lone continuation byte (0x8a) or an overlong form (c0 8a) decodes to a line break: the
    // reader would start a new line there, and the rest of the value would become a key or a
    // header of its own.
    if (at + c.width > value.size() || c.code == 0 || c.code == '\n' || c.code == '\r' ||
        swallows_line_end(bytes, at, c.width) || settings_char_hangs(c) || c.code >= 0x80000000u)
      break;
    at += c.width;
  }
  return value.substr(0, at);
}

namespace {

std::string line_break_of(const std::string &text) {
  const size_t lf = text.find('\n');
  return lf != std::string::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// One pass of the edit; without add_missing, only the lines the reader finds are changed.
std::string edit_once(const std::string &old_text, const owned_setting *settings, int count,
                      bool add_missing) {
  const std::vector<line_view> lines = split_lines(old_text);
  const std::string eol = line_break_of(old_text);
  const size_t none = lines.size();
  std::vector<size_t> changed(static_cast<size_t>(count), none);      // line read for each key
  std::vector<size_t> section_end(static_cast<size_t>(count), none);  // append after this line

  for (int s = 0; s < count; ++s) {
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const line_view &line = lines[i];
      if (line.kind == LINE_SECTION) {
        inside = token_is(old_text, line, settings[s].section, true);
        if (inside) section_end[s] = i;
      } else if (inside) {
        if (line.kind != LINE_BLANK) section_end[s] = i;
        if (line.kind == LINE_KEY && changed[s] == none &&
            token_is(old_text, line, settings[s].key, false))
          changed[s] = i;
      }
    }
  }

  // Text to put in place of a line's content, and text to add after a line, by line index.
  std::vector<std::string> replace(lines.size()), after(lines.size());
  std::vector<bool> replaced(lines.size(), false);
  std::string new_sections;
  std::vector<std::string> new_section_names;
  std::vector<std::string> new_section_text;
  for (int s = 0; s < count; ++s) {
    const std::string entry =
        std::string(settings[s].key) + " = " + written_value(settings[s].value);
    if (changed[s] != none) {
      const line_view &line = lines[changed[s]];
      replaced[changed[s]] = true;
      replace[changed[s]] = old_text.substr(line.start, line.token_end - line.start) + " = " +
                            written_value(settings[s].value);
    } else if (!add_missing) {
      continue;
    } else if (section_end[s] != none) {
      after[section_end[s]] += entry + eol;
    } else {
      size_t k = 0;
      while (k < new_section_names.size() && new_section_names[k] != settings[s].section) ++k;
      if (k == new_section_names.size()) {
        new_section_names.push_back(settings[s].section);
        new_section_text.push_back("[" + std::string(settings[s].section) + "]" + eol);
      }
      new_section_text[k] += entry + eol;
    }
  }
  for (const std::string &section : new_section_text) new_sections += section;

  // The reader's walk over the new text, kept up as the text grows: a last character that
  // reaches past the end would swallow what follows, so it first gets the bytes it takes, as line
  // feeds, and a last line without a line break gets one, before anything is added after them.
  std::string result;
  result.reserve(old_text.size() + 1024);
  size_t walked = 0;
  auto end_last_line = [&]() {
    const unsigned char *bytes = bytes_of(result);
    while (walked < result.size()) walked += read_settings_char(bytes, result.size(), walked).width;
    result.append(walked - result.size(), '\n');
    walked = result.size();
    result += eol;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const line_view &line = lines[i];
    if (replaced[i]) {
      // The line as the reader saw it may run on over line breaks hidden in a wide character;
      // from the first of them its bytes stay, so that what they hid (a section header, say)
      // stays in the file. Read afresh from that line break, those bytes may hold a character
      // the reader loops on or misreads, or one that reaches over the line's end and swallows
      // the next line (a header the reader saw): the old line then stays whole, hiding what it
      // hid, and the new line goes before it, where the reader finds it first.
      size_t hidden = line.token_end;
      while (hidden < line.end && old_text[hidden] != '\n' && old_text[hidden] != '\r') ++hidden;
      result += replace[i];
      if (reads_cleanly(old_text, hidden, line.end)) {
        result.append(old_text, hidden, line.end - hidden);
      } else {
        result += eol;
        result.append(old_text, line.start, line.end - line.start);
      }
    } else {
      result.append(old_text, line.start, line.end - line.start);
    }
    result.append(old_text, line.end, line.next - line.end);
    if (!after[i].empty()) {
      if (line.next == line.end) end_last_line();
      result += after[i];
    }
  }
  if (!new_sections.empty()) {
    if (!lines.empty() && lines.back().next == lines.back().end && after.back().empty())
      end_last_line();
    result += new_sections;
  }
  return result;
}

}  // namespace

std::string edit_settings(const std::string &old_text, const owned_setting *settings, int count) {
  // Header lines that a changed line hid come back to the reader's sight, and with them keys it
  // did not see before: lines are changed until nothing more comes to light (each pass removes a
  // hidden line break), and only then are the missing keys and sections added.
  std::string text = old_text;
  for (int pass = 0; pass < 16; ++pass) {
    std::string again = edit_once(text, settings, count, false);
    if (again == text) break;
    text.swap(again);
  }
  return edit_once(text, settings, count, true);
}
