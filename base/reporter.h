// How a library without a screen tells the user of a failure: a reporter takes the message line
// and the trace line ("CH_creat_data(0001)"). The screen shell connects it to its ATTENTION box;
// tests pass one that records what arrives.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "base/status.h"

namespace base {

using Reporter = std::function<void(std::string_view message, std::string_view trace)>;

// What every editor creator says when an allocation fails.
inline constexpr std::string_view kNotEnoughMemory = "Not enough memory.";
// What a creator says when it is given no valid image, or a range outside it.
inline constexpr std::string_view kBadImage = "Problem with Prom image.";

// Sends `message` and "OPERATION(%04X)" to `report`, when there is one. The trace line is
// formatted on the stack, so reporting itself needs no memory.
inline void report_failure(const Reporter& report, std::string_view message, const char* operation,
                           Status status) {
  if (report) report(message, trace_text(operation, status).view());
}

// std::make_unique that gives an empty pointer when memory runs out.
template <typename T, typename... Args>
std::unique_ptr<T> try_make(Args&&... args) noexcept {
  try {
    return std::make_unique<T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace base
