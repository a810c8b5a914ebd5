// A small program on the kit alone, for the kit's screen tests: a menu tree whose items run a
// form with every kind of field, a form with bound keys, a small form that accepts past its
// last field, a text browse, a key echo, an attribute chart and a sequence that runs until a
// key waits; in the Sub menu, forms that show the order of a field's routines (Rules), rows
// that exist only sometimes (Rows, with --channels N and --no-names) and key bindings with a
// sub-form (Paging). Each run writes its outcome on the result line (screen row 23) so that
// the tests can read what the program saw.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/data_files.h"
#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "kit/text_buffer.h"
#include "kit/window.h"

namespace {

kit::Window* g_result = nullptr;

void result(const std::string& text) {
  g_result->clear();
  g_result->write(0, 0, text);
  g_result->show();
  kit::refresh();
}

std::string fixed(std::int64_t v, int decimals) {
  char buf[64];
  std::int64_t d = 1;
  decimals = decimals > 9 ? 9 : decimals;
  for (int i = 0; i < decimals; ++i) d *= 10;
  if (decimals <= 0)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%lld.%0*lld", static_cast<long long>(v / d), decimals,
                  static_cast<long long>(v % d));
  return buf;
}

struct DemoData {
  std::string name = "ABC";
  bool enabled = true;
  std::int32_t freq = 1514000;
  std::int16_t hex = 0x10;
  std::string signal = "None";
  std::string shown = "-";
  std::string fixed_text = "FIXED";
  std::int16_t skipped = 42;
  char model[9] = "99-1234A";  // a codec's fixed buffer, bound as it is
  std::int16_t octal = 23;
  std::string any = "free";
};

DemoData g_data;
int g_after_runs = 0;
int g_entry_runs = 0;
int g_channels = 2;   // --channels N: the Rows form's Channel Number needs more than one
bool g_names = true;  // --no-names: the Rows form without its name rows

const kit::Limits kFreqLimits{.minimum = 1360000, .maximum = 1740000, .fallback = 0, .decimals = 4};
const kit::Limits kHexLimits{.minimum = 0,
                             .maximum = 0x1FFF,
                             .fallback = 0,
                             .decimals = 0,
                             .clamp_low = true,
                             .clamp_high = true};

std::string describe(int code, const DemoData& d) {
  return "code=" + std::to_string(code) + " name=" + d.name + " en=" + (d.enabled ? "Y" : "N") +
         " f=" + fixed(d.freq, 4) + " hex=" + std::to_string(d.hex) + " sig=" + d.signal +
         " oct=" + std::to_string(d.octal) + " after=" + std::to_string(g_after_runs) +
         " entry=" + std::to_string(g_entry_runs) + " any=" + d.any;
}

int demo_form(kit::Window& window) {
  enum Field {
    kName,
    kEnabled,
    kFreq,
    kHex,
    kSignal,
    kShown,
    kProtected,
    kSkipped,
    kModel,
    kOctal,
    kAny
  };
  DemoData d = g_data;  // the form edits a copy; F10 keeps it
  auto snap_to_step = [&](kit::Form& f, kit::FieldId id) {
    ++g_after_runs;
    d.freq = (d.freq + 63) / 125 * 125;  // the channel step
    f.redisplay(id);
  };
  auto show_signal = [&](kit::Form& f, kit::FieldId) {
    d.shown = "[" + d.signal.substr(0, 1) + "]";
    f.redisplay(kShown);
  };
  auto skip = [](kit::Form&, kit::FieldId) {
    ++g_entry_runs;
    return false;
  };
  auto known_model = [](kit::Form& f, kit::FieldId id) {
    const std::string m = f.input(id);
    if (m.substr(3, 4) == "1234") return kit::Check::Accept;
    kit::message("Sorry, " + m + " is an UNKNOWN model number.");
    return kit::Check::Refuse;
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.at = {0, 2}, .label = "Demo Parameters"},
    {.id = kName, .at = {1, 4, 30}, .label = "Name", .value = kit::text(&d.name, "!!!!!!"), .help = "*CH-NAME", .prompt = "Prompt: name."},
    {.id = kEnabled, .at = {2, 4, 30}, .label = "Enabled", .value = kit::yes_no(&d.enabled), .prompt = "Prompt: Y or N."},
    {.id = kFreq, .at = {3, 4, 30}, .label = "Frequency", .value = kit::number(&d.freq, "9999.9999", kFreqLimits), .help = "*CH-FREQ", .prompt = "Prompt: frequency.", .after = snap_to_step},
    {.id = kHex, .at = {4, 4, 30}, .label = "Hex", .value = kit::number(&d.hex, "HHHHH", kHexLimits), .prompt = "Prompt: hex."},
    {.id = kSignal, .at = {5, 4, 30}, .label = "Signal", .value = kit::choice(&d.signal, "AAAAA", "*SIGTYPE"), .help = "*CH-SIGTYPE", .prompt = "Prompt: press F2.", .after = show_signal},
    {.id = kShown, .at = {5, 40, 40}, .value = kit::shown(&d.shown, 3)},
    {.id = kProtected, .at = {6, 4, 30}, .label = "Protected", .value = kit::text(&d.fixed_text, "XXXXX").protect(kit::Protection::Protected), .prompt = "Prompt: protected."},
    {.id = kSkipped, .at = {7, 4, 30}, .label = "Skipped", .value = kit::number(&d.skipped, "999"), .entry = skip},
    {.id = kModel, .at = {8, 4, 30}, .label = "Model", .value = kit::text(&d.model, "^9^9-!!!!!"), .prompt = "Prompt: model.", .check = known_model},
    {.id = kOctal, .at = {9, 4, 30}, .label = "Octal", .value = kit::number(&d.octal, "\\\\\\\\"), .prompt = "Prompt: octal."},
    {.id = kAny, .at = {.row = 10, .label_col = 4, .input_row = 1}, .label = "Any (below)", .value = kit::text(&d.any, "ZZZZZZZZ"), .prompt = "Prompt: any."},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(window, fields, " DEMO FORM ");
    form.text(window.inner_rows() - 1, -1, "<F10> Normal Exit   <Esc> Abort Changes ");
    code = form.run();
  }
  if (code == kit::form_code::kAccepted) g_data = d;
  result(describe(code, d));
  return kit::menu_code::kStay;
}

// PgDn steps a counter and ends the run accepted, as the editors step through records; PgUp
// ends it with a code of its own. The loop runs the form again while it is stepped. Value
// refuses more than 500, replacing it.
int bound_form(kit::Window& window) {
  enum Field { kRecord, kValue };
  std::int16_t record = 1;
  std::int16_t value = 0;
  bool stepped = false;
  auto at_most_500 = [](kit::Form& f, kit::FieldId id) {
    if (f.number(id) <= 500) return kit::Check::Accept;
    f.set_number(id, 500);
    kit::message("Sorry, entered number is greater than 500", true);
    return kit::Check::Stay;
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kRecord, .at = {1, 4, 30}, .label = "Record", .value = kit::number(&record, "999"), .prompt = "Prompt: record."},
    {.id = kValue, .at = {2, 4, 30}, .label = "Value", .value = kit::number(&value, "999"), .prompt = "Prompt: value.", .check = at_most_500},
  };
  // clang-format on
  int code = 0, runs = 0;
  {
    kit::Form form(window, fields, " BOUND FORM ");
    const auto paging =
        form.bind_steps(kRecord, {{kit::key::kPgDn, [](std::int64_t n) { return n % 9 + 1; }}},
                        [&] { stepped = true; });
    const auto own_code = form.bind(kit::key::kPgUp, [](kit::Form&) { return 5; });
    do {
      stepped = false;
      code = form.run();
      ++runs;
    } while (code == kit::form_code::kAccepted && stepped);
  }
  result("bound code=" + std::to_string(code) + " record=" + std::to_string(record) +
         " value=" + std::to_string(value) + " runs=" + std::to_string(runs));
  return kit::menu_code::kStay;
}

int small_form(kit::Window& window) {
  enum Field { kFirst, kSecond };
  std::string a = "one", b = "two";
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kFirst, .at = {1, 2}, .label = "First", .value = kit::text(&a, "XXXXXX")},
    {.id = kSecond, .at = {2, 2}, .label = "Second", .value = kit::text(&b, "XXXXXX")},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(window, fields);
    code = form.run();
  }
  result("small code=" + std::to_string(code) + " a=" + a + " b=" + b);
  return kit::menu_code::kStay;
}

// The order of a field's routines, written to the log line as they run: a Channel whose
// check compares the value typed with the channel stored, and whose after-leaving routine
// switches the channel shown; a display-only field with an entry routine (visited); a note
// echoed beside itself as it is typed.
int rules_form(kit::Window& window) {
  enum Field { kChannel, kShowing, kNote, kEcho, kLog };
  const kit::Limits kChannelLimits{
      .minimum = 1, .maximum = 320, .fallback = 1, .clamp_low = true, .clamp_high = true};
  std::int16_t channel = 1;
  std::string showing = "CH 1", note, echo, log;
  auto say = [&](kit::Form& f, const std::string& what) {
    log += (log.empty() ? "" : " ") + what;
    f.redisplay(kLog);
  };
  auto compare = [&](kit::Form& f, kit::FieldId id) {
    say(f, "check " + std::to_string(f.number(id)) + "/" + std::to_string(channel));
    return kit::Check::Accept;
  };
  auto switch_channel = [&](kit::Form& f, kit::FieldId) {
    showing = "CH " + std::to_string(channel);
    f.redisplay(kShowing);
    say(f, "after " + std::to_string(channel));
  };
  auto enter_showing = [&](kit::Form& f, kit::FieldId) {
    say(f, "entry");
    return true;
  };
  auto echo_note = [&](kit::Form& f, kit::FieldId id) {
    echo = "[" + f.input(id) + "]";
    f.redisplay(kEcho);
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kChannel, .at = {1, 4, 30}, .label = "Channel", .value = kit::number(&channel, "999", kChannelLimits), .prompt = "Prompt: channel.", .check = compare, .after = switch_channel},
    {.id = kShowing, .at = {2, 4, 30}, .label = "Showing", .value = kit::shown(&showing, 6), .prompt = "Prompt: showing.", .entry = enter_showing},
    {.id = kNote, .at = {3, 4, 30}, .label = "Note", .value = kit::text(&note, "XXXXXX"), .prompt = "Prompt: note.", .changed = echo_note},
    {.id = kEcho, .at = {3, 40, 40}, .value = kit::shown(&echo, 8)},
    {.id = kLog, .at = {6, 4, 4}, .value = kit::shown(&log, 70)},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(window, fields, " RULES FORM ");
    code = form.run();
  }
  result("rules code=" + std::to_string(code) + " channel=" + std::to_string(channel) +
         " note=" + note);
  return kit::menu_code::kStay;
}

// Rows that exist only sometimes: Channel Number with more than one channel, Channel Name and
// the option row with names. The rows below move up; the Power routine finds the status field
// by its id whichever rows are absent.
int rows_form(kit::Window& window) {
  enum Field { kStatus, kPower, kOption, kRx, kName, kNumber };  // not in table order
  std::int16_t number = 1;
  std::string name = "ALPHA", power = "HIGH", status = "-";
  std::int32_t rx = 1514000;
  bool option = false;
  auto show_power = [&](kit::Form& f, kit::FieldId) {
    status = "power " + power;
    f.redisplay(kStatus);
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.at = {0, 2}, .label = "Channel Parameters"},
    {.id = kNumber, .when = g_channels > 1, .at = {1, 4, 30}, .label = "Channel Number", .value = kit::number(&number, "999")},
    {.id = kName, .when = g_names, .at = {2, 4, 30}, .label = "Channel Name", .value = kit::text(&name, "!!!!!!")},
    {.id = kRx, .at = {3, 4, 30}, .label = "Receive Frequency", .value = kit::number(&rx, "9999.9999")},
    {.id = kOption, .when = g_names, .at = {4, 4, 30}, .label = "Option", .value = kit::yes_no(&option)},
    {.id = kPower, .at = {5, 4, 30}, .label = "Power", .value = kit::text(&power, "!!!!"), .after = show_power},
    {.id = kStatus, .at = {5, 40, 40}, .value = kit::shown(&status, 12)},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(window, fields, " ROWS FORM ");
    code = form.run();
  }
  result("rows code=" + std::to_string(code) + " number=" + std::to_string(number) +
         " name=" + name + " power=" + power);
  return kit::menu_code::kStay;
}

// PgUp and PgDn step a record while the paging form runs. Leaving Tone opens a sub-form in
// the small window, where PgUp and PgDn have their own meaning (moving between its fields)
// and a key of its own ('+') is bound for the sub-form's life; back in the paging form PgDn
// steps again, and '+' is an ordinary character.
int paging_form(kit::Window& window, kit::Window& small) {
  enum Field { kRecord, kTone, kMark };
  enum SubField { kLow, kHigh };
  std::int16_t record = 1;
  std::string tone = "TONE", mark, low = "L", high = "H";
  int sub_runs = 0, plus = 0;
  auto sub_form = [&](kit::Form&, kit::FieldId) {
    // clang-format off
    const kit::FieldSpec sub_fields[] = {
      {.id = kLow, .at = {1, 2, 12}, .label = "Low", .value = kit::text(&low, "XXXX")},
      {.id = kHigh, .at = {2, 2, 12}, .label = "High", .value = kit::text(&high, "XXXX")},
    };
    // clang-format on
    kit::Form sub(small, sub_fields, " SUB FORM ");
    const auto counting = sub.bind('+', [&](kit::Form& f) {
      ++plus;
      f.set_input(kHigh, "P" + std::to_string(plus));
      return 0;
    });
    ++sub_runs;
    sub.run();
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kRecord, .at = {1, 4, 30}, .label = "Record", .value = kit::number(&record, "999").protect(kit::Protection::DisplayOnly)},
    {.id = kTone, .at = {2, 4, 30}, .label = "Tone", .value = kit::text(&tone, "XXXX"), .prompt = "Prompt: tone.", .after = sub_form},
    {.id = kMark, .at = {3, 4, 30}, .label = "Mark", .value = kit::text(&mark, "XXXX"), .prompt = "Prompt: mark."},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(window, fields, " PAGING FORM ");
    const auto paging = form.bind({{kit::key::kPgDn,
                                    [&](kit::Form& f) {
                                      f.set_number(kRecord, record + 1);
                                      return 0;
                                    }},
                                   {kit::key::kPgUp, [&](kit::Form& f) {
                                      f.set_number(kRecord, record - 1);
                                      return 0;
                                    }}});
    code = form.run();
  }
  result("paging code=" + std::to_string(code) + " record=" + std::to_string(record) +
         " low=" + low + " high=" + high + " mark=" + mark + " subs=" + std::to_string(sub_runs));
  return kit::menu_code::kStay;
}

int browse() {
  kit::TextBuffer buffer(1024, 80);
  for (int i = 1; i <= 100; ++i) buffer.append("Line " + std::to_string(1000 + i).substr(1));
  kit::Window w(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 23, .cols = 80, .border = true, .title = " REPORT WINDOW "});
  w.show();
  kit::TextView view(w, buffer);
  view.browse();
  w.hide();
  result("browse top=" + std::to_string(view.top()));
  return kit::menu_code::kStay;
}

int key_echo() {
  kit::Window w(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 5, .cols = 80, .border = true, .title = " KEYS "});
  w.show();
  w.write(0, 0, "Press keys; Esc ends.");
  kit::refresh();
  int n = 0;
  for (;;) {
    const int k = kit::read_key();
    if (k == kit::key::kEsc) break;
    ++n;
    w.clear_row(1);
    w.print(1, 0, "Key %d: %s (%d)", n, kit::key_name(k).c_str(), k);
    kit::refresh();
  }
  w.hide();
  result("keys read=" + std::to_string(n));
  return kit::menu_code::kStay;
}

int attributes() {
  kit::Window w(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 12, .cols = 40, .border = true, .title = " ATTRIBUTES "});
  w.show();
  for (;;) {
    const int indexes[] = {1, 2, 3, 4, 17, 25, 30};
    w.clear();
    w.print(0, 0, "table: %s", kit::colour_in_use() ? "colour" : "mono");
    for (int r = 0; r < 7; ++r) w.print(r + 1, 0, "attr %-2d", indexes[r]);
    for (int r = 0; r < 7; ++r) w.write(r + 1, 10, "SAMPLE", indexes[r]);
    kit::refresh();
    const int k = kit::read_key();
    if (k == 'c')
      kit::use_colour(!kit::colour_in_use());
    else if (k == kit::key::kEsc)
      break;
  }
  w.hide();
  return kit::menu_code::kStay;
}

// A sequence that runs by itself until a key waits, as the radio tests stop on any key: each
// step pauses (poll, no spin) and looks whether a key waits without reading one.
int sequence() {
  kit::Window w(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 4, .cols = 80, .border = true, .title = " SEQUENCE "});
  w.show();
  int step = 0;
  while (!kit::key_waiting()) {
    ++step;
    w.clear_row(0);
    w.print(0, 0, "Step %d; any key stops.", step);
    kit::refresh();
    ::poll(nullptr, 0, 40);
  }
  const int k = kit::read_key();
  w.hide();
  result("sequence stopped by " + kit::key_name(k));
  return kit::menu_code::kStay;
}

// Keys typed ahead: a key typed while the screen stays as it was survives a redraw that
// changes nothing and the flush after it; a key typed before the screen changes is dropped.
int type_ahead() {
  kit::Window w(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 5, .cols = 80, .border = true, .title = " AHEAD "});
  w.show();
  w.write(0, 0, "Type a key.");
  kit::refresh();
  while (!kit::key_waiting()) ::poll(nullptr, 0, 20);
  w.write(0, 0, "Type a key.");  // the same again: nothing on the terminal changes
  kit::refresh();
  kit::flush_typeahead();
  const bool kept = kit::key_waiting();
  if (kept) kit::read_key();
  w.write(1, 0, "Type another.");
  kit::refresh();
  while (!kit::key_waiting()) ::poll(nullptr, 0, 20);
  w.write(2, 0, "The screen has changed.");
  kit::refresh();
  kit::flush_typeahead();
  const bool dropped = !kit::key_waiting();
  w.hide();
  result(std::string(kept ? "kept" : "lost") + " over a redraw without change, " +
         (dropped ? "dropped" : "kept") + " over a change");
  return kit::menu_code::kStay;
}

}  // namespace

int main(int argc, char** argv) {
  bool colour = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--colour") == 0) colour = true;
    // Values the form's checks refuse, as if they came from a damaged image.
    if (std::strcmp(argv[i], "--bad") == 0) {
      g_data.freq = 1800000;
      std::strcpy(g_data.model, "99-9999Z");
    }
    if (std::strcmp(argv[i], "--channels") == 0 && i + 1 < argc) g_channels = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--no-names") == 0) g_names = false;
  }
  std::string why;
  if (kit::init_screen(why) != kOk) {
    std::fprintf(stderr, "kitdemo: %s\n", why.c_str());
    return 1;
  }
  if (kit::load_help(kit::data_file_path("arv.hlp")) != kOk ||
      kit::load_choices(kit::data_file_path("arv.chl")) != kOk) {
    kit::end_screen();
    std::fprintf(stderr, "kitdemo: help files unusable (%04X)\n", kit::kHelpFileBad);
    return 1;
  }
  kit::use_colour(colour);
  kit::Window main_window(kit::WindowSpec{.top = 0, .left = 0, .rows = 25, .cols = 80});
  main_window.show();
  main_window.write(22, -1, "kit demonstration", kit::attr::kFoot);
  kit::Window result_window(kit::WindowSpec{.top = 23, .left = 0, .rows = 1, .cols = 80});
  g_result = &result_window;
  kit::Window form1(kit::WindowSpec{
      .top = 2, .left = 0, .rows = 23, .cols = 80, .border = true, .title = " DEFAULT FORM "});
  kit::Window form2(kit::WindowSpec{
      .top = 5, .left = 25, .rows = 7, .cols = 40, .border = true, .title = " DEFAULT FORM "});
  form2.accept_past_last = true;

  kit::MenuTree<> tree;
  tree.bars.push_back(
      {.title = "Demo:",
       .items = {{.text = "Help", .description = "The kit's help.", .command = kit::help_command},
                 {.text = "Form",
                  .description = "Every kind of field.",
                  .help = "*EDIT",
                  .command = [&] { return demo_form(form1); }},
                 {.text = "Bound",
                  .description = "PgUp and PgDn bound.",
                  .command = [&] { return bound_form(form1); }},
                 {.text = "Small",
                  .description = "Accepts past its last field.",
                  .command = [&] { return small_form(form2); }},
                 {.text = "Browse", .description = "A text buffer.", .command = browse},
                 {.text = "Keys", .description = "Key echo.", .command = key_echo},
                 {.text = "Attributes", .description = "Attribute chart.", .command = attributes},
                 {.text = "Sub", .description = "A lower bar.", .help = "*RADIO", .submenu = 1},
                 {.text = "Quit",
                  .description = "Leave the demo.",
                  .help = "*QUIT",
                  .command = [] { return kit::menu_code::kLeave; }}},
       .esc_leaves = false});
  tree.bars.push_back(
      {.title = "Sub Menu:",
       .items = {
           {.text = "Stay",
            .description = "Returns 0.",
            .command =
                [] {
                  result("stayed");
                  return kit::menu_code::kStay;
                }},
           {.text = "Top",
            .description = "Returns -1.",
            .command = [] { return kit::menu_code::kToTop; }},
           {.text = "Deeper", .description = "Another bar.", .submenu = 2},
           {.text = "Sequence", .description = "Runs until a key waits.", .command = sequence},
           {.text = "Rules",
            .description = "The order of a field's routines.",
            .command = [&] { return rules_form(form1); }},
           {.text = "Rows",
            .description = "Rows that exist only sometimes.",
            .command = [&] { return rows_form(form1); }},
           {.text = "Paging",
            .description = "Bound keys and a sub-form.",
            .command = [&] { return paging_form(form1, form2); }},
           {.text = "Ahead", .description = "Keys typed ahead.", .command = type_ahead}}});
  tree.bars.push_back(
      {.title = "Deep:",
       .items = {{.text = "Back2", .description = "Returns 2.", .command = [] { return 2; }},
                 {.text = "Back1", .description = "Returns 1.", .command = [] { return 1; }},
                 {.text = "Leave", .description = "Returns -2.", .command = [] {
                    return kit::menu_code::kLeave;
                  }}}});
  const int code = kit::run_menu(tree);
  kit::end_screen();
  std::printf("kitdemo ended with %d\n", code);
  return 0;
}
