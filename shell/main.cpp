// arv: programs the configuration PROM of a land-mobile FM radio from a text terminal.
#include <cstdio>
#include <string_view>
#include <vector>

#include "image/change_flags.h"
#include "shell/run.h"

namespace {

constexpr const char* kRelease = "Release 1.11   6 April, 1990";

// Writes the message on one line and the status as four hex digits on the next, so status 1 prints
// as 0001. The returned 1 becomes the exit status.
int fail(const shell::StartupFailure& failure) {
  std::fprintf(stderr, "arv: %s\n%04X\n", failure.message.c_str(),
               static_cast<unsigned>(failure.status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  shell::RunState run;
  // Starts at argv + 1 to leave out the program name.
  run.command_line = shell::scan_command_line(std::vector<std::string_view>(argv + 1, argv + argc));
  shell::Creators creators;
  shell::StartupFailure failure;
  if (!shell::create_tables(run, creators, failure)) return fail(failure);
  if (!shell::create_configuration(run, creators, failure)) return fail(failure);
  // Noted once the configuration exists and before the create_rxtx step.
  image::note(image::FlagEvent::StartUp);
  if (!shell::create_rxtx(run, creators, failure)) return fail(failure);
  std::printf("arv %s: the screens are not built yet.\n", kRelease);
  shell::release(run);
  return 0;
}
