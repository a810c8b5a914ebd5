#include "image/prom.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_set>

namespace image {
namespace {

// Live images. A handle counts as valid only while its record is registered here and carries
// its own tag, so a released or foreign pointer is refused without being read. The register
// is the one thing images share: command-line transfers run one thread per radio port, each
// with images of its own, so every use of it holds the lock.
std::unordered_set<const Prom*>& live() {
  static std::unordered_set<const Prom*> set;
  return set;
}
std::mutex& live_lock() {
  static std::mutex lock;
  return lock;
}

std::uint32_t next_tag() {
  static std::uint32_t tag = 0x50524F00;  // "PRO" and a serial number
  return ++tag;
}

}  // namespace

void PromDeleter::operator()(Prom* p) const {
  if (!p) return;
  {
    const std::lock_guard hold(live_lock());
    live().erase(p);
  }
  p->tag = 0;
  delete p;
}

bool PROM_valid(const Prom* p) {
  if (p == nullptr) return false;
  const std::lock_guard hold(live_lock());
  return live().count(p) != 0 && p->tag != 0;
}

PromPtr PROM_creat(std::uint32_t size, std::uint8_t fill, Status& status) {
  if (size % 16 != 0 || size >= 0xFFFF) {
    status = kPromBadSize;
    return nullptr;
  }
  try {
    PromPtr p(new Prom);
    p->bytes.assign(size, fill);
    p->size = static_cast<std::uint16_t>(size);
    p->fill = fill;
    const std::lock_guard hold(live_lock());
    live().insert(p.get());
    p->tag = next_tag();
    status = kOk;
    return p;
  } catch (const std::bad_alloc&) {
    status = kNoMemory;
    return nullptr;
  }
}

void PROM_free(PromPtr& p) {
  p.reset();
}

void PROM_fill(Prom* p) {
  if (!PROM_valid(p)) return;
  std::fill(p->bytes.begin(), p->bytes.end(), p->fill);
}

void PROM_write(Prom* p, const std::uint8_t* src, std::uint16_t address, std::uint16_t count,
                Status& status) {
  if (!PROM_valid(p)) {
    status = kNotValid;
    return;
  }
  const std::uint32_t end = std::uint32_t{address} + count;
  if (end > p->size) {
    status = kPromBadAddress;
    return;
  }
  std::copy(src, src + count, p->bytes.begin() + address);
  if (end > p->extent) p->extent = static_cast<std::uint16_t>(end);
  status = kOk;
}

void PROM_poke(Prom* p, std::uint8_t value, std::uint16_t address, Status& status) {
  PROM_write(p, &value, address, 1, status);
}

std::uint8_t PROM_peek(const Prom* p, std::uint16_t address, Status& status) {
  if (!PROM_valid(p)) {
    status = kNotValid;
    return 0;
  }
  if (address >= p->size) {
    status = kPromBadAddress;
    return 0;
  }
  status = kOk;
  return p->bytes[address];
}

void PROM_dup(Prom* destination, const Prom* source, Status& status) {
  if (!PROM_valid(destination) || !PROM_valid(source)) {
    status = kNotValid;
    return;
  }
  if (destination->size != source->size) {
    status = kPromSizesDiffer;
    return;
  }
  destination->bytes = source->bytes;
  status = kOk;
}

std::uint16_t PROM_size(const Prom* p) {
  return PROM_valid(p) ? p->size : 0;
}
Status PROM_holds(const Prom* p, std::uint32_t address, std::uint32_t count) {
  if (!PROM_valid(p)) return kNotValid;
  // 64-bit: a count made from a negative number of records must not wrap into the image.
  return std::uint64_t{address} + count <= p->size ? kOk : kPromBadAddress;
}
std::uint16_t PROM_extent(const Prom* p) {
  return PROM_valid(p) ? p->extent : 0;
}

std::uint8_t* PROM_ptr(Prom* p, std::uint16_t address) {
  return p->bytes.data() + address;
}
const std::uint8_t* PROM_ptr(const Prom* p, std::uint16_t address) {
  return p->bytes.data() + address;
}

bool PROM_equal(const Prom* a, std::uint16_t address_a, const Prom* b, std::uint16_t address_b,
                std::uint16_t count) {
  return PROM_match(a, address_a, b, address_b, count) == count;
}

std::uint16_t PROM_match(const Prom* a, std::uint16_t address_a, const Prom* b,
                         std::uint16_t address_b, std::uint16_t count) {
  const auto* pa = PROM_ptr(a, address_a);
  const auto* pb = PROM_ptr(b, address_b);
  auto [ia, ib] = std::mismatch(pa, pa + count, pb);
  return static_cast<std::uint16_t>(ia - pa);
}

}  // namespace image
