// The long-lived objects of one run, built at start-up in a fixed order and released at
// shutdown in nearly the reverse order.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/setup.h"
#include "channels/ctcss.h"
#include "groups/ui/group_form.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "image/ui/manual_form.h"
#include "link/link.h"
#include "link/workspace.h"
#include "reports/printer.h"
#include "screen/screen.h"

namespace app {

// What a fatal start-up failure reports: the message line and the failing status.
struct StartupFailure {
  std::string message;
  Status status = kOk;
};

// A recovery file a start told of, as it was then: a file that has since taken its name is
// another one (its inode may be the same number again, its change time is not).
struct RecoveryFileSeen {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const RecoveryFileSeen&) const = default;
};

// Owned by main from start-up to shutdown; the menu handlers are given its parts.
struct RunState {
  CommandLine command_line;
  image::ModelTablePtr model_table;
  channels::CtcssTablePtr ctcss;
  comm::Workspace ws;        // the configuration image, its state, settings and link
  image::PromPtr rxtx_prom;  // 0x20 bytes, fill 0xFF: the RX/TX test channel
  bool rxtx_defined = false;
  image::ui::ManualPosition manual;              // where the Manual command opens next
  groups::ui::GroupPosition groups;              // the group the Groups command opens on
  std::vector<RecoveryFileSeen> recovery_files;  // told of at start-up
  std::chrono::milliseconds queue_limit = reports::kQueueLimit;  // how long Print waits for
                                                                 // the print queue
};

// Steps of start-up that create objects. Each returns false with `failure` filled when the
// run cannot go on. Creators are injectable so that tests can make any step fail.
struct Creators {
  std::function<image::ModelTablePtr(Status&)> model_table = image::MTAB_init;
  std::function<channels::CtcssTablePtr(Status&)> ctcss = channels::CT_init;
  std::function<image::PromPtr(std::uint32_t, std::uint8_t, Status&)> prom = image::PROM_creat;
  std::function<bool(comm::Workspace&, Status&)> settings = setup_start;
  screen::ReportBufferMaker report_buffer;  // empty: the usual buffer
};

bool create_tables(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_configuration(RunState& run, const Creators& creators, StartupFailure& failure);
bool create_rxtx(RunState& run, const Creators& creators, StartupFailure& failure);
// Releases in the shutdown order: RX/TX image, configuration image, model table.
void release(RunState& run);

}  // namespace app
