// The long-lived objects of one run, built at start-up in a fixed order and released at
// shutdown in nearly the reverse order.
#pragma once

#include <functional>
#include <string>

#include "app/command_line.h"
#include "channels/ctcss.h"
#include "groups/ui/group_form.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "image/ui/manual_form.h"
#include "link/link.h"
#include "link/workspace.h"

namespace app {

// What a fatal start-up failure reports: the message line and the failing status.
struct StartupFailure {
  std::string message;
  Status status = kOk;
};

// Owned by main from start-up to shutdown; the menu handlers are given its parts.
struct RunState {
  CommandLine command_line;
  image::ModelTablePtr model_table;
  channels::CtcssTablePtr ctcss;
  comm::Workspace ws;        // the configuration image, its state, settings and link
  image::PromPtr rxtx_prom;  // 0x20 bytes, fill 0xFF: the RX/TX test channel
  bool rxtx_defined = false;
  image::ui::ManualPosition manual;  // where the Manual command opens next
  groups::ui::GroupPosition groups;  // the group the Groups command opens on
};

// Steps of start-up that create objects. Each returns false with `failure` filled when the
// run cannot go on. Creators are injectable so that tests can make any step fail.
struct Creators {
  std::function<image::ModelTablePtr(Status&)> model_table = image::MTAB_init;
  std::function<channels::CtcssTablePtr(Status&)> ctcss = channels::CT_init;
  std::function<image::PromPtr(std::uint32_t, std::uint8_t, Status&)> prom = image::PROM_creat;
};

bool create_tables(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_configuration(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_rxtx(RunState& run, const Creators& creators, StartupFailure& failure);
// Releases in the shutdown order: RX/TX image, configuration image, model table.
void release(RunState& run);

}  // namespace app
