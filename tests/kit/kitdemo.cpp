// A small program on the kit alone, for the kit's screen tests: a menu tree whose items run a
// form with every kind of field, a form with bound keys, a small form that accepts past its
// last field, a text browse, a key echo, an attribute chart and a sequence that runs until a
// key waits. Each run writes its outcome on the result line (screen row 23) so that the tests
// can read what the program saw.
#include <poll.h>

#include <cstdio>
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

// A range check in the way the program's number fields have theirs: a broken limit puts the
// limit (or the default) back, says so in the message line, and keeps the cursor there.
kit::Check range(kit::Form& form, int field) {
  const kit::Limits* l = form.field_spec(field).limits;
  if (!l) return kit::Check::Accept;
  const std::int64_t v = form.number(field);
  if (v == l->fallback) return kit::Check::Accept;
  if (v < l->minimum || v > l->maximum) {
    const bool low = v < l->minimum;
    form.set_number(field, low ? (l->clamp_low ? l->minimum : l->fallback)
                               : (l->clamp_high ? l->maximum : l->fallback));
    kit::message(std::string("Sorry, entered number is ") + (low ? "less" : "greater") + " than " +
                 fixed(low ? l->minimum : l->maximum, l->decimals));
    return kit::Check::Stay;
  }
  return kit::Check::Accept;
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
  std::string model = "99-1234A";
  std::int16_t octal = 23;
  std::string any = "free";
};

DemoData g_data;
int g_after_runs = 0;
int g_entry_runs = 0;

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
  DemoData d = g_data;  // the form edits a copy; F10 keeps it
  const kit::FieldSpec fields[] = {
      {.row = 0, .label_col = 2, .label = "Demo Parameters", .kind = kit::Kind::Label},
      {.row = 1,
       .label_col = 4,
       .input_col = 30,
       .label = "Name",
       .picture = "!!!!!!",
       .data = &d.name,
       .help = "*CH-NAME",
       .prompt = "Prompt: name."},
      {.row = 2,
       .label_col = 4,
       .input_col = 30,
       .label = "Enabled",
       .kind = kit::Kind::YesNo,
       .data = &d.enabled,
       .prompt = "Prompt: Y or N."},
      {.row = 3,
       .label_col = 4,
       .input_col = 30,
       .label = "Frequency",
       .picture = "9999.9999",
       .kind = kit::Kind::Int32,
       .data = &d.freq,
       .help = "*CH-FREQ",
       .prompt = "Prompt: frequency.",
       .limits = &kFreqLimits,
       .check = range,
       .after =
           [&](kit::Form& f, int i) {
             ++g_after_runs;
             d.freq = (d.freq + 63) / 125 * 125;  // the channel step
             f.redisplay(i);
           }},
      {.row = 4,
       .label_col = 4,
       .input_col = 30,
       .label = "Hex",
       .picture = "HHHHH",
       .kind = kit::Kind::Int16,
       .data = &d.hex,
       .prompt = "Prompt: hex.",
       .limits = &kHexLimits,
       .check = range},
      {.row = 5,
       .label_col = 4,
       .input_col = 30,
       .label = "Signal",
       .picture = "AAAAA",
       .data = &d.signal,
       .protection = kit::Protection::ChoiceOnly,
       .help = "*CH-SIGTYPE",
       .choices = "*SIGTYPE",
       .prompt = "Prompt: press F2.",
       .after =
           [&](kit::Form& f, int) {
             d.shown = "[" + d.signal.substr(0, 1) + "]";
             f.redisplay(6);
           }},
      {.row = 5,
       .label_col = 40,
       .input_col = 40,
       .picture = "XXX",
       .data = &d.shown,
       .protection = kit::Protection::DisplayOnly},
      {.row = 6,
       .label_col = 4,
       .input_col = 30,
       .label = "Protected",
       .picture = "XXXXX",
       .data = &d.fixed_text,
       .protection = kit::Protection::Protected,
       .prompt = "Prompt: protected."},
      {.row = 7,
       .label_col = 4,
       .input_col = 30,
       .label = "Skipped",
       .picture = "999",
       .kind = kit::Kind::Int16,
       .data = &d.skipped,
       .entry =
           [](kit::Form&, int) {
             ++g_entry_runs;
             return false;
           }},
      {.row = 8,
       .label_col = 4,
       .input_col = 30,
       .label = "Model",
       .picture = "^9^9-!!!!!",
       .data = &d.model,
       .prompt = "Prompt: model.",
       .check =
           [](kit::Form& f, int i) {
             const std::string m = f.input(i);
             if (m.substr(3, 4) == "1234") return kit::Check::Accept;
             kit::message("Sorry, " + m + " is an UNKNOWN model number.");
             return kit::Check::Refuse;
           }},
      {.row = 9,
       .label_col = 4,
       .input_col = 30,
       .label = "Octal",
       .picture = "\\\\\\\\",
       .kind = kit::Kind::Int16,
       .data = &d.octal,
       .prompt = "Prompt: octal."},
      {.row = 10,
       .label_col = 4,
       .input_row = 1,
       .label = "Any (below)",
       .picture = "ZZZZZZZZ",
       .data = &d.any,
       .prompt = "Prompt: any."},
  };
  kit::Form form(window, fields);
  form.set_title(" DEMO FORM ");
  form.text(window.inner_rows() - 1, -1, "<F10> Normal Exit   <Esc> Abort Changes ");
  const int code = form.run();
  form.hide();
  form.clear();
  if (code == kit::form_code::kAccepted) g_data = d;
  result(describe(code, d));
  return kit::menu_code::kStay;
}

// PgDn steps a counter and ends the run accepted, as the editors step through records; PgUp
// ends it with a code of its own. The loop runs the form again while it is stepped.
int bound_form(kit::Window& window) {
  std::int16_t record = 1;
  std::int16_t value = 0;
  bool stepped = false;
  const kit::FieldSpec fields[] = {
      {.row = 1,
       .label_col = 4,
       .input_col = 30,
       .label = "Record",
       .picture = "999",
       .kind = kit::Kind::Int16,
       .data = &record,
       .prompt = "Prompt: record."},
      {.row = 2,
       .label_col = 4,
       .input_col = 30,
       .label = "Value",
       .picture = "999",
       .kind = kit::Kind::Int16,
       .data = &value,
       .prompt = "Prompt: value.",
       .check =
           [](kit::Form& f, int i) {
             if (f.number(i) <= 500) return kit::Check::Accept;
             f.set_number(i, 500);
             kit::message("Sorry, entered number is greater than 500", true);
             return kit::Check::Stay;
           }},
  };
  kit::Form form(window, fields);
  form.set_title(" BOUND FORM ");
  form.bind(kit::key::kPgDn, [&](kit::Form& f) {
    f.set_number(0, f.number(0) % 9 + 1);
    stepped = true;
    return kit::form_code::kAccepted;
  });
  form.bind(kit::key::kPgUp, [](kit::Form&) { return 5; });
  int code = 0, runs = 0;
  do {
    stepped = false;
    code = form.run();
    ++runs;
  } while (code == kit::form_code::kAccepted && stepped);
  form.hide();
  form.clear();
  result("bound code=" + std::to_string(code) + " record=" + std::to_string(record) +
         " value=" + std::to_string(value) + " runs=" + std::to_string(runs));
  return kit::menu_code::kStay;
}

int small_form(kit::Window& window) {
  std::string a = "one", b = "two";
  const kit::FieldSpec fields[] = {
      {.row = 1, .label_col = 2, .label = "First", .picture = "XXXXXX", .data = &a},
      {.row = 2, .label_col = 2, .label = "Second", .picture = "XXXXXX", .data = &b},
  };
  kit::Form form(window, fields);
  const int code = form.run();
  form.hide();
  form.clear();
  result("small code=" + std::to_string(code) + " a=" + a + " b=" + b);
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
      g_data.model = "99-9999Z";
    }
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
