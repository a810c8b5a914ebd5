// The shared trace buffer: one 80-character line that holds the trace line of the last failure
// ("RC1_init(0105)", "file.cfg (IH-0203)") and, at start-up, the release text for the title box.
// A command that fails writes it and passes it as the second line of the ATTENTION box.
#pragma once

#include <string_view>

#include "base/status.h"

namespace screen {

constexpr std::size_t kTraceSize = 80;

// Replaces the buffer's text; anything past 80 characters is cut off.
void set_trace(std::string_view text);
// "OPERATION(%04X)".
void set_trace(const char* operation, Status status);
// printf-style, for the lines that are not "OPERATION(%04X)" ("%s (IH-%04X)").
void format_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The buffer's text, NUL-terminated, at most 80 characters.
const char* trace();

}  // namespace screen
