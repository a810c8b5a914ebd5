// CHIRP's generic CSV columns, the table most amateur and small-fleet programming starts
// from, both ways. For csv/ itself; channel_sheet.h says how the rows are used.
//
//   Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,
//   RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE
//
// Receive is Frequency; transmit follows from Duplex ("" the same, "+" and "-" Offset above or
// below, "split" Offset itself, "off" none). The squelch tones follow from Tone: "Tone" sends
// rToneFreq and receives without a tone; "TSQL" sends and receives cToneFreq; "DTCS" sends and
// receives DtcsCode; "Cross" takes CrossMode ("Tone->DTCS": send rToneFreq, receive RxDtcsCode;
// a side left empty has no tone; receive tones are cToneFreq and RxDtcsCode). DtcsPolarity's
// first letter is the transmit polarity, its second the receive one (N normal, R reversed).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/sheet_parts.h"

namespace csv::chirp {

void append_header(std::string& out);
// A header with CHIRP's Location and Frequency columns.
bool is_header(const parts::Header& header);
bool is_column(std::string_view name);

// One channel as a CHIRP memory: Location is the channel number.
std::vector<std::string> row_of(int channel, const channels::ChannelFields& fields,
                                const parts::Decoded& d);

// Reads the rows of `records` under `header`. A row goes to channel Location + 1 when the
// table has a Location 0, else to channel Location; with `first`, the lowest Location goes to
// channel `first` and the others keep their distance from it.
std::unique_ptr<parts::RowReader> reader(const parts::Header& header,
                                         const std::vector<Record>& records,
                                         std::optional<int> first, parts::Rules& rules);

}  // namespace csv::chirp
