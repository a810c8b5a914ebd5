/*
 * Parses the two data files into maps from key to lines, keeps the loaded maps as globals, and
 * runs the pop-up windows that show them. Both formats go through one parser, which builds its
 * result aside and hands it over only when the whole input is good. Everything on the bottom row
 * shares one window: prompts, messages and the hints of the pop-ups. Whoever covers a prompt
 * therefore saves its text first and draws it again afterwards. The pop-ups run their own key
 * loops and return only when a key closes them.
 */
#include "kit/help.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "base/files.h"
#include "base/text.h"
#include "kit/detail.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/text_buffer.h"
#include "kit/window.h"

namespace kit {

namespace {

HelpTexts g_help;
ChoiceLists g_choices;
std::string g_prompt;  // what the prompt line shows while no message covers it
// Kept apart from g_prompt because an empty prompt can be shown too. It stays true while a message
// covers the prompt.
bool g_prompt_shown = false;

bool has_control(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and count as below 0x20; the
    // cast lets bytes from 0x80 up pass. A tab is refused.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

std::string where(std::size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

enum class LineRead { Line, TooLong, End };

// Reads one line (up to '\n' or the end of the input) into `line`, at most `limit`
// characters of it. A longer line stops the reading at its first character over the limit, so
// an endless line (a link to /dev/zero, say) costs no more than a short one.
LineRead read_line(std::istream& in, std::string& line, std::size_t limit) {
  using Traits = std::char_traits<char>;
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf) return LineRead::End;
  // `any` turns true once a character has been taken. Input ending in '\n' thus gives no extra
  // empty line, while a last line without '\n' still counts as a line.
  for (bool any = false;; any = true) {
    const Traits::int_type c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      return any ? LineRead::Line : LineRead::End;
    }
    if (Traits::to_char_type(c) == '\n') return LineRead::Line;
    // Tested after the '\n', so a line of exactly `limit` characters is still a whole line.
    if (line.size() == limit) return LineRead::TooLong;
    line.push_back(Traits::to_char_type(c));
  }
}

// Both files share their shape: key lines (a '*' in column 0), '#' comment lines, and
// body lines that belong to the keys above them. `body` decides about one body line.
template <typename Map>
Status parse_entries(std::istream& in, Map& out, std::size_t max_lines, std::size_t width,
                     bool keep_blank_lines, std::string& error) {
  Map result;
  std::vector<std::string> keys;  // the keys the next body lines belong to
  bool keys_have_body = false;
  std::size_t n = 0;
  std::string raw;
  // Ends a group of keys: trailing blank lines are dropped from each body, and a key left with
  // nothing is an error. That catches keys at the end of the input with no text after them. The
  // caller adds the line number to `error`.
  auto close_keys = [&]() -> bool {
    for (const auto& k : keys) {
      auto& body = result[k];
      while (!body.empty() && body.back().empty()) body.pop_back();
      if (body.empty()) {
        error = "key " + k + " has no text";
        return false;
      }
    }
    keys.clear();
    keys_have_body = false;
    return true;
  };
  for (;;) {
    // A '\r' before the line end may come on top of the width.
    const LineRead got = read_line(in, raw, width + 1);
    if (got == LineRead::End) break;
    ++n;
    if (n > max_lines) {
      error = "more than " + std::to_string(max_lines) + " lines";
      return kHelpFileBad;
    }
    // With a width of 78 up to 79 characters are read: 78 and a '\r' pass, 79 others fail below.
    // In a line that was cut off, a '\r' at the end is not the line's last character, so it stays
    // and counts.
    if (!raw.empty() && raw.back() == '\r' && got == LineRead::Line) raw.pop_back();
    if (got == LineRead::TooLong || raw.size() > width) {
      error = where(n, "longer than " + std::to_string(width) + " characters");
      return kHelpFileBad;
    }
    if (has_control(raw)) {
      error = where(n, "holds a control character");
      return kHelpFileBad;
    }
    // A line of spaces counts as blank from here on, and spaces after a key do not make it a
    // different key.
    const std::string line = base::rtrim(raw, " \r");
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '*') {
      // A key line right after another joins its group; only once body lines have come does it
      // start a new one. So "*A", "*B", "text" gives both keys the text.
      if (keys_have_body && !close_keys()) {
        error = where(n, error);
        return kHelpFileBad;
      }
      if (line.size() < 2) {
        error = where(n, "a key line without a key");
        return kHelpFileBad;
      }
      if (result.count(line) || std::find(keys.begin(), keys.end(), line) != keys.end()) {
        error = where(n, "key " + line + " appears twice");
        return kHelpFileBad;
      }
      keys.push_back(line);
      // Makes the entry at once, still empty, so that a repeat of the key is found even before any
      // text follows.
      result[line];
      continue;
    }
    if (keys.empty()) {
      if (line.empty()) continue;
      error = where(n, "text before the first key");
      return kHelpFileBad;
    }
    if (line.empty() && !keep_blank_lines) continue;
    // With close_keys dropping the trailing ones, only blank lines inside a text survive: "", "a",
    // "", "b", "" is kept as "a", "", "b".
    if (line.empty() && !keys_have_body) continue;  // blank lines right after the keys
    for (const auto& k : keys) result[k].push_back(line);
    keys_have_body = true;
  }
  // No key line follows the last group, so it is closed here.
  if (!keys.empty() && !close_keys()) {
    error = where(n, error);
    return kHelpFileBad;
  }
  if (result.empty()) {
    error = "no entries";
    return kHelpFileBad;
  }
  out = std::move(result);
  return kOk;
}

std::unique_ptr<Window> g_bottom;

}  // namespace

Status parse_help(std::istream& in, HelpTexts& out, std::string& error) {
  return parse_entries(in, out.entries, kHelpMaxLines, kHelpWidth, true, error);
}

Status parse_choices(std::istream& in, ChoiceLists& out, std::string& error) {
  return parse_entries(in, out.lists, kChoiceMaxLines, kChoiceWidth, false, error);
}

namespace {

// A data file's text: a regular file only (a FIFO would block, a device never end), and no
// bigger than its line limits allow, so reading it takes a bounded time whatever it is.
bool read_data_file(const std::string& path, std::size_t max_lines, std::size_t width,
                    std::istringstream& in) {
  std::string text;
  int error = 0;
  // Each line may take its width plus "\r\n": 1536 * 80 = 122880 bytes for help, 256 * 42 = 10752
  // for choices.
  if (!base::read_regular_file(path, max_lines * (width + 2), text, error)) return false;
  in.str(std::move(text));
  return true;
}

}  // namespace

Status load_help(const std::string& path) {
  std::istringstream in;
  if (!read_data_file(path, kHelpMaxLines, kHelpWidth, in)) return kHelpFileBad;
  HelpTexts t;
  std::string error;
  if (parse_help(in, t, error) != kOk) return kHelpFileBad;
  // Replaces the lines themselves, so references into the old entries must not be used after a
  // load.
  g_help = std::move(t);
  return kOk;
}

Status load_choices(const std::string& path) {
  std::istringstream in;
  if (!read_data_file(path, kChoiceMaxLines, kChoiceWidth, in)) return kHelpFileBad;
  ChoiceLists c;
  std::string error;
  if (parse_choices(in, c, error) != kOk) return kHelpFileBad;
  g_choices = std::move(c);
  return kOk;
}

const HelpTexts& help_texts() {
  return g_help;
}
const ChoiceLists& choice_lists() {
  return g_choices;
}

namespace detail {
// The window is made on first use and then kept, so prompts and messages draw on the same one.
Window& bottom_line() {
  if (!g_bottom)
    g_bottom = std::make_unique<Window>(
        WindowSpec{.top = kScreenRows - 1, .left = 0, .rows = 1, .cols = kScreenCols});
  return *g_bottom;
}
}  // namespace detail

void prompt_line(std::string_view text) {
  Window& w = detail::bottom_line();
  if (g_prompt_shown && g_prompt == text && w.shown()) {
    w.show();  // keep it on top of whatever opened since
    return;
  }
  // The copy is complete before g_prompt changes, so `text` may be a view of g_prompt itself.
  g_prompt = std::string(text);
  g_prompt_shown = true;
  // A message leaves the window in the alert attribute.
  w.set_attr(attr::kNormal);
  w.clear();
  w.write(0, 0, g_prompt);
  w.show();
}

void hide_prompt_line() {
  g_prompt_shown = false;
  g_prompt.clear();
  // Without a running screen only the remembered state is cleared; bottom_line() would create the
  // window just to hide it.
  if (screen_running()) detail::bottom_line().hide();
}

// What a pop-up window (help, choice list) borrows while it is up: the prompt line, which it
// uses for its own hint, and the cursor, which it hides. Handed back when the window goes.
class Borrowed {
 public:
  // The old prompt is copied before prompt_line overwrites it with the hint. curs_set returns the
  // previous visibility, or a negative value if the terminal cannot change it, which counts as no
  // cursor to restore.
  explicit Borrowed(std::string_view hint) : had_prompt_(g_prompt_shown), prompt_(g_prompt) {
    prompt_line(hint);
    was_cursor_ = curs_set(0) > 0;
  }
  // Must be called on the way out of the pop-up, since destroying the object restores nothing.
  void give_back(Window& w) {
    w.hide();
    if (had_prompt_) {
      g_prompt_shown = false;
      prompt_line(prompt_);
    } else {
      hide_prompt_line();
    }
    if (was_cursor_) curs_set(1);
    refresh();
  }

 private:
  bool had_prompt_;
  std::string prompt_;
  bool was_cursor_ = false;
};

int message(std::string_view text, bool keep_key) {
  Window& w = detail::bottom_line();
  const bool had_prompt = g_prompt_shown;
  const std::string prompt = g_prompt;
  w.set_attr(attr::kAlert);
  w.clear();
  w.write(0, -1, text);
  w.show();
  refresh();
  const int k = read_key();
  // g_prompt still holds the same text and the window is shown, so without the reset prompt_line
  // would take its short way and leave the message standing.
  if (had_prompt) {
    g_prompt_shown = false;  // forces the redraw
    prompt_line(prompt);
  } else {
    w.hide();
  }
  refresh();
  // Esc only dismisses the message: handed on, it would abandon the whole form.
  if (keep_key && k != key::kEsc) push_key(k);
  return k;
}

void show_help(std::string_view help_key) {
  TextBuffer text(kHelpMaxLines, kHelpWidth);
  auto it = g_help.entries.find(help_key);
  if (it == g_help.entries.end()) {
    text.append("");
    text.append("  No help text is available for " + std::string(help_key) + ".");
  } else {
    for (const auto& line : it->second) text.append(line);
  }
  Window w(WindowSpec{.top = 0,
                      .left = 0,
                      .rows = 24,
                      .cols = kScreenCols,
                      .border = true,
                      .title = " HELP SCREEN ",
                      .attr = attr::kNormal});
  w.show();
  TextView view(w, text);
  // Decides both the hint and the keys: when the text fits, PgDn or an arrow closes the window
  // like any other key.
  const bool long_text = text.size() > static_cast<std::size_t>(w.inner_rows());
  Borrowed borrowed(long_text ? "<PgUp> <PgDn> <Home> <End> and the arrows scroll.  "
                                "Any other key returns."
                              : "Press any key to return.");
  detail::set_cursor_at(0, 0);
  view.draw();
  for (;;) {
    const int k = read_key();
    // The key that ends the loop is used up here and not passed on.
    if (long_text && view.scroll_key(k)) continue;
    break;
  }
  borrowed.give_back(w);
}

std::string choose(std::string_view list, int screen_row, int screen_col,
                   std::string_view current) {
  auto it = g_choices.lists.find(list);
  if (it == g_choices.lists.end() || it->second.empty()) return {};
  // A reference into the loaded lists, used again after the window closes, so the lists must not
  // be reloaded while it is open.
  const auto& entries = it->second;
  int sel = 0;
  const std::string cur = base::rtrim(current, " \r");
  // Entries lost their trailing blanks when parsed, so `cur` is trimmed to match. With equal
  // entries the last one is taken; with no match the first entry is highlighted.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == cur) sel = static_cast<int>(i);
  const int chosen = choose_from(entries, screen_row, screen_col, sel);
  return chosen < 0 ? std::string() : entries[static_cast<std::size_t>(chosen)];
}

int choose_from(const std::vector<std::string>& entries, int screen_row, int screen_col,
                int selected) {
  if (entries.empty()) return -1;
  const int n = static_cast<int>(entries.size());
  std::size_t widest = 8;
  for (const auto& e : entries) widest = std::max(widest, e.size());
  const int visible = std::min(n, 18);
  const int rows = visible + 2;
  // Two columns of border and a blank on each side of the text: a widest entry of 12 gives 16
  // columns.
  const int cols = static_cast<int>(widest) + 4;
  int top = screen_row + 1;
  // The last screen row stays free for the hint. With 25 rows, a field on row 20 and 5 entries (7
  // rows), top 21 would reach too far, so the window takes rows 13 to 19. If neither side has room
  // it starts at row 0 and may cover the field.
  if (top + rows > kScreenRows - 1) top = screen_row - rows;
  if (top < 0) top = 0;
  // std::clamp needs an upper bound of at least 0, so `cols` must not exceed the screen width.
  int left = std::clamp(screen_col - 1, 0, kScreenCols - cols);
  Window w(WindowSpec{.top = top,
                      .left = left,
                      .rows = rows,
                      .cols = cols,
                      .border = true,
                      .title = "",
                      .attr = attr::kNormal});
  int sel = std::clamp(selected, 0, n - 1);
  int first = 0;
  Borrowed borrowed("Use the arrow keys to select, <Enter> to choose, <Esc> to cancel.");
  w.show();
  int chosen = -1;
  for (;;) {
    // Scrolls just far enough to keep `sel` visible: with 18 rows, moving to entry 18 makes
    // `first` 1. As `sel` is at most n - 1, `first` never passes n - visible and the rows below
    // stay within `entries`.
    if (sel < first) first = sel;
    if (sel >= first + visible) first = sel - visible + 1;
    for (int r = 0; r < visible; ++r) {
      const int i = first + r;
      std::string t = " " + entries[static_cast<std::size_t>(i)];
      t.resize(static_cast<std::size_t>(cols - 2), ' ');
      w.write(r, 0, t, i == sel ? attr::kInverse : attr::kNormal);
    }
    refresh();
    const int k = read_key();
    if (k == key::kEsc) break;
    if (k == key::kEnter) {
      chosen = sel;
      break;
    }
    switch (k) {
      case key::kUp:
      case key::kLeft:
      case key::kShiftTab:
        // Adding n - 1 steps back without going negative: from 0 of 5 entries it gives 4. The
        // arrows wrap round, while the page keys stop at the ends.
        sel = (sel + n - 1) % n;
        break;
      case key::kDown:
      case key::kRight:
      case key::kTab:
        sel = (sel + 1) % n;
        break;
      case key::kHome:
        sel = 0;
        break;
      case key::kEnd:
        sel = n - 1;
        break;
      case key::kPgUp:
        sel = std::max(0, sel - visible);
        break;
      case key::kPgDn:
        sel = std::min(n - 1, sel + visible);
        break;
      default:
        if (k > 0x20 && k < 0x7F) {
          // Starts after the current entry and comes to it last, so repeating a letter cycles
          // through its entries: in Alpha, Beta, Bravo, "b" on Beta goes to Bravo and the next "b"
          // back to Beta. Without a match the selection stays.
          for (int d = 1; d <= n; ++d) {
            const int i = (sel + d) % n;
            const auto& e = entries[static_cast<std::size_t>(i)];
            if (!e.empty() && std::toupper(static_cast<unsigned char>(e[0])) == std::toupper(k)) {
              sel = i;
              break;
            }
          }
        } else {
          error_bell();
        }
    }
  }
  // Both Enter and Esc come through here; after Esc `chosen` is still -1.
  borrowed.give_back(w);
  return chosen;
}

}  // namespace kit
