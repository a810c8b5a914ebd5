/*
 * Statuses of failed exchanges become one line of advice for the user. A fixed table pairs each
 * status with its words, and failure_words prefers the open port's own account of the trouble to
 * that table.
 */
#include "link/plain_words.h"

#include "link/commands.h"
#include "link/link.h"

namespace comm {
namespace {

struct Meaning {
  Status status;
  const char* words;
};

// clang-format off
constexpr Meaning kMeanings[] = {
    {kLinkRxError,     "The line is noisy: check the cable."},
    {kLinkRxTimeout,   "The radio stopped answering: check the cable and the radio's power."},
    {kLinkBadChecksum, "A reply from the radio arrived garbled: check the cable."},
    {kLinkTxTimeout,   "The serial port does not send: check the port in Setup."},
    {kLinkNoCts,       "The radio does not answer: check the cable, the radio's power and the port in Setup."},
    {kLinkCtsStuck,    "The radio keeps its CTS line up: check the cable, then switch the radio off and on."},
    {kLinkOpenFailed,  "The serial port is not open: choose one that works in Setup."},
    {kReadWrongCount,  "The radio sent a reply of the wrong length: try again."},
};
// clang-format on

}  // namespace

std::string failure_words(const Link* link, Status status) {
  // A null link or one without a port goes straight to the table.
  if (link && link->port) {
    std::string trouble = link->port->trouble();
    if (!trouble.empty()) return trouble + ": check the server and the network.";
  }
  return std::string(plain_words(status));
}

std::string_view plain_words(Status status) {
  // kLinkStopped has the same value as kLinkRxTimeout, so a stopped transfer finds the line about
  // the radio that stopped answering.
  for (const Meaning& m : kMeanings) {
    if (m.status == status) return m.words;
  }
  return {};
}

}  // namespace comm
