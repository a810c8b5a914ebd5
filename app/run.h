// The long-lived objects of one run, built at start-up in a fixed order and released at
// shutdown in nearly the reverse order.
#pragma once

#include <functional>
#include <string>

#include "app/command_line.h"
#include "app/setup.h"
#include "channels/ctcss.h"
#include "groups/ui/group_form.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "image/ui/manual_form.h"
#include "link/link.h"
#include "screen/screen.h"

namespace app {

// What a fatal start-up failure reports: the message line and the failing status.
struct StartupFailure {
  std::string message;
  Status status = kOk;
};

struct RunState {
  CommandLine command_line;
  image::ModelTablePtr model_table;
  channels::CtcssTablePtr ctcss;
  image::PromPtr configuration;  // 0x2000 bytes, fill 0xFF, extent the whole image
  image::PromPtr rxtx_prom;      // 0x20 bytes, fill 0xFF: the RX/TX test channel
  bool rxtx_defined = false;
  comm::LinkPtr link;  // the serial link; comm::comm_ready() tells whether its port is open
  image::ui::ManualPosition manual;  // where the Manual command opens next
  groups::ui::GroupPosition groups;  // the group the Groups command opens on
};

// The run's objects, for the menu handlers (which take nothing). Built by main at start-up.
RunState& the_run();

// Steps of start-up that create objects. Each returns false with `failure` filled when the
// run cannot go on. Creators are injectable so that tests can make any step fail.
struct Creators {
  std::function<image::ModelTablePtr(Status&)> model_table = image::MTAB_init;
  std::function<channels::CtcssTablePtr(Status&)> ctcss = channels::CT_init;
  std::function<image::PromPtr(std::uint32_t, std::uint8_t, Status&)> prom = image::PROM_creat;
  std::function<bool(Status&)> settings = setup_start;
  screen::ReportBufferMaker report_buffer;  // empty: the usual buffer
};

bool create_tables(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_configuration(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_rxtx(RunState& run, const Creators& creators, StartupFailure& failure);
// Releases in the shutdown order: RX/TX image, configuration image, model table.
void release(RunState& run);

}  // namespace app
