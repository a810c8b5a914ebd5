// The connection procedure every radio command runs inside: the comm_ready test (the link's
// ready flag), the COMM indicator, RC1_init (with the identification block the command gives:
// its workspace's while the model number is valid, when the command wants one), the
// command's own work, RC1_term. The user is reached only through the dialog, so the
// procedure runs without a terminal in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/dialog.h"
#include "link/link.h"

namespace comm {

constexpr const char* kNoRadioMessage = "Unable to communicate with radio.";

// "Connecting to the radio on COM1 (/dev/ttyUSB0)...": the port and the device it stands
// for ("simulated radio" for sim).
std::string connecting_text(const Link& link);

// Returns the work's menu code, or 0 when the port is not ready or RC1_init failed (both
// told in an ATTENTION box, the latter as a failure with the trace line "RC1_init(%04X)", once
// the connection has ended). The COMM indicator is up for the whole procedure, and the PLEASE
// WAIT box with connecting_text while RC1_init runs, which takes up to the character time-out
// when the radio does not answer.
int RC1_connection(Link* link, const std::uint8_t* identification, base::Dialog& dialog,
                   const std::function<int(Link*)>& work);

// A command's dialog while it may hold a connection: the ATTENTION boxes (which wait for a
// key) are held, and shown in their order once the object goes (after the command's
// RC1_connection has ended the connection), so that the radio is never kept connected while
// the user reads. Everything else passes through as it comes: the questions that decide how
// the work goes on, the trace buffer, progress, indicators, the status panel, the keyboard.
class HeldDialog final : public base::Dialog {
 public:
  explicit HeldDialog(base::Dialog& inner) : inner_(inner) {}
  ~HeldDialog() override;
  HeldDialog(const HeldDialog&) = delete;
  HeldDialog& operator=(const HeldDialog&) = delete;

  void attention(std::string_view message, std::string_view second = {},
                 std::string_view words = {}) override {
    held_.push_back({std::string(message), std::string(second), std::string(words)});
  }
  bool advise(std::string_view question) override { return inner_.advise(question); }
  void trace(std::string_view line) override { inner_.trace(line); }
  void progress(std::uint32_t done, std::uint32_t total) override { inner_.progress(done, total); }
  void indicator(base::Indicator kind, bool on) override { inner_.indicator(kind, on); }
  void status_changed() override { inner_.status_changed(); }
  bool cancel_requested() override { return inner_.cancel_requested(); }
  bool key_pressed() override { return inner_.key_pressed(); }
  int read_key() override { return inner_.read_key(); }

 protected:
  void wait_begin(std::string_view text) override;
  void wait_end() override;

 private:
  struct Box {
    std::string message, second, words;
  };
  base::Dialog& inner_;
  std::vector<Box> held_;
  std::vector<std::unique_ptr<base::WaitBox>> boxes_;  // the PLEASE WAIT boxes up, in order
};

}  // namespace comm
