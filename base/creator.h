// The steps of an editor's creator. A creator makes three objects one after the other: the
// store over its image range (trace name "CH_creat", say), the decoded data ("CH_creat_data")
// and the fields record ("CH_creat_fld"). When one cannot be made, the objects of the steps
// before it are released and the dialog is told "Not enough memory." with that step's trace
// line ("CH_creat_data(0001)") as a failure: a creator that fails leaves no object behind.
//
//   base::Creation made(dialog, "CH_creat", store, table, fields);  // all three emptied
//   if (st != kOk) return made.refuse(base::kBadImage, st);
//   if (!made.make_store(ChannelStore{...}) || !made.make_data(count) || !made.make_fields())
//     return false;
#pragma once

#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "base/dialog.h"
#include "base/status.h"

namespace base {

// What every editor creator says when an allocation fails.
inline constexpr std::string_view kNotEnoughMemory = "Not enough memory.";
// What a creator says when it is given no valid image, or a range outside it.
inline constexpr std::string_view kBadImage = "Problem with Prom image.";

// std::make_unique that gives an empty pointer when memory runs out.
template <typename T, typename... Args>
std::unique_ptr<T> try_make(Args&&... args) noexcept {
  try {
    return std::make_unique<T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <typename Store, typename Data, typename Fields>
class Creation {
 public:
  Creation(Dialog& dialog, const char* name, std::unique_ptr<Store>& store,
           std::unique_ptr<Data>& data, std::unique_ptr<Fields>& fields)
      : dialog_(dialog), name_(name), store_(store), data_(data), fields_(fields) {
    release();
  }

  // Nothing can be made (the image does not hold the range, say): `message` and
  // "NAME(%04X)" of `status` go to the dialog. Always false.
  bool refuse(std::string_view message, Status status) {
    release();
    report(message, name_, status);
    return false;
  }

  // Each step makes its object with try_make from `args`; false when memory ran out.
  template <typename... Args>
  bool make_store(Args&&... args) {
    store_ = try_make<Store>(std::forward<Args>(args)...);
    return store_ || out_of_memory("");
  }
  template <typename... Args>
  bool make_data(Args&&... args) {
    data_ = try_make<Data>(std::forward<Args>(args)...);
    return data_ || out_of_memory("_data");
  }
  template <typename... Args>
  bool make_fields(Args&&... args) {
    fields_ = try_make<Fields>(std::forward<Args>(args)...);
    return fields_ || out_of_memory("_fld");
  }

 private:
  void release() {
    fields_.reset();
    data_.reset();
    store_.reset();
  }

  bool out_of_memory(const char* step) {
    release();
    char operation[48];
    std::snprintf(operation, sizeof operation, "%s%s", name_, step);
    report(kNotEnoughMemory, operation, kNoMemory);
    return false;
  }

  // The trace line is formatted on the stack, so that reporting itself needs no memory.
  void report(std::string_view message, const char* operation, Status status) {
    const TraceText line = trace_text(operation, status);
    dialog_.failure(message, line.view());
  }

  Dialog& dialog_;
  const char* name_;
  std::unique_ptr<Store>& store_;
  std::unique_ptr<Data>& data_;
  std::unique_ptr<Fields>& fields_;
};

}  // namespace base
