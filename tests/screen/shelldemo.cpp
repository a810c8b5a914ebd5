// A test-only program on the shell library: one scenario per run, driven by keys through the
// terminal harness, for the pieces no menu command of arv shows yet on its own (range checks
// on real fields, every indicator, the boxes in both attribute tables).
//
//   shelldemo range            a form whose fields carry limits; prints the values it ended with
//   shelldemo boxes mono|colour  ATTENTION (two lines, one line), PLEASE ADVISE twice, PLEASE WAIT
//   shelldemo indicators mono|colour  indicators shown and hidden one key at a time
//   shelldemo grow             the ATTENTION box growing, one key per tick it waits, so that
//                              each step can be read off the screen
//   shelldemo bars             the Disposition bar, then the RX/TX Mode bar; each handler
//                              says it ran, Esc leaves each bar
//   shelldemo title mono|colour  the title box and the DISK indicator drawn in the monochrome
//                                table, the table then switched as start-up does after
//                                reading the setup, then the main screen
#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/form.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "screen/boxes.h"
#include "screen/menu_bars.h"
#include "screen/screen.h"

namespace {

kit::Window& main_win() {
  return screen::main_window();
}

void say(int row, const std::string& text) {
  main_win().clear_row(row);
  main_win().write(row, 0, text);
  kit::refresh();
}

int range() {
  enum Field { kAddress, kByte, kFrequency, kStep, kFree };
  static const kit::Limits kAddressLimits{0, 0x1FFF, 0, 0, true, true};
  static const kit::Limits kByteLimits{0, 0xFF, 0, 0, false, false};
  static const kit::Limits kFrequencyLimits{300000, 8700000, 1514000, 4, false, true};
  static const kit::Limits kStepLimits{10, 200, 999, 1, false, false};
  std::int16_t address = 0, byte = 0, step = 50;
  std::int32_t frequency = 1514000, free_number = 0;
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kAddress, .at = {2, 4, 30}, .label = "Prom Address (hex)",
     .value = kit::number(&address, "HHHH", kAddressLimits)},
    {.id = kByte, .at = {3, 4, 30}, .label = "Byte value (hex)",
     .value = kit::number(&byte, "HHH", kByteLimits)},
    {.id = kFrequency, .at = {4, 4, 30}, .label = "Frequency (MHz)",
     .value = kit::number(&frequency, "999.9999", kFrequencyLimits)},
    {.id = kStep, .at = {5, 4, 30}, .label = "Step", .value = kit::number(&step, "99.9", kStepLimits)},
    {.id = kFree, .at = {6, 4, 30}, .label = "No limits", .value = kit::number(&free_number, "999999")},
  };
  // clang-format on
  int code = 0;
  {
    kit::Form form(screen::form_window1(), fields, " RANGE FORM ");
    code = form.run();
  }
  char line[120];
  std::snprintf(line, sizeof line,
                "RESULT code=%d address=%04X byte=%X frequency=%" PRId32 " step=%d free=%" PRId32,
                code, static_cast<unsigned>(address & 0xFFFF), static_cast<unsigned>(byte & 0xFFFF),
                frequency, step, free_number);
  say(20, line);
  kit::read_key();
  return 0;
}

int boxes() {
  say(20, "BOXES");
  screen::UI_attention("First message line", "Second message line");
  say(20, "ONE LINE");
  screen::UI_attention("Only one line");
  say(20, "ASK 1");
  say(21, screen::UI_advise("Overwrite the file?") ? "ADVISE 1 OK" : "ADVISE 1 CANCEL");
  say(20, "ASK 2");
  say(21, screen::UI_advise("Really quit?") ? "ADVISE 2 OK" : "ADVISE 2 CANCEL");
  {
    screen::PleaseWait wait("Working on it ...");
    wait.line(4, "Block 3 of 256");
    say(20, "WAITING");
    kit::read_key();
  }
  say(20, "DONE");
  kit::read_key();
  return 0;
}

int indicators() {
  using K = screen::IndicatorKind;
  struct Step {
    K kind;
    bool on;
    const char* name;
  } steps[] = {
      {K::Comm, true, "COMM ON"},         {K::Disk, true, "DISK ON"},
      {K::Disk, false, "DISK OFF"},       {K::Comm, false, "COMM OFF"},
      {K::Comm, false, "COMM OFF AGAIN"}, {K::Form, true, "FORM ON"},
      {K::Menu, true, "MENU ON"},         {K::Look, true, "LOOK ON"},
      {K::Print, true, "PRNT ON"},        {K::View, true, "VIEW ON"},
      {K::Disk, true, "DISK ON"},         {K::Comm, true, "COMM ON"},
  };
  say(20, "READY");
  for (const Step& s : steps) {
    kit::read_key();
    screen::UI_indicator(s.kind, s.on);
    say(20, s.name);
  }
  // Nested users of one indicator: the inner one leaves it shown.
  kit::read_key();
  for (K kind : {K::Form, K::Menu, K::Look, K::Print, K::View, K::Disk, K::Comm}) {
    screen::UI_indicator(kind, false);
  }
  {
    screen::Indicator outer(K::Menu);
    { screen::Indicator inner(K::Menu); }
    say(20, screen::indicator_shown(K::Menu) ? "NESTED KEPT" : "NESTED LOST");
    kit::read_key();
  }
  say(20, screen::indicator_shown(K::Menu) ? "OUTER KEPT" : "OUTER GONE");
  kit::read_key();
  return 0;
}

// Each tick the box waits for becomes a key to wait for, and the ticks waited so far are
// shown on row 20.
int g_ticks = 0;
void tick_by_key(int ticks) {
  g_ticks += ticks;
  say(20, "TICKS " + std::to_string(g_ticks));
  kit::read_key();
}

int grow() {
  screen::set_tick_wait(tick_by_key);
  screen::UI_attention("Grown");
  screen::set_tick_wait(nullptr);
  say(20, "GROWN " + std::to_string(g_ticks));
  kit::read_key();
  return 0;
}

int bars() {
  auto ran = [](const char* what) {
    return [what] {
      say(20, std::string("RAN ") + what);
      return 0;
    };
  };
  int code = screen::run_disposition_bar(ran("BROWSE"), ran("PRINT"), ran("FILE"));
  say(21, "DISPOSITION LEFT " + std::to_string(code));
  code = screen::run_rxtx_mode_bar(ran("RX"), ran("TX"));
  say(21, "MODE LEFT " + std::to_string(code));
  kit::read_key();
  return 0;
}

int title(bool colour) {
  screen::UI_title(1, screen::kRelease);
  screen::UI_indicator(screen::IndicatorKind::Disk, true);
  kit::read_key();
  screen::UI_set_colour(colour);
  kit::read_key();
  screen::UI_indicator(screen::IndicatorKind::Disk, false);
  screen::UI_title(0, screen::kRelease);
  kit::read_key();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  const bool colour = argc > 2 && std::string_view(argv[2]) == "colour";
  std::string why;
  if (screen::UI_init_screen(colour && scenario != "title", why) != kOk) {
    std::fprintf(stderr, "shelldemo: %s\n", why.c_str());
    return 1;
  }
  screen::UI_init_help("arv.hlp");
  screen::UI_init_choices("arv.chl");
  screen::UI_default_form1();
  screen::UI_init_indicators();
  int rc = 2;
  if (scenario == "range") rc = range();
  if (scenario == "boxes") rc = boxes();
  if (scenario == "indicators") rc = indicators();
  if (scenario == "title") rc = title(colour);
  if (scenario == "bars") rc = bars();
  if (scenario == "grow") rc = grow();
  screen::UI_end_screen();
  return rc;
}
