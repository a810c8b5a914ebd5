/*
 * Makes and edits a fixed-size byte image whose record carries a tag and a size, which the checked
 * functions test before they touch its bytes. A poke goes through the block write, so the used
 * extent is raised in one place. The pointer and comparison functions check nothing: their callers
 * must pass a valid image and a range inside it.
 */
#include "image/prom.h"

#include <algorithm>
#include <new>

namespace image {
namespace {

// What PROM_creat writes into every record it makes ("PROM"): a record made otherwise (a
// plain Prom{}) carries 0 and is refused. Whether a record is still alive is its owner's
// business: a PromPtr, never a pointer kept past it.
constexpr std::uint32_t kMadeTag = 0x50524F4D;

}  // namespace

void PromDeleter::operator()(Prom* p) const {
  if (!p) return;
  p->tag = 0;
  delete p;
}

bool PROM_valid(const Prom* p) {
  return p != nullptr && p->tag == kMadeTag && p->bytes.size() == p->size;
}

PromPtr PROM_creat(std::uint32_t size, std::uint8_t fill, Status& status) {
  // The size has to fit a 16-bit field, so the largest accepted is 0xFFF0. Zero passes too and
  // gives an image without bytes.
  if (size % 16 != 0 || size >= 0xFFFF) {
    status = kPromBadSize;
    return nullptr;
  }
  try {
    // Owned from the start, so the record is released if assigning the bytes runs out of memory.
    PromPtr p(new Prom);
    p->bytes.assign(size, fill);
    p->size = static_cast<std::uint16_t>(size);
    p->fill = fill;
    p->tag = kMadeTag;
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
  // Added in 32 bits so that the sum cannot wrap: 0xFFF0 + 0x20 is 0x10010 and is refused, where
  // 16 bits would give 0x0010.
  const std::uint32_t end = std::uint32_t{address} + count;
  if (end > p->size) {
    status = kPromBadAddress;
    return;
  }
  std::copy(src, src + count, p->bytes.begin() + address);
  // The extent takes in gaps: with an extent of 0x10, writing 16 bytes at 0x20 makes it 0x30, and
  // the untouched bytes between count as used.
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

// Counts the leading bytes that agree: 01 02 03 against 01 02 04 gives 2, the offset of the first
// difference. A result equal to count means there is none.
std::uint16_t PROM_match(const Prom* a, std::uint16_t address_a, const Prom* b,
                         std::uint16_t address_b, std::uint16_t count) {
  const auto* pa = PROM_ptr(a, address_a);
  const auto* pb = PROM_ptr(b, address_b);
  auto [ia, ib] = std::mismatch(pa, pa + count, pb);
  return static_cast<std::uint16_t>(ia - pa);
}

}  // namespace image
