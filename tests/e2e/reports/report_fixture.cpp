/*
 * Supplies both sides of the report tests: steps that drive the running program through its menus,
 * and the text it should produce, worked out in the test process from the same image bytes. The
 * driving steps build on each other: load_image leaves the Command bar idle, open_report goes on
 * from there to the Disposition bar, and save_report needs that bar. expected_lines decodes the
 * bytes and runs the report builders, and file_text and printout turn its lines into what a saved
 * file or a printer should hold.
 */
#include "tests/e2e/reports/report_fixture.h"

#include <filesystem>

#include "channels/channel_codec.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "reports/printer.h"
#include "reports/report_text.h"
#include "tests/dialog/recording_dialog.h"

namespace e2e {

// The text is the menu item open_report picks, so it must match the program's menu; the dump is
// found under "Manual".
const char* item_of(Report report) {
  switch (report) {
    case Report::Channel:
      return "Channel";
    case Report::Group:
      return "Group";
    case Report::Option:
      return "Option";
    case Report::Dump:
      return "Manual";
  }
  return "";
}

std::vector<std::uint8_t> demo_bytes() {
  return image_of(read_file(shipped("demo.hex")));
}

void add_fifteen_channels(std::vector<std::uint8_t>& bytes) {
  for (int n = 25; n <= 39; ++n) {
    // Channel 25 takes channel 1: bytes 0x180 to 0x18F come from 0x000 to 0x00F, and its check
    // byte at 0x1ED4 from 0x1EBC. Sources and targets do not overlap.
    const int from = n - 24;
    for (int i = 0; i < 16; ++i) bytes[16 * (n - 1) + i] = bytes[16 * (from - 1) + i];
    bytes[0x1EBC + n - 1] = bytes[0x1EBC + from - 1];
  }
}

void add_control_bytes(std::vector<std::uint8_t>& bytes) {
  // A channel name's byte holds the character in bits 6-0; bit 7 is a flag of the record.
  const auto name = [&bytes](std::size_t record, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Bit 7 stays as it was: a line feed written over 0xC1 gives 0x8A.
      bytes[record + i] = static_cast<std::uint8_t>((bytes[record + i] & 0x80) | (text[i] & 0x7F));
    }
  };
  name(0x0000, "A\nB\x7F\f\x1B");
  name(0x0010, "\x1B[2J\r\x07");
  const std::size_t group1 = image::group_address(1);
  bytes[group1] = 'G';
  bytes[group1 + 1] = '\f';
  // Unlike a channel name, these fields take whole bytes, padded with spaces to 16 so that nothing
  // of the old text remains.
  const auto text = [&bytes](std::size_t at, const std::string& t) {
    for (std::size_t i = 0; i < 16; ++i) {
      bytes[at + i] = static_cast<std::uint8_t>(i < t.size() ? t[i] : ' ');
    }
  };
  // The literal is split because \x7F would otherwise take the following 1 as another hex digit.
  text(image::kIdentBase + 0x20,
       "SN\x7F"
       "1\n2");
  text(image::kIdentBase + 0x30, "\x1B]0;x\x07\x1B[2J");
  text(image::kIdentBase + 0x40, "\f1990");
}

bool menu_idle(harness::Session& s) {
  return s.wait_for_at(0, 76, "MENU");
}

void load_image(harness::Session& s, const std::vector<std::uint8_t>& bytes) {
  write_file(s.cwd() + "/radio.cfg", records_of(bytes));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "radio.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  ASSERT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(menu_idle(s)) << s.dump();
}

void open_report(harness::Session& s, Report report) {
  open_menu(s, {"Printouts", item_of(report)});
  ASSERT_TRUE(s.wait_for(kReportWindow)) << s.dump();
  ASSERT_TRUE(on_bar(s, "Disposition:")) << s.dump();
  ASSERT_TRUE(menu_idle(s)) << s.dump();
}

// Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value; if the
// file never appears the result is an empty string.
std::string save_report(harness::Session& s, const std::string& name) {
  EXPECT_TRUE(menu_idle(s)) << s.dump();
  open_menu(s, {"File"});
  enter_file_name(s, kSaveReportLabel, name);
  const std::string path = s.cwd() + "/" + name;
  EXPECT_TRUE(s.wait_until([&](harness::Session&) { return std::filesystem::exists(path); },
                           name + " written"));
  // A file can exist before all its text is in it, so the bar's return is awaited before reading.
  EXPECT_TRUE(on_bar(s, "Disposition:"));
  return std::filesystem::exists(path) ? read_file(path) : std::string();
}

std::vector<std::string> expected_lines(Report report, const std::vector<std::uint8_t>& bytes) {
  Status st = kOk;
  image::PromPtr prom = image::PROM_creat(0x2000, 0xFF, st);
  // Copies 0x2000 bytes in two halves, so `bytes` must hold at least that many.
  image::PROM_write(prom.get(), bytes.data(), 0, 0x1000, st);
  image::PROM_write(prom.get(), bytes.data() + 0x1000, 0x1000, 0x1000, st);
  image::ModelTablePtr models = image::MTAB_init(st);
  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
  radio::IdentStorePtr is;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr fields;
  // The identification is decoded first because the channel decoding below needs the band derived
  // from it.
  EXPECT_TRUE(radio::RD_creat(prom.get(), is, record, fields, quiet));
  radio::IdentState state;
  radio::RD_apply(state, *record, models.get());
  const radio::Band band = radio::RD_band(state);
  channels::ChannelStorePtr cs;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr cf;
  EXPECT_TRUE(
      channels::CH_creat(prom.get(), 0x0000, 0x1EBC, 320, ctcss.get(), band, cs, table, cf, quiet));
  groups::GroupStorePtr gs;
  groups::GroupTablePtr groups;
  groups::GroupFieldsPtr gf;
  EXPECT_TRUE(groups::GR_creat(prom.get(), gs, groups, gf, quiet));
  groups::ListStorePtr ls;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  EXPECT_TRUE(groups::GS_creat(prom.get(), ls, pool, lists, quiet));

  std::vector<std::string> lines;
  const reports::ReportSink sink = [&lines](std::string_view piece) {
    // A piece is split into lines, and each is copied into a string of its own, so the result does
    // not depend on the builder's buffers.
    reports::for_each_report_line(piece, [&lines](std::string_view l) { lines.emplace_back(l); });
  };
  const reports::ChannelSource source{.table = table.get(), .ctcss = ctcss.get(), .band = &band};
  const reports::IdentTexts texts = reports::ident_texts(state);
  switch (report) {
    case Report::Channel:
      reports::channel_report(sink, *record, texts, source);
      break;
    case Report::Group:
      reports::group_report(sink, *record, *fields, texts, source, *groups, *lists);
      break;
    case Report::Option:
      reports::option_report(sink, *record, *fields, texts);
      break;
    case Report::Dump:
      reports::dump_report(sink, prom.get());
      break;
  }
  return lines;
}

std::string file_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += reports::output_text(l, false) + "\n";
  return out;
}

std::string printout(const std::vector<std::string>& lines, bool pc) {
  // Written from the page picture rather than the printing loop: every page has 3 blank lines,
  // up to 60 report lines and 3 blank lines; the last page is filled up to its 65th line and a
  // form feed follows.
  std::string out;
  const std::string crlf = "\r\n";
  std::size_t i = 0;
  while (i < lines.size()) {
    out += crlf + crlf + crlf;
    int on_page = 0;
    for (; on_page < 60 && i < lines.size(); ++on_page, ++i) {
      if (!lines[i].empty()) out += "     ";
      out += reports::output_text(lines[i], pc) + crlf;
    }
    if (i < lines.size()) {
      out += crlf + crlf + crlf;
    } else {
      for (int line = 3 + on_page; line < 65; ++line) out += crlf;
    }
  }
  // No lines give an empty printout, without even a form feed.
  if (!lines.empty()) out += "\f";
  return out;
}

}  // namespace e2e
