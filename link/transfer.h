// Moving the whole configuration image between the PC and the radio: Download writes it,
// Upload reads it, Download/Verify writes it block by block and reads every block back, and
// Verify compares the radio's memory with it. Radio address = image address + 0x8000; every
// transfer covers the image from address 0 (Verify may resume further on).
//
// The operations show nothing; they report through the status. While one runs it can tell a
// watcher how far it is (bytes of the image done of the total), once per frame that carries
// image bytes, so the watcher adds nothing to the line's time unless it is slow itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/prom.h"
#include "link/link.h"

namespace comm {

constexpr Status kVerifyDiffers = 0x0501;    // a byte read back differs from the image's
constexpr Status kBlockNeverEqual = 0x0503;  // a block still differed after the last attempt
// (0x0502, a read reply with the wrong number of bytes, is kReadWrongCount of commands.h.)

constexpr std::uint16_t kRadioBase = 0x8000;  // radio address of image address 0
constexpr int kUnitBytes = 32;                // a block is a number of these
constexpr int kMaxUnits = 7;                  // 224 bytes: the largest block
constexpr int kBlockAttempts = 5;             // writes of one block before Download/Verify gives up

// How far a transfer is: `done` bytes of the image out of `total`. For Verify both count from
// image address 0, so a resumed Verify carries on where the last one stopped.
using TransferProgress = std::function<void(std::uint32_t done, std::uint32_t total)>;

// Asked after every frame, and every second the line keeps a wait unanswered: true stops the
// transfer. It then ends as at a line that has gone quiet there, with kLinkStopped: the frame
// being sent is abandoned and the operation returns what it returns on such a failure.
using TransferCancel = std::function<bool()>;

// The whole image to radio address 0x8000 on: one run of T1 records, then T9.
void PR1_download(const image::Prom* image, Link* link, Status& status,
                  const TransferProgress& progress = {}, const TransferCancel& cancel = {});

// The radio's memory from 0x8000 on into the whole image. On failure the image holds whatever
// arrived before it.
void PR1_upload(image::Prom* image, Link* link, Status& status,
                const TransferProgress& progress = {}, const TransferCancel& cancel = {});

// Writes the image block by block (`units` x 32 bytes, at most 7 units) and reads each block
// back into a scratch image, writing it again until it reads back equal, up to five times.
// Returns the image address of the block it stopped at when it fails: kBlockNeverEqual when
// the block never read back equal, else the link's or the scratch image's status.
std::uint16_t PR1_dl_verify(const image::Prom* image, Link* link, int units, Status& status,
                            const TransferProgress& progress = {},
                            const TransferCancel& cancel = {});

// Reads the radio's memory back block by block from image address `start` and compares it
// with the image. Returns the image address of the first byte that differs, with
// kVerifyDiffers and that byte's radio value in `radio_byte`; the size of the image when
// nothing differs (status 0); or, on a link failure, the address of the block being read.
// `radio_byte` is 0 unless a difference was found.
//
// With `held`, the block in which a difference was found is kept there, and a call that goes
// on from inside that block compares the rest of it first instead of reading it again: a
// radio that differs in many bytes is still read only once.
struct VerifyHeld {
  std::uint32_t address = 0;  // image address of the block kept
  std::vector<std::uint8_t> bytes;
};
std::uint16_t PR1_verify(const image::Prom* image, Link* link, std::uint16_t start, int units,
                         std::uint8_t& radio_byte, Status& status,
                         const TransferProgress& progress = {}, const TransferCancel& cancel = {},
                         VerifyHeld* held = nullptr);

}  // namespace comm
