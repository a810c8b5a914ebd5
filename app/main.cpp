// arv: programs the configuration PROM of a land-mobile FM radio from a text terminal.
//
// Start-up builds the run's objects in a fixed order (the numbered steps below), shows the
// title box, then hands the screen to the main menu until Quit; shutdown releases everything
// in nearly the reverse order. A fatal failure at start-up shows the ATTENTION box with its
// message and status, gives the terminal back and exits with status 1.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/handlers.h"
#include "app/menu.h"
#include "app/recovery.h"
#include "app/run.h"
#include "app/setup.h"
#include "app/test_hooks.h"
#include "app/usage.h"
#include "cli/cli.h"
#include "image/record_file.h"
#include "image/settings.h"
#include "image/ui/file_commands.h"
#include "kit/data_files.h"
#include "kit/help.h"
#include "link/port_setup.h"
#include "port/trace_port.h"
#include "screen/boxes.h"
#include "screen/screen.h"
#include "screen/status_panel.h"
#include "screen/trace.h"
#include "sim/sim_port.h"

namespace {

// A fatal start-up failure once the screen exists: the message and "%04X", a key, the
// terminal given back.
int fatal(const std::string& message, Status status) {
  char code[8];
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(status));
  screen::UI_attention(message, code);
  screen::UI_end_screen();
  return 1;
}

int fatal(const app::StartupFailure& failure) {
  return fatal(failure.message, failure.status);
}

// What a subcommand reads from outside: the environment, the data files, the setup's port.
cli::Environment subcommand_environment() {
  cli::Environment env;
  env.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  env.data_path = kit::data_file_path;
  env.default_port = [] {
    Status st = kOk;
    image::SettingsPtr settings = image::SET_creat(st);
    if (!settings) return 0;
    image::SET_load(settings.get(), image::kSetupFileName, st);
    return image::SET_port(settings.get());
  };
  env.wall_clock = [] { return std::time(nullptr); };
  env.err_is_terminal = isatty(STDERR_FILENO) == 1;
  env.catch_signals = true;
  return env;
}

// The port opener of the screen: the program's ports, each traced to the file --trace or
// ARV_TRACE names (`sink`). A trace that cannot be opened is told once the screen is up; one
// that stops being written, when the screen has ended.
comm::PortOpener screen_port_opener(const std::string& trace, std::string& trace_error,
                                    std::shared_ptr<port::TraceSink>& sink) {
  const char* from_env = std::getenv("ARV_TRACE");
  const std::string path = !trace.empty() ? trace : (from_env ? from_env : "");
  if (!path.empty()) sink = port::TraceSink::open(path, trace_error);
  return sim::program_ports().opener(sink);
}

// After the screen: a trace that stopped being written on the way says where and why.
void tell_trace_failure(const std::shared_ptr<port::TraceSink>& sink) {
  if (!sink || !sink->failed()) return;
  image::FileReport report;
  report.writing = true;
  report.error = sink->error();
  std::fprintf(stderr, "arv: the serial trace stopped being written: %s: %s\n",
               sink->path().c_str(),
               image::file_failure_reason(image::kIhWriteFailed, report).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // 0. A subcommand (upload, download, verify, diff, ports) runs without the screen.
  if (argc > 1 && cli::is_subcommand(argv[1])) {
    return cli::run(std::vector<std::string_view>(argv + 1, argv + argc), subcommand_environment());
  }
  app::start_test_seams();
  app::RunState run;
  const app::Creators creators = app::test_creators();
  app::StartupFailure failure;

  // 1. The command line.
  run.command_line = app::scan_command_line(std::vector<std::string_view>(argv + 1, argv + argc));
  //    --help and --version answer on standard output and leave; no terminal is needed.
  if (run.command_line.help || run.command_line.version) {
    const auto env = [](const char* name) -> const char* { return std::getenv(name); };
    const std::string text =
        run.command_line.help ? app::usage_text(env, kit::data_file_path) : app::version_text(env);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // 2. The release text, for the title box.
  screen::set_trace(screen::kRelease);
  // Before the screen: SIGPIPE ignored, and the signals that end the run made to give the
  // terminal back (keeping unsaved edits on SIGHUP and SIGTERM; app/recovery.h). Installed
  // first, ncurses leaves them to the program.
  app::install_signal_handling(run);
  // 3. The screen, monochrome until the settings say otherwise. Before it exists a failure
  //    can only be told on stderr. The user's locale tells curses the terminal's character
  //    set (line drawing on a UTF-8 console); numbers keep the decimal point whatever it says.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  std::string why;
  if (screen::UI_init_screen(false, why) != kOk) {
    std::fprintf(stderr, "arv: %s\n", why.c_str());
    return 1;
  }
  // 4. The title box.
  screen::UI_title(1, screen::trace());
  // 5. Help texts and choice lists.
  if (Status st = screen::UI_init_help("arv.hlp"); st != kOk) {
    return fatal("Problem initializing Help System.", st);
  }
  if (Status st = screen::UI_init_choices("arv.chl"); st != kOk) {
    return fatal("Problem initializing Choice Lists.", st);
  }
  // 6. The default form windows and the report window.
  screen::UI_default_form1();
  screen::UI_default_form2();
  if (Status st = screen::UI_init_report(creators.report_buffer); st != kOk) {
    return fatal("Problem initializing Reports.", st);
  }
  // 7. The activity indicators and the PLEASE WAIT box.
  screen::UI_init_indicators();
  // 8. The settings object with its defaults, then arv.cfg ("Problem with Settings."
  //    when the object cannot be made; a missing arv.cfg is silent).
  if (Status st = kOk; !creators.settings(run.ws, st)) {
    return fatal("Problem with Settings.", st);
  }
  // 9. The colour table and the bell from the settings.
  app::apply_settings(run.ws);
  // 10. The model table, then the CTCSS table.
  if (!app::create_tables(run, creators, failure)) return fatal(failure);
  // 11. The configuration image, its extent the whole image.
  if (!app::create_configuration(run, creators, failure)) return fatal(failure);
  // 12. The defaults file arv.clr into the configuration image with PR1_lff; on failure the
  //     ATTENTION box 'Unable to initialize with "arv.clr"' / "PR1_lff", and the run goes on
  //     with whatever the image now holds.
  image::ui::load_defaults_at_startup(run.ws.configuration.get());
  // 13. All five change flags false.
  run.ws.note(image::FlagEvent::StartUp);
  // 14. The RX/TX test image; the test channel not defined.
  if (!app::create_rxtx(run, creators, failure)) return fatal(failure);
  // 15. The serial port object and its port from the settings; its ready flag (comm_ready)
  //     tells whether it opened. A port that does not open is told once, with the device and the
  //     reason. Its ports, now and after Setup, are serial devices, or the simulated radio for a
  //     COM number set to "sim". With --trace or ARV_TRACE, every port's traffic is traced to that
  //     file.
  std::shared_ptr<port::TraceSink> trace_sink;
  {
    std::string trace_error;
    comm::PortOpener opener = screen_port_opener(run.command_line.trace, trace_error, trace_sink);
    if (!trace_error.empty())
      screen::UI_attention("Unable to write the serial trace.", trace_error);
    const comm::PortOutcome port = comm::LINK_startup(
        run.ws.link, static_cast<std::uint16_t>(image::SET_port(run.ws.settings.get())),
        std::move(opener));
    if (!port.message.empty()) screen::UI_attention(port.message, port.reason);
  }
  // The recovery files left by runs that a signal ended are told of.
  app::tell_of_recovery_files(run);
  app::apply_test_state(run.ws);
  run.queue_limit = app::queue_limit(reports::kQueueLimit);
  // 16. The title box goes; the main screen with its foot lines.
  screen::UI_title(0, screen::kRelease);
  // 17. The status panel.
  screen::UI_status(run.ws);
  // 18. The main menu, until Quit.
  app::UI_main_menu(run.command_line.model_table, app::command_handlers(run));
  // Nothing unsaved: the recovery files told of at start-up are done with.
  app::after_quit(run);

  // Shutdown: close the serial port and release its object, then the rest.
  comm::LINK_shutdown(run.ws.link);
  app::release(run);        // RX/TX image, configuration image, CTCSS and model tables
  app::setup_end(run.ws);   // the settings object (the settings are not written back here)
  screen::UI_end_screen();  // report window, form windows, boxes, main window; the terminal
  tell_trace_failure(trace_sink);
  return 0;
}
