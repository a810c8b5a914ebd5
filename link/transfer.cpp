/*
 * Moves a PROM image to and from the radio, either whole or in blocks that are compared, and
 * reports progress on the way. Each transfer checks the image, puts a FrameWatch on the link and
 * calls PR1_write_radio or PR1_read_radio. The watch counts data bytes as frames pass, and its
 * callback turns them into progress. Cancelling goes through the watch too: it sets link->stopped,
 * and the transfer leaves on the failed status that comes back. Image addresses start at 0;
 * radio_address() shifts them by kRadioBase.
 */
#include "link/transfer.h"

#include <algorithm>
#include <utility>

#include "link/commands.h"

namespace comm {
namespace {

using image::Prom;
using image::PromPtr;

// Counts the image bytes that cross the line while a transfer runs: the data of every T1
// record sent and of every R1 record received. It sits in front of whatever already watches
// the link for the life of the transfer, and tells `changed` after every such frame. After
// every frame and every second of a wait it asks `cancel` whether to stop the link.
class FrameWatch {
 public:
  using Changed = std::function<void(std::uint32_t written, std::uint32_t read)>;
  // `cancel` is kept by reference and has to outlive the watch.
  FrameWatch(Link* link, Changed changed, const TransferCancel& cancel)
      : link_(link), changed_(std::move(changed)), cancel_(cancel) {
    if (!link_) return;
    // The earlier observer is moved out here and put back by the destructor, so watches on one
    // link must end in the reverse order of their making.
    saved_ = std::move(link_->observer);
    link_->observer = [this](LinkEvent e) {
      if (saved_) saved_(e);
      on_event(e);
    };
  }
  ~FrameWatch() {
    if (link_) link_->observer = std::move(saved_);
  }
  // The observer on the link holds `this`, so a copy would leave it pointing at the wrong object
  // and restore the saved observer twice.
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  std::uint32_t written = 0;
  std::uint32_t read = 0;
  void reset() { written = read = 0; }

 private:
  void on_event(LinkEvent e) {
    if (e == LinkEvent::FrameSent || e == LinkEvent::FrameReceived ||
        e == LinkEvent::StillWaiting) {
      // Once the link is stopped, cancel_ is not asked again.
      if (cancel_ && !link_->stopped && cancel_()) link_->stopped = true;
    }
    const LinkFrame* f = link_->frame.get();
    if (!f) return;
    const bool whole = link_->frame_status == kOk;  // a frame that failed moved nothing
    if (e == LinkEvent::FrameSent && whole && f->type1 == 'T' && f->type2 == '1') {
      written += f->length;
    } else if (e == LinkEvent::FrameReceived && whole && f->type1 == 'R' && f->type2 == '1') {
      // Bytes read back count apart from bytes written, since a block that is written and verified
      // needs both.
      read += f->length;
    } else if (e != LinkEvent::StillWaiting) {  // a stalled line is shown as it stalls
      return;
    }
    if (changed_) changed_(written, read);
  }

  Link* link_;
  Changed changed_;
  const TransferCancel& cancel_;
  std::function<void(LinkEvent)> saved_;
};

void tell(const TransferProgress& progress, std::uint32_t done, std::uint32_t total) {
  // The count can pass the total if a record crosses the line more than once, hence the limit.
  if (progress) progress(std::min(done, total), total);
}

// A block of `units` 32-byte units; more than 7 are 7, and fewer than one would never move on.
std::uint16_t block_bytes(int units) {
  return static_cast<std::uint16_t>(std::clamp(units, 1, kMaxUnits) * kUnitBytes);
}

std::uint16_t radio_address(std::uint32_t image_address) {
  // The cast keeps the low 16 bits, so kRadioBase plus the image address has to stay below 0x10000
  // or the address wraps.
  return static_cast<std::uint16_t>(kRadioBase + image_address);
}

}  // namespace

void PR1_download(const Prom* image, Link* link, Status& status, const TransferProgress& progress,
                  const TransferCancel& cancel) {
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  const std::uint16_t size = image::PROM_size(image);
  FrameWatch watch(
      link, [&](std::uint32_t written, std::uint32_t) { tell(progress, written, size); }, cancel);
  tell(progress, 0, size);
  PR1_write_radio(image, 0, kRadioBase, size, link, status);
}

void PR1_upload(Prom* image, Link* link, Status& status, const TransferProgress& progress,
                const TransferCancel& cancel) {
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  const std::uint16_t size = image::PROM_size(image);
  FrameWatch watch(
      link, [&](std::uint32_t, std::uint32_t read) { tell(progress, read, size); }, cancel);
  tell(progress, 0, size);
  PR1_read_radio(image, 0, kRadioBase, size, link, status);
}

// Returns the image size on success, otherwise the start of the block that failed. Only a mismatch
// is tried again, up to kBlockAttempts times; a failed write or read ends the run at once.
std::uint16_t PR1_dl_verify(const Prom* image, Link* link, int units, Status& status,
                            const TransferProgress& progress, const TransferCancel& cancel) {
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return 0;
  }
  const std::uint16_t block = block_bytes(units);
  // One block is enough: each block is read back to offset 0 over the one before.
  PromPtr scratch = image::PROM_creat(block, 0x00, status);
  if (!scratch) return 0;

  const std::uint16_t size = image::PROM_size(image);
  std::uint32_t address = 0;
  std::uint32_t n = 0;
  // A block counts as done half by its writing and half by its reading back; a new attempt
  // starts the block again.
  FrameWatch watch(
      link,
      [&](std::uint32_t written, std::uint32_t read) {
        // For a 224-byte block, writing it all gives 112 and reading it all back gives 224. The
        // lambda sees `address` and `n` by reference, so it follows the loop.
        tell(progress, address + std::min(n, (written + read) / 2), size);
      },
      cancel);
  tell(progress, 0, size);
  for (std::uint32_t remaining = size; remaining > 0; remaining -= n, address += n) {
    // The last block may be shorter: 8192 bytes in blocks of 224 make 36 full ones and one of 128.
    n = std::min<std::uint32_t>(remaining, block);
    const auto at = static_cast<std::uint16_t>(address);
    const auto count = static_cast<std::uint16_t>(n);
    bool equal = false;
    for (int attempt = 0; attempt < kBlockAttempts && !equal; ++attempt) {
      // Without this the counts of earlier blocks and attempts would show the new one as finished
      // from the start.
      watch.reset();
      PR1_write_radio(image, at, radio_address(address), count, link, status);
      if (status != kOk) return at;
      PR1_read_radio(scratch.get(), 0, radio_address(address), count, link, status);
      if (status != kOk) return at;
      equal = image::PROM_equal(image, at, scratch.get(), 0, count);
    }
    if (!equal) {
      // Status is still kOk from the last good read, so the mismatch has to be set here.
      status = kBlockNeverEqual;
      return at;
    }
  }
  status = kOk;
  return static_cast<std::uint16_t>(address);
}

// Stops at the first difference and returns its address, with the radio's value in radio_byte. To
// go on, call again with the address after it and the same `held`, which keeps the block already
// read.
std::uint16_t PR1_verify(const Prom* image, Link* link, std::uint16_t start, int units,
                         std::uint8_t& radio_byte, Status& status, const TransferProgress& progress,
                         const TransferCancel& cancel, VerifyHeld* held) {
  radio_byte = 0;
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return start;
  }
  // The rest of a block read before: compared without reading it again.
  if (held && !held->bytes.empty() && start > held->address &&
      start < held->address + held->bytes.size()) {
    // With a 224-byte block held from 448 and a difference at 450, the next call starts at 451:
    // offset is 3 and 221 bytes remain to compare.
    const std::uint32_t offset = start - held->address;
    const auto count = static_cast<std::uint16_t>(held->bytes.size() - offset);
    for (std::uint16_t i = 0; i < count; ++i) {
      Status peek = kOk;
      if (image::PROM_peek(image, static_cast<std::uint16_t>(start + i), peek) !=
          held->bytes[offset + i]) {
        // `held` is left as it is, so the next call can go on from the same block.
        radio_byte = held->bytes[offset + i];
        status = kVerifyDiffers;
        return static_cast<std::uint16_t>(start + i);
      }
    }
    // The held block is used up, so reading resumes right behind it, at 672 in the example.
    start = static_cast<std::uint16_t>(held->address + held->bytes.size());
    held->bytes.clear();
  }
  const std::uint16_t block = block_bytes(units);
  PromPtr scratch = image::PROM_creat(block, 0x00, status);
  if (!scratch) return start;

  const std::uint16_t size = image::PROM_size(image);
  std::uint32_t address = start;
  std::uint32_t n = 0;
  FrameWatch watch(
      link,
      [&](std::uint32_t, std::uint32_t read) { tell(progress, address + std::min(n, read), size); },
      cancel);
  tell(progress, address, size);
  // A start at or past the end leaves nothing to read and gives kOk; a plain subtraction would
  // wrap to a huge count. This happens when the last byte was the one that differed.
  for (std::uint32_t remaining = start < size ? size - start : 0; remaining > 0;
       remaining -= n, address += n) {
    n = std::min<std::uint32_t>(remaining, block);
    const auto at = static_cast<std::uint16_t>(address);
    const auto count = static_cast<std::uint16_t>(n);
    watch.reset();
    PR1_read_radio(scratch.get(), 0, radio_address(address), count, link, status);
    if (status != kOk) return at;
    if (image::PROM_equal(image, at, scratch.get(), 0, count)) continue;
    const std::uint16_t i = image::PROM_match(image, at, scratch.get(), 0, count);
    Status peek = kOk;
    // The scratch block begins at 0, so `i` is an offset in the block, and `at` is added for the
    // address returned.
    radio_byte = image::PROM_peek(scratch.get(), i, peek);
    if (held) {
      held->address = at;
      // Copies just the bytes read this time. The scratch block is longer than a short last block,
      // and its tail is not part of the image.
      held->bytes.assign(scratch->bytes.begin(), scratch->bytes.begin() + count);
    }
    status = kVerifyDiffers;
    return static_cast<std::uint16_t>(at + i);
  }
  status = kOk;
  return static_cast<std::uint16_t>(address);
}

}  // namespace comm
