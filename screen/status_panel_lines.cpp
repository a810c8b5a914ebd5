/*
 * Turns the change flags, the disk file name and the identification texts into a list of panel
 * lines, without touching the screen. Three blocks follow one another, for the file, the radio and
 * the local data, and one row counter shared by them places each line.
 */
#include <string_view>

#include "base/text.h"
#include "screen/status_panel.h"

namespace screen {
namespace {

constexpr int kNormal = 1;
constexpr int kWarning = 30;

// An identification text as the panel shows it: a control byte among the radio's bytes as a
// space, then the leading blanks removed.
std::string without_leading_blanks(std::string_view text) {
  const std::string shown = base::shown_text(text);
  std::size_t first = shown.find_first_not_of(' ');
  // A text of blanks alone gives an empty string; substr from npos would throw.
  return first == std::string::npos ? std::string() : shown.substr(first);
}

}  // namespace

std::vector<PanelLine> status_panel_lines(const image::ChangeFlags& flags,
                                          std::string_view file_name, const PanelIdent* ident) {
  std::vector<PanelLine> lines;
  int row = kPanelTop;
  auto put = [&](std::string text, int attribute = kNormal) {
    lines.push_back({row++, std::move(text), attribute});
  };

  if (flags.file_in_use) {
    put("Current Disk File Name:");
    put(std::string(file_name));
    if (flags.file_current) {
      put("File and Local Configuration Data Same");
    } else {
      put("File Save Required", kWarning);
    }
  } else {
    put("No Disk File In Use");
  }
  // Leaves one blank row between blocks. The longest panel takes 3 + 1 + 1 + 1 + 5 = 11 rows, 5 to
  // 15, which stays inside kPanelBottom.
  ++row;

  if (flags.radio_in_use) {
    if (flags.radio_current) {
      put("Radio and Local Configuration Same ");
    } else {
      put("Radio Download Required", kWarning);
    }
  } else {
    put("Radio Configuration Unknown");
  }
  ++row;

  if (flags.prom_has_data) {
    put("Local Configuration Contains Data", kWarning);
    if (ident != nullptr) {
      put(without_leading_blanks(ident->model));
      put(without_leading_blanks(ident->serial));
      put(without_leading_blanks(ident->customer));
      put(without_leading_blanks(ident->date));
    }
  } else {
    put("Local Configuration Data is Clear");
  }
  return lines;
}

}  // namespace screen
