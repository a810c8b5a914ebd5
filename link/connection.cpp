#include "link/connection.h"

#include "link/commands.h"
#include "link/port_setup.h"
#include "radio/ident_state.h"

namespace comm {

int RC1_connection(Link* link, bool with_identification, const ConnectionUi& ui,
                   const std::function<int(Link*)>& work) {
  const auto attention = [&ui](const std::string& message, const std::string& second) {
    if (ui.attention) ui.attention(message, second);
  };
  const auto indicator = [&ui](bool on) {
    if (ui.comm_indicator) ui.comm_indicator(on);
  };
  if (!comm_ready() || !link) {
    attention(kNoRadioMessage, "");
    return 0;
  }
  indicator(true);
  const std::uint8_t* identification =
      with_identification && radio::RD_valid() ? radio::RD_block() : nullptr;
  Status status = kOk;
  RC1_init(link, identification, status);
  int code = 0;
  if (status != kOk) {
    attention(kNoRadioMessage, trace_line("RC1_init", status));
  } else if (work) {
    code = work(link);
  }
  Status term = kOk;
  RC1_term(link, term);
  indicator(false);
  return code;
}

}  // namespace comm
