/*
 * One radio command's session is wrapped here: the ready test, the indicator, the start of the
 * connection, the caller's work and the ending, in that order. Every failure found here goes to
 * the dialog, and the caller gets only a menu code.
 */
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

int RC1_connection(Link* link, const std::uint8_t* identification, base::Dialog& dialog,
                   const std::function<int(Link*)>& work) {
  if (!link || !link->ready) {
    dialog.attention(kNoRadioMessage, "", plain_words(kLinkOpenFailed));
    return 0;
  }
  dialog.indicator(base::Indicator::Comm, true);
  Status status = kOk;
  {
    // The inner block destroys the box before the failure message or the work can use the dialog.
    const base::WaitBox box(dialog, connecting_text(*link));
    RC1_init(link, identification, status);
  }
  int code = 0;
  if (status != kOk) {
    dialog.failure(kNoRadioMessage, trace_line("RC1_init", status), failure_words(link, status));
  } else if (work) {
    code = work(link);
  }
  // The connection is ended after a failed RC1_init too, and its status goes into a separate
  // variable, so it cannot change the result.
  Status term = kOk;
  RC1_term(link, term);
  dialog.indicator(base::Indicator::Comm, false);
  return code;
}

}  // namespace comm
