// The steps of an editor's creator. A creator makes three objects one after the other: the
// store over its image range (trace name "CH_creat", say), the decoded data ("CH_creat_data")
// and the fields record ("CH_creat_fld"). When one cannot be made, the objects of the steps
// before it are released and the reporter is told "Not enough memory." with that step's trace
// line ("CH_creat_data(0001)"): a creator that fails leaves no object behind.
//
//   base::Creation made(report, "CH_creat", store, table, fields);  // all three emptied
//   if (st != kOk) return made.refuse(base::kBadImage, st);
//   if (!made.make_store(ChannelStore{...}) || !made.make_data(count) || !made.make_fields())
//     return false;
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "base/reporter.h"
#include "base/status.h"

namespace base {

template <typename Store, typename Data, typename Fields>
class Creation {
 public:
  Creation(const Reporter& report, const char* name, std::unique_ptr<Store>& store,
           std::unique_ptr<Data>& data, std::unique_ptr<Fields>& fields)
      : report_(report), name_(name), store_(store), data_(data), fields_(fields) {
    release();
  }

  // Nothing can be made (the image does not hold the range, say): `message` and
  // "NAME(%04X)" of `status` go to the reporter. Always false.
  bool refuse(std::string_view message, Status status) {
    release();
    report_failure(report_, message, name_, status);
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
    report_failure(report_, kNotEnoughMemory, operation, kNoMemory);
    return false;
  }

  const Reporter& report_;
  const char* name_;
  std::unique_ptr<Store>& store_;
  std::unique_ptr<Data>& data_;
  std::unique_ptr<Fields>& fields_;
};

}  // namespace base
