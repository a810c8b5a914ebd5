// The Edit menu's Manual command: any byte of the configuration image, read and changed by
// address in hexadecimal in the MANUAL PROGRAMMING FORM. Every change is made in a copy of the
// image; only F10 puts the copy back, so Esc drops every change of the visit.
//
// The steps that do not draw (making and putting back the copy, the passes of the form with
// their pokes and peeks) reach the user only through a dialog and the form passed in, so that
// they run without a terminal in tests; manual_command() and PR1_doform() give them the
// screen's dialog and the kit's form.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/dialog.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"

namespace image::ui {

constexpr std::uint8_t kManualFill = 0x0F;     // fill byte of the copy the form edits
constexpr std::uint16_t kManualLast = 0x1FFF;  // highest address the form reaches

// Previous and next address of the PgUp and PgDn keys: 0 and 0x1FFF wrap to each other.
constexpr std::int64_t previous_address(std::int64_t address) {
  return address == 0 ? kManualLast : address - 1;
}
constexpr std::int64_t next_address(std::int64_t address) {
  return address == kManualLast ? 0 : address + 1;
}

// How one pass of the form ended.
enum class PassEnd {
  Aborted,   // Esc
  Accepted,  // F10 with the address the pass began with
  Moved,     // PgUp, PgDn, or the address field left with another address
};
struct PassResult {
  PassEnd end = PassEnd::Aborted;
  std::uint16_t address = 0;  // the address field at the end (the next pass's address)
  std::uint16_t value = 0;    // the value field at the end; its low 8 bits are poked
};

// Runs one pass of the form showing `address` and `value`, from the address field.
using ManualPass = std::function<PassResult(std::uint16_t address, std::uint8_t value)>;

// The passes of the form over `copy`, from `address`: every pass that ends other than with
// Esc pokes the value shown at the pass's address; a pass ended by a move peeks the byte at
// the new address and starts the next. A poke or peek failure is reported and the form goes
// on. `address` ends as the address of the last pass. True when the user left with F10.
bool manual_passes(Prom* copy, std::uint16_t& address, base::Dialog& dialog,
                   const ManualPass& pass);

// The MANUAL PROGRAMMING FORM over `copy` in `window` (the first default form window), with
// PgUp and PgDn stepping the address and the range checks of both fields. True after F10.
bool PR1_doform(Prom* copy, kit::Window& window, std::uint16_t& address);

// Where the Manual command opens: the address its last use ended at (0 before the first use).
// The application keeps one for the whole run.
struct ManualPosition {
  std::uint16_t address = 0;
};

// Runs the form over the copy from the address, leaving it where the user ended; true after
// F10.
using ManualForm = std::function<bool(Prom* copy, std::uint16_t& address)>;
// Makes the copy (PROM_creat in the program).
using CopyMaker = std::function<PromPtr(std::uint32_t size, std::uint8_t fill, Status& status)>;

// The Manual command over the configuration image of `ws`. Returns 0 (stay on the Edit bar) after
// the form, -1 when the copy could not be made or put back. F10 puts the copy back, marks the file
// and the radio no longer current (changed or not) and applies the image's model number again
// without clearing the model-valid flag; Esc leaves the image and the flags as they were.
int manual_command(comm::Workspace& ws, ModelTable* models, ManualPosition& position,
                   base::Dialog& dialog, const ManualForm& form,
                   const CopyMaker& create = PROM_creat);
// The same on the shell's screens, with the FORM indicator up while the form runs.
int manual_command(comm::Workspace& ws, ModelTable* models, ManualPosition& position);

}  // namespace image::ui
