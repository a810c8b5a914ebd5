// What the end-to-end tests of the reports share: a run holding the demonstration configuration
// (loaded from a file, so its model number is valid), opening a report, saving it, and the
// report's lines as the builders make them from the same image, decoded by the codecs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {

constexpr const char* kReportWindow = " REPORT WINDOW ";
constexpr const char* kSaveReportLabel = "Save report to disk using filename:";

// The four Printouts items.
enum class Report { Channel, Group, Option, Dump };
const char* item_of(Report report);

// The demonstration configuration's bytes (data/demo.hex).
std::vector<std::uint8_t> demo_bytes();
// Channels 25 to 39 made copies of channels 1 to 15 (records and check bytes): the channel
// report then has 61 lines.
void add_fifteen_channels(std::vector<std::uint8_t>& bytes);
// Control bytes where a file may hold them: in the names of channels 1 and 2 (a line feed,
// DEL, a form feed, an escape), in group 1's name, and in the serial number, customer and
// date texts (a terminal title and clear-screen command in the customer's).
void add_control_bytes(std::vector<std::uint8_t>& bytes);

// A command has ended once MENU is back in the indicator corner; keys typed before that are
// thrown away with the screens they were meant for.
bool menu_idle(harness::Session& s);

// Writes `bytes` as a configuration file into the run's folder and loads it.
void load_image(harness::Session& s, const std::vector<std::uint8_t>& bytes);
// Printouts and the item, then waits for the report window and the Disposition bar.
void open_report(harness::Session& s, Report report);
// File on the Disposition bar with `name`; the file's text once it is there.
std::string save_report(harness::Session& s, const std::string& name);

// The report's lines (PC characters as they are) as the builders make them from `bytes`.
std::vector<std::string> expected_lines(Report report, const std::vector<std::uint8_t>& bytes);
// The lines as a saved file holds them: UTF-8, a line feed after each.
std::string file_text(const std::vector<std::string>& lines);
// The lines as the printer gets them on pages of 66 (see RPT_print), with `pc` characters.
std::string printout(const std::vector<std::string>& lines, bool pc = false);

}  // namespace e2e
