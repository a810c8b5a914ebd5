/*
 * Drives the channel form of the running program from tests and decodes the images that go in and
 * come out. The helpers outside the class build an image and a band for a model and read channels
 * back with the codecs, without the screen. A ChannelsRun loads its image through the File menu
 * when constructed; after that a test calls open_form, works on fields, leaves the form and calls
 * save. The field methods find a row by its label and wait for the screen to settle, because keys
 * and drawing are not in step.
 */
#include "tests/e2e/channels/channel_fixture.h"

#include <cstring>
#include <map>
#include <utility>

#include "image/address_map.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "radio/ident_codec.h"
#include "tests/dialog/recording_dialog.h"

namespace e2e {

using harness::Key;
using harness::Session;

namespace {

// The length goes through a 16-bit cast, so `bytes` must stay below 65536; an image of 0x2000
// bytes fits easily.
image::PromPtr prom_of(const std::vector<std::uint8_t>& bytes) {
  Status st = kOk;
  image::PromPtr prom = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  EXPECT_EQ(st, kOk);
  image::PROM_write(prom.get(), bytes.data(), 0, static_cast<std::uint16_t>(bytes.size()), st);
  EXPECT_EQ(st, kOk);
  return prom;
}

// The table is static, so it is built once and the returned reference stays good after the call.
const image::ModelRow& row_for(const char* model) {
  static Status st = kOk;
  static image::ModelTablePtr table = image::MTAB_init(st);
  const image::ModelRow* row = image::MTAB_lookup(table.get(), model, st);
  EXPECT_EQ(st, image::kMtabFound) << model << " is not a model of the table";
  return *row;
}

// Window column of each field's input area.
int input_col(const std::string& label) {
  static const std::map<std::string, int> cols = {
      {"Channel Number", 37},
      {"Channel Name", 37},
      {"Burst Frequency (Hz)", 39},
      {"Burst Duration (sec)", 42},
  };
  const auto it = cols.find(label);
  // Labels that are not listed have their input at column 40.
  return it == cols.end() ? 40 : it->second;
}

// A Y/N answer sits between two blanks: the cursor is on the middle one.
int answer_offset(const std::string& label) {
  return label == "PTT Burst Tone Enable" || label == "Transpond Tone Enable" ||
                 label == "Scrambler"
             ? 1
             : 0;
}

}  // namespace

std::vector<std::uint8_t> model_image(const Model& model) {
  std::vector<std::uint8_t> bytes = image_of(read_file(shipped("arv.clr")));
  image::PromPtr prom = prom_of(bytes);
  test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
  radio::IdentStorePtr store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr fields;
  EXPECT_TRUE(radio::RD_creat(prom.get(), store, record, fields, quiet));
  radio::RD_from_model(*record, row_for(model.number));
  // Set after RD_from_model, so that the reference under test replaces the one from the row;
  // model_band uses the same value.
  record->reference = model.reference;
  radio::RD_encode(*store, *record);
  // RD_encode has written through the store into the image, so the result is copied from there
  // while prom is still alive.
  const std::uint8_t* p = image::PROM_ptr(prom.get(), 0);
  return {p, p + image::kImageSize};
}

// The limits turn whole megahertz into the 100 Hz units of the channel frequencies: 450 becomes
// 4500000.
radio::Band model_band(const Model& model) {
  const image::ModelRow& row = row_for(model.number);
  return {.synthesizer = {model.reference, row.format == radio::kDualModulusFormat},
          .rx_offset = row.rx_offset,
          .tx_offset = row.tx_offset,
          .lower_limit = static_cast<std::uint32_t>(std::stoi(row.band_low) * 10000),
          .upper_limit = static_cast<std::uint32_t>(std::stoi(row.band_high) * 10000)};
}

channels::ChannelTable table_of(const std::vector<std::uint8_t>& image) {
  image::PromPtr prom = prom_of(image);
  Status st = kOk;
  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  // An empty band will do, as only the decoded entries are returned and the fields are dropped;
  // channel_of makes fields with the caller's band.
  EXPECT_TRUE(channels::CH_creat(prom.get(), image::kChannelBase, image::kCheckBase,
                                 image::kChannelCount, ctcss.get(), radio::Band{}, store, table,
                                 fields, quiet));
  return *table;
}

channels::ChannelFields channel_of(const std::vector<std::uint8_t>& image, int number,
                                   const radio::Band& band) {
  Status st = kOk;
  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  const channels::ChannelTable table = table_of(image);
  channels::ChannelFields fields;
  // Channel numbers start at 1. For 0 the index wraps to a huge value and at() throws.
  channels::CH_to_fld(fields, table.at(static_cast<std::size_t>(number - 1)), ctcss.get(), band);
  return fields;
}

// Gives the topmost row that contains the label, so a label must not also occur in a row above the
// one meant.
int row_of(Session& s, const std::string& label) {
  for (int r = 0; r < s.rows(); ++r) {
    if (s.row(r).find(label) != std::string::npos) return r;
  }
  return -1;
}

// An empty image stands for the model's own from model_image. The file must be on disk before the
// Load command asks for it. The checks are EXPECTs because GoogleTest's fatal assertions return
// and cannot be used in a constructor.
ChannelsRun::ChannelsRun(const Model& model, std::vector<std::uint8_t> image,
                         const StartOptions& options)
    : run_(options), model_(model), loaded_(image.empty() ? model_image(model) : image) {
  write_file(run_.dir() + "/radio.cfg", records_of(loaded_));
  open_menu(s(), {"File", "Load"});
  enter_file_name(s(), "Load from disk using filename:", "radio.cfg");
  EXPECT_TRUE(s().wait_for("File and Local Configuration Data Same")) << s().dump();
  EXPECT_TRUE(s().wait_for(model.number)) << "the model is known: " << s().dump();
}

// Set `again` for a second visit: the command ends on the Edit bar, where only Channels is left to
// choose.
void ChannelsRun::open_form(bool again) {
  if (again) {
    ASSERT_TRUE(on_bar(s(), "Edit:")) << "the command left the user on the Edit bar";
    open_menu(s(), {"Channels"});
  } else {
    open_menu(s(), {"Edit", "Channels"});
  }
  ASSERT_TRUE(s().wait_for(" CHANNEL DATA FORM ")) << s().dump();
  ASSERT_TRUE(wait_channel(1));
  ASSERT_TRUE(s().wait_for("<F10> Normal Exit   <Esc> Abort Changes ")) << s().dump();
  ASSERT_TRUE(s().wait_idle());  // the whole form drawn
}

std::string ChannelsRun::field(const std::string& label, int width) {
  const int r = row_of(s(), label);
  // Returns a text that names the label instead of failing here, so the caller's comparison shows
  // what was missing.
  if (r < 0) return "(no row " + label + ")";
  return s().text(r, col(input_col(label)), width);
}

// Looks the row up anew on each poll, as the form may not be drawn yet. Only as many cells as
// `text` has are compared, so waiting for "12" is also met by "125".
bool ChannelsRun::wait_field(const std::string& label, const std::string& text) {
  return s().wait_until(
      [&](Session& x) {
        const int r = row_of(x, label);
        return r >= 0 && x.text(r, col(input_col(label)), static_cast<int>(text.size())) == text;
      },
      label + " showing \"" + text + "\"");
}

bool ChannelsRun::wait_channel(int number) {
  const std::string shown = std::to_string(number);
  // The number is right-aligned in three cells, 7 as two blanks and a 7; it must not have more
  // than three digits.
  return wait_field("Channel Number", std::string(3 - shown.size(), ' ') + shown);
}

bool ChannelsRun::wait_until_left(const std::string& label) {
  return s().wait_until(
      [&](Session& x) {
        const int r = row_of(x, label);
        return r >= 0 &&
               x.cursor() != std::make_pair(r, col(input_col(label)) + answer_offset(label));
      },
      "the cursor out of " + label);
}

void ChannelsRun::go_to(const std::string& label) {
  ASSERT_TRUE(s().wait_idle());  // keys sent before have moved the cursor where they move it
  const int target = row_of(s(), label);
  ASSERT_GE(target, 0) << "no row " << label << "\n" << s().dump();
  const std::pair<int, int> there{target, col(input_col(label)) + answer_offset(label)};
  // Moves one row per key, up when the cursor is below the target and down otherwise. The limit of
  // 20 ends the search if the cursor never arrives, and the check after the loop then fails with a
  // screen dump.
  for (int moves = 0; moves < 20 && s().cursor() != there; ++moves) {
    const auto before = s().cursor();
    s().press(before.first > target ? Key::Up : Key::Down);
    s().wait_until([&](Session& x) { return x.cursor() != before; }, "the cursor moving");
    // Drawing moves the terminal's cursor on its way: only where it rests counts.
    ASSERT_TRUE(s().wait_idle());
  }
  ASSERT_TRUE(
      s().wait_until([&](Session& x) { return x.cursor() == there; }, "the cursor in " + label))
      << s().dump();
}

// Does not wait for the program to react; a test follows it with wait_field, wait_until_left or
// expect_message.
void ChannelsRun::enter(const std::string& label, const std::string& value) {
  go_to(label);
  s().keys(value);
  s().press(Key::Enter);
}

void ChannelsRun::expect_message(const std::string& text) {
  ASSERT_TRUE(s().wait_for(text)) << s().dump();
  s().keys(" ");
  // Waits until the message is gone, so that the next keys reach the form and not the message.
  ASSERT_TRUE(s().wait_gone(text)) << s().dump();
}

// Call it once the form is closed. `current` says that the data still equals the loaded file, in
// which case the program asks before saving and gets a yes. The saved file is read back and
// returned as an image.
std::vector<std::uint8_t> ChannelsRun::save(const std::string& name, bool current) {
  // The command leaves the user on the Edit bar; Esc goes back to the top bar.
  EXPECT_TRUE(on_bar(s(), "Edit:")) << s().dump();
  s().press(Key::Esc);
  EXPECT_TRUE(on_bar(s(), "Command:")) << s().dump();
  open_menu(s(), {"File", "Save"});
  if (current) answer(s(), "File is current with PROM data!  Save anyway?", true);
  enter_file_name(s(), "Save to disk using filename:", name);
  EXPECT_TRUE(s().wait_for("File and Local Configuration Data Same")) << s().dump();
  // Loading ends with the same words as saving, so the file name is awaited as well.
  EXPECT_TRUE(s().wait_for(name));
  return image_of(read_file(run_.dir() + "/" + name));
}

}  // namespace e2e
