// The PROM image: a fixed-size byte image with a fill byte and a used extent. It knows
// nothing of channels or groups; the codecs own the meaning of their address ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"

namespace image {

constexpr Status kPromBadSize = 0x0301;      // size not a multiple of 16, or 0xFFFF or more
constexpr Status kPromSizesDiffer = 0x0302;  // the two images differ in size
constexpr Status kPromBadAddress = 0x0303;   // address outside the image

struct Prom {
  std::uint32_t tag = 0;  // set by PROM_creat: a record it made
  std::uint16_t size = 0;
  std::uint16_t extent = 0;  // one past the highest address written; never decreases
  std::uint8_t fill = 0;
  std::vector<std::uint8_t> bytes;
};

struct PromDeleter {
  void operator()(Prom* p) const;
};
using PromPtr = std::unique_ptr<Prom, PromDeleter>;

// True when `p` is an image made by PROM_creat (its owner, a PromPtr, keeps it alive).
bool PROM_valid(const Prom* p);

PromPtr PROM_creat(std::uint32_t size, std::uint8_t fill, Status& status);
void PROM_free(PromPtr& p);  // releases at once; p is empty afterwards
void PROM_fill(Prom* p);
void PROM_write(Prom* p, const std::uint8_t* src, std::uint16_t address, std::uint16_t count,
                Status& status);
void PROM_poke(Prom* p, std::uint8_t value, std::uint16_t address, Status& status);
std::uint8_t PROM_peek(const Prom* p, std::uint16_t address, Status& status);
void PROM_dup(Prom* destination, const Prom* source, Status& status);
std::uint16_t PROM_size(const Prom* p);
// Whether `p` holds `count` bytes from `address`: kOk, kNotValid when `p` is no image, or
// kPromBadAddress when the range runs past its end. Creators check their range with it.
Status PROM_holds(const Prom* p, std::uint32_t address, std::uint32_t count);
std::uint16_t PROM_extent(const Prom* p);
std::uint8_t* PROM_ptr(Prom* p, std::uint16_t address);
const std::uint8_t* PROM_ptr(const Prom* p, std::uint16_t address);
bool PROM_equal(const Prom* a, std::uint16_t address_a, const Prom* b, std::uint16_t address_b,
                std::uint16_t count);
std::uint16_t PROM_match(const Prom* a, std::uint16_t address_a, const Prom* b,
                         std::uint16_t address_b, std::uint16_t count);

}  // namespace image
