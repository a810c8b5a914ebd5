#include "screen/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace screen {
namespace {

char g_trace[kTraceSize + 1] = {};

}  // namespace

void set_trace(std::string_view text) {
  std::size_t n = text.size() < kTraceSize ? text.size() : kTraceSize;
  std::memcpy(g_trace, text.data(), n);
  g_trace[n] = '\0';
}

void set_trace(const char* operation, Status status) {
  set_trace(trace_line(operation, status));
}

void format_trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text at the buffer's end and always terminates it.
  std::vsnprintf(g_trace, sizeof g_trace, format, args);
  va_end(args);
}

const char* trace() {
  return g_trace;
}

}  // namespace screen
