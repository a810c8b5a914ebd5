#include "link/connection.h"

#include "link/commands.h"
#include "link/plain_words.h"

namespace comm {

std::string connecting_text(const Link& link) {
  std::string text = "Connecting to the radio on COM" + std::to_string(link.port_number + 1);
  if (link.device == "sim") {
    text += " (simulated radio)";
  } else if (!link.device.empty()) {
    text += " (" + link.device + ")";
  }
  return text + "...";
}

int RC1_connection(Link* link, const std::uint8_t* identification, const ConnectionUi& ui,
                   const std::function<int(Link*)>& work) {
  const auto attention = [&ui](const std::string& message, const std::string& second,
                               Status status) {
    if (ui.attention) ui.attention(message, second, std::string(plain_words(status)));
  };
  const auto indicator = [&ui](bool on) {
    if (ui.comm_indicator) ui.comm_indicator(on);
  };
  if (!link || !link->ready) {
    attention(kNoRadioMessage, "", kLinkOpenFailed);
    return 0;
  }
  indicator(true);
  Status status = kOk;
  if (ui.wait_begin) ui.wait_begin(connecting_text(*link));
  RC1_init(link, identification, status);
  if (ui.wait_end) ui.wait_end();
  int code = 0;
  if (status != kOk) {
    attention(kNoRadioMessage, trace_line("RC1_init", status), status);
  } else if (work) {
    code = work(link);
  }
  Status term = kOk;
  RC1_term(link, term);
  indicator(false);
  return code;
}

}  // namespace comm
