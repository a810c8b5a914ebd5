#include "image/ui/manual_form.h"

#include <string>

#include "image/change_flags.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "radio/ident_codec.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"

namespace image::ui {
namespace {

constexpr const char* kFormTitle = " MANUAL PROGRAMMING FORM ";
constexpr const char* kPagingFooter = "<PgUp> Prev Address  <PgDn> Next Address ";
constexpr const char* kFailureTrace = "PR1_doform()";

// clang-format off
constexpr kit::Limits kAddressLimits{.minimum = 0, .maximum = kManualLast, .fallback = 0,
                                     .decimals = 0, .clamp_low = true, .clamp_high = true};
constexpr kit::Limits kValueLimits{.minimum = 0, .maximum = 0xFF, .fallback = 0,
                                   .decimals = 0, .clamp_low = false, .clamp_high = false};
// clang-format on

// The byte at `address`, or 0 after the failure was reported.
std::uint8_t peek(const Prom* copy, std::uint16_t address, base::Dialog& dialog) {
  Status status = kOk;
  const std::uint8_t value = PROM_peek(copy, address, status);
  if (status != kOk) dialog.attention("Error from PROM_peek", kFailureTrace);
  return value;
}

}  // namespace

bool manual_passes(Prom* copy, std::uint16_t& address, base::Dialog& dialog,
                   const ManualPass& pass) {
  std::uint8_t value = peek(copy, address, dialog);
  for (;;) {
    const PassResult ended = pass(address, value);
    if (ended.end == PassEnd::Aborted) return false;
    // Whatever ended the pass, the value shown belongs to the address the pass began with.
    Status status = kOk;
    PROM_poke(copy, static_cast<std::uint8_t>(ended.value & 0xFF), address, status);
    if (status != kOk) dialog.attention("Error from PROM_poke", kFailureTrace);
    if (ended.end == PassEnd::Accepted) return true;
    address = ended.address;
    value = peek(copy, address, dialog);
  }
}

bool PR1_doform(Prom* copy, kit::Window& window, std::uint16_t& address) {
  enum Field { kAddress, kValue };
  // The fields' data: 16-bit numbers, as their range checks compare them.
  std::int16_t address_field = 0;
  std::int16_t value_field = 0;
  std::uint16_t pass_address = 0;
  bool moved = false;

  // Leaving the address field with another address ends the pass, which shows that byte.
  const kit::AfterRoutine address_left = [&](kit::Form& form, kit::FieldId) {
    if (form.number(kAddress) == pass_address) return;
    moved = true;
    form.end(kit::form_code::kAccepted);
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kAddress, .at = {.row = 4, .label_col = 20, .input_col = 40},
     .label = "Prom Address  (hex)", .value = kit::number(&address_field, "HHHHH", kAddressLimits),
     .help = "*PR1-ADDR", .prompt = "Local PROM image address in hex <0..1FFF>",
     .after = address_left},
    {.id = kValue, .at = {.row = 5, .label_col = 20, .input_col = 41},
     .label = "Prom Value    (hex)", .value = kit::number(&value_field, "HHHH", kValueLimits),
     .help = "*PR1-VALUE", .prompt = "Enter a hex byte value <0..FF>"},
  };
  // clang-format on
  kit::Form form(window, fields, kFormTitle);
  form.text(window.inner_rows() - 3, -1, kPagingFooter);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);

  // PgUp and PgDn step from the address in the field (typed or not) and end the pass; a value
  // the range check replaced keeps the user on it.
  const kit::KeyBinding paging = form.bind_steps(
      kAddress, {{kit::key::kPgUp, previous_address}, {kit::key::kPgDn, next_address}},
      [&] { moved = true; });

  const ManualPass pass = [&](std::uint16_t at, std::uint8_t value) {
    pass_address = at;
    moved = false;
    address_field = static_cast<std::int16_t>(at);
    value_field = value;
    form.redisplay_all();
    const int code = form.run(kAddress);
    PassResult result{.end = PassEnd::Aborted,
                      .address = static_cast<std::uint16_t>(address_field),
                      .value = static_cast<std::uint16_t>(value_field)};
    if (code == kit::form_code::kAccepted) result.end = moved ? PassEnd::Moved : PassEnd::Accepted;
    return result;
  };
  screen::ScreenDialog dialog;
  return manual_passes(copy, address, dialog, pass);
}

int manual_command(comm::Workspace& ws, ModelTable* models, ManualPosition& position,
                   base::Dialog& dialog, const ManualForm& form, const CopyMaker& create) {
  Prom* configuration = ws.configuration.get();
  Status status = kOk;
  PromPtr copy = create(PROM_size(configuration), kManualFill, status);
  if (!copy) {
    dialog.attention("Not enough memory.", "(PROM_creat)");
    return kit::menu_code::kToTop;
  }
  PROM_dup(copy.get(), configuration, status);
  if (status != kOk) {
    dialog.attention("Problem duplicating proms.", "(PROM_dup)");
    return kit::menu_code::kToTop;
  }
  if (!form(copy.get(), position.address)) return kit::menu_code::kStay;

  // Whatever the workspace holds once the form is done is what takes the copy back.
  configuration = ws.configuration.get();
  PROM_dup(configuration, copy.get(), status);
  if (status != kOk) {
    dialog.attention("Unable to save manual edits.", "(PROM_dup)");
    return kit::menu_code::kToTop;
  }
  ws.note(FlagEvent::EditorAccepted);
  // The model number may have been poked: apply it again, keeping a valid flag valid.
  radio::RD_refresh(ws.ident, configuration, models, false, dialog);
  dialog.status_changed();
  return kit::menu_code::kStay;
}

int manual_command(comm::Workspace& ws, ModelTable* models, ManualPosition& position) {
  screen::ScreenDialog dialog(ws);
  const ManualForm form = [](Prom* copy, std::uint16_t& address) {
    return PR1_doform(copy, screen::form_window1(), address);
  };
  // FORM stays up until the status panel shows the outcome: MENU back means the command is
  // done, and keys typed from then on are the next command's.
  const screen::Indicator indicator(screen::IndicatorKind::Form);
  return manual_command(ws, models, position, dialog, form);
}

}  // namespace image::ui
