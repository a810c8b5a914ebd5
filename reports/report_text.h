// The text of the four reports: the pieces every report is made of, the channel rows, the group
// parameter blocks, the identification header, the option lines and the hexadecimal dump lines,
// and the whole reports built from them. Everything here works on decoded records and fields
// handed in by the caller; nothing reads the screen or a global.
//
// A report is a sequence of pieces, each handed to a sink as one text; a line feed inside a piece
// ends a line (see for_each_report_line). The sink of the screens appends to the report buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "channels/channel_codec.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/prom.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace reports {

// The byte the dump shows for a byte that is not printable ASCII: the middle dot of the PC
// character set. Outputs that take UTF-8 show it as U+00B7 (see output_text in printer.h).
constexpr unsigned char kDumpMarker = 0xFA;

using ReportSink = std::function<void(std::string_view piece)>;

// Splits `text` into report lines at each line feed, the way the report buffer stores it: a line
// feed at the very end ends the last line without starting an empty one, so "\n" is one empty
// line, "\n\n" two and "" none. `line` gets each line without its line feed.
template <class Line>
void for_each_report_line(std::string_view text, Line line) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      line(text);
      return;
    }
    line(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

// `text` made exactly `width` characters long: cut at `width`, or padded with `fill`.
std::string RPT_fit(std::string_view text, std::size_t width, char fill);

// The fixed pieces.
inline constexpr std::string_view kReportTitle = "*** NORVANE ARVELLO ***\n\n";
inline constexpr std::string_view kBlankPair = "\n\n";
inline constexpr std::string_view kBlank = "\n";
inline constexpr std::string_view kReportEnd = "END\n";
std::string RPT_channel_title();
std::string RPT_channel_header();

// One channel row (with its line feed) from the channel's fields and its number 1..320.
std::string RPT_channel_row(const channels::ChannelFields& channel, int number);
// "GROUP %2d:%s" of the number 1..16 and the two-character name, with its line feed.
std::string RPT_group_title(const groups::GroupFields& group, int number);
// The group's parameter block, one line feed at the end of every line.
std::string RPT_group_lines(const groups::GroupFields& group);

// The identification texts (model number, serial number, customer, date) as last applied to
// the image; see ident_texts().
struct IdentTexts {
  std::string model;
  std::string serial;
  std::string customer;
  std::string date;
};
// The texts of an identification state.
IdentTexts ident_texts(const radio::IdentState& state);

// The identification header: model, band, injection side, reference, serial, customer, date.
std::string RPT_ident_lines(const radio::IdentRecord& record, const IdentTexts& texts);
// The option lines, one line feed at the end of every line.
std::string RPT_option_lines(const radio::IdentRecord& record, const radio::IdentFields& fields);

// One dump line (no line feed) of the 16 bytes from `address` rounded down to a multiple of 16,
// up to the image's used extent. Status 0x0303 (and no text) for an address at or past the
// extent, 0x0004 for an image that is not a valid image object.
std::string RPT_dump_line(const image::Prom* image, std::uint16_t address, Status& status);

// What the channel and group reports read: the channel table decoded from the image, with the
// CTCSS table and band its fields are converted with.
struct ChannelSource {
  const channels::ChannelTable* table = nullptr;
  channels::CtcssTable* ctcss = nullptr;
  const radio::Band* band = nullptr;
};

// The whole reports, piece by piece, into `sink`.
void channel_report(const ReportSink& sink, const radio::IdentRecord& record,
                    const IdentTexts& texts, const ChannelSource& channels);
void group_report(const ReportSink& sink, const radio::IdentRecord& record,
                  const radio::IdentFields& fields, const IdentTexts& texts,
                  const ChannelSource& channels, const groups::GroupTable& groups,
                  const groups::GroupLists& lists);
void option_report(const ReportSink& sink, const radio::IdentRecord& record,
                   const radio::IdentFields& fields, const IdentTexts& texts);
// The dump of `image` up to its used extent, then one empty line.
void dump_report(const ReportSink& sink, const image::Prom* image);

}  // namespace reports
