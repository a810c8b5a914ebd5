// The Channels command through the real program: a run that has loaded a configuration of a
// model the table knows, the CHANNEL DATA FORM's rows on the screen, and the image read back
// through a saved file and decoded with the channel codec.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "radio/synthesizer.h"
#include "tests/e2e/files/e2e_files.h"

namespace e2e {

// A VHF model (136 to 160 MHz, low-side injection) whose block is given a 12.5 kHz channel
// step; the seventh character says whether its control head shows names ('2') or not.
struct Model {
  const char* number = "47-3102A";
  std::uint16_t reference = 125;
};

// The configuration image the test loads: the defaults file with the model's block.
std::vector<std::uint8_t> model_image(const Model& model);
// The band the program takes from that block.
radio::Band model_band(const Model& model);

// Channel `number` of an image, decoded and converted for display with `band`.
channels::ChannelFields channel_of(const std::vector<std::uint8_t>& image, int number,
                                   const radio::Band& band);
// The channel table of an image.
channels::ChannelTable table_of(const std::vector<std::uint8_t>& image);

// The screen row of the first text `label` starts, or -1.
int row_of(harness::Session& s, const std::string& label);

class ChannelsRun {
 public:
  // Starts arv (with `options`), loads `image` as "radio.cfg" and waits for the status panel
  // to show it.
  explicit ChannelsRun(const Model& model, std::vector<std::uint8_t> image = {},
                       const StartOptions& options = {});
  harness::Session& s() { return run_.session(); }
  const std::string& dir() const { return run_.dir(); }
  const std::vector<std::uint8_t>& loaded() const { return loaded_; }
  const Model& model() const { return model_; }

  // Edit / Channels (from the top bar, or `again` from the Edit bar a command left the user
  // on), until the form shows channel 1.
  void open_form(bool again = false);
  // The input area of the field labelled `label` (its row's text from its input column).
  std::string field(const std::string& label, int width);
  // Waits until the field labelled `label` shows `text` at its input column.
  bool wait_field(const std::string& label, const std::string& text);
  // Waits until the form shows channel `number`.
  bool wait_channel(int number);
  // Waits until the cursor has left the field labelled `label`.
  bool wait_until_left(const std::string& label);
  // Moves the cursor field by field (Up or Down) until it is in the field labelled `label`.
  void go_to(const std::string& label);
  // Types a value into the field labelled `label` and presses Enter.
  void enter(const std::string& label, const std::string& value);
  // Waits for the one-line message at the bottom and presses a key to take it away.
  void expect_message(const std::string& text);
  // File / Save as `name` (answering "current" with OK when asked) and the bytes written.
  std::vector<std::uint8_t> save(const std::string& name, bool current);

  // Screen column of an input area given its window column.
  static int col(int window_col) { return 1 + window_col; }

 private:
  ArvRun run_;
  Model model_;
  std::vector<std::uint8_t> loaded_;
};

}  // namespace e2e
