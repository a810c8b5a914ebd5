/*
 * Builds the option form as one table of field specifications over the decoded identification
 * data, then runs it. Choice texts and delays are bound to the display fields and the yes/no
 * answers straight to the record, so only the former need converting on acceptance. The frame in
 * ident_editor.cpp supplies both structures and encodes the record into the image only after a
 * true result, so that conversion has to be done before returning.
 */
#include "radio/ui/options.h"

#include <string>

#include "kit/form.h"
#include "kit/menu.h"
#include "radio/ident_state.h"
#include "radio/ui/ident_editor.h"
#include "radio/ui/ident_rules.h"

namespace radio::ui {
namespace {

constexpr const char* kFormTitle = " OPTION PARAMETERS FORM ";
constexpr int kLeftLabel = 0;
constexpr int kRightLabel = 40;
constexpr int kBeepCol = 26;
constexpr int kTypeCol = 24;
constexpr int kAuxCol = 15;
constexpr int kRightCol = 70;
// Three columns left of the other right-hand inputs because the DCS picture is three characters
// longer; both kinds of delay then end in the same column (67 + 7 = 70 + 4).
constexpr int kDcsCol = 67;
// The right column closes up its absent rows on its own (the left one is column 0, the default).
constexpr int kRight = 1;
constexpr const char* kYesNo = " ! ";
// The choice pictures are as wide as their longest text: 11 for "High Volume", 8 for "Standard", 6
// for "Type 1" and 13 for "Permit Decode". A longer choice text needs a wider picture.
constexpr const char* kBeepPicture = "AAAAAAAAAAA";
constexpr const char* kPanelPicture = "XXXXXXXX";
constexpr const char* kPortPicture = "XXXXXX";
constexpr const char* kPermissionPicture = "AAAAAAAAAAAAA";
constexpr const char* kTailPicture = "9999";
constexpr const char* kDcsTailPicture = "9999.99";

constexpr const char* kBeepPrompt = "Press <F2> for VOLUME LEVEL choices.  Press <F1> for help.";
constexpr const char* kTypePrompt = "Press <F2> for TYPE choices.  Press <F1> for help.";
constexpr const char* kAuxPrompt = "Type Y to Enable or N to Disable.  Press <F1> for help.";
constexpr const char* kHelpPrompt = "Press <F1> for help.";

// The eight auxiliary key ids must stay consecutive and in key order, because the table computes
// them as kAux1 plus the key index.
enum Field {
  kBeepA,
  kBeepB,
  kBeepC,
  kBeepD,
  kBeepE,
  kPanel,
  kPort,
  kAux1,
  kAux2,
  kAux3,
  kAux4,
  kAux5,
  kAux6,
  kAux7,
  kAux8,
  kPermission,
  kScanSampling,
  kScanHold,
  kOneButton,
  kOneTouch,
  kMute,
  kMomentary,
  kDuplex,
  kAlternate,
  kNoiseTail,
  kCtcssTail,
  kDcsTail,
};

}  // namespace

bool OP_doform(kit::Window& window, IdentState& state, IdentFields& fields, IdentRecord& record,
               image::ModelTable* models) {
  // Fills the texts and delays from the record before the form shows them; whatever the caller had
  // in the fields is overwritten.
  RD_to_fld(fields, record);
  // Taken from the applied identification state, not from the record's no_names, and read once, so
  // the set of rows stays fixed while the form runs.
  const bool names = RD_names(state);

  // The delays keep to the radio's steps and limits as soon as they are left.
  const auto round_ms = [](kit::Form& form, kit::FieldId id) {
    // The limit of 1275 also keeps the result within the 16-bit fields that hold these two delays.
    form.set_number(id, round_tail(static_cast<std::int32_t>(form.number(id))));
  };
  const auto round_dcs = [](kit::Form& form, kit::FieldId id) {
    // Works in hundredths of a millisecond: 1000 (10.00 ms) becomes 744 and shows as 7.44. The
    // upper limit of 189720 is why this field is 32 bits wide.
    form.set_number(id, round_dcs_tail(static_cast<std::int32_t>(form.number(id))));
  };
  // The text is taken by reference and its address goes into the specification, so it must be an
  // element of the caller's fields and not a temporary.
  const auto beep = [&](Field id, int row, const char* label, std::string& text) {
    return kit::FieldSpec{.id = id,
                          .at = {row, kLeftLabel, kBeepCol},
                          .label = label,
                          .value = kit::choice(&text, kBeepPicture, "*BEEP-VOL"),
                          .help = "*RD-BEEP",
                          .prompt = kBeepPrompt};
  };
  // The key index counts from 0 and sets the id, row, label and record entry together: index 0 is
  // "Aux Key 1" on row 9, index 7 is "Aux Key 8" on row 16, just above the squelch permission on
  // row 17.
  const auto aux = [&](int key) {
    return kit::FieldSpec{
        .id = kAux1 + key,
        .at = {9 + key, kLeftLabel, kAuxCol},
        .label = "  Aux Key " + std::to_string(key + 1),
        .value = kit::yes_no(&record.aux_key[static_cast<std::size_t>(key)], kYesNo),
        .help = "*RD-OPKYINH",
        .prompt = kAuxPrompt};
  };
  // The row is the position with every row present; a row whose condition is false is closed up
  // within this column alone. The answer points into the record, so these options take no part in
  // the conversion back from the fields.
  const auto right = [&](Field id, bool when, int row, const char* label, bool* answer,
                         const char* help) {
    return kit::FieldSpec{.id = id,
                          .when = when,
                          .at = {row, kRightLabel, kRightCol, 0, kRight},
                          .label = label,
                          .value = kit::yes_no(answer, kYesNo),
                          .help = help,
                          .prompt = kHelpPrompt};
  };

  // clang-format off
  const kit::FieldSpec table[] = {
    // Left column.
    {.at = {0, kLeftLabel}, .label = "Beep Volume (Choice)"},
    beep(kBeepA, 1, "  Message Detected", fields.beep_text[0]),
    beep(kBeepB, 2, "  Time-Out/Busy Lock Out", fields.beep_text[1]),
    beep(kBeepC, 3, "  Push Button Feedback", fields.beep_text[2]),
    beep(kBeepD, 4, "  Self Test and Error", fields.beep_text[3]),
    beep(kBeepE, 5, "  Selective Call Receipt", fields.beep_text[4]),
    {.id = kPanel, .at = {6, kLeftLabel, kTypeCol}, .label = "Front Panel Config", .value = kit::choice(&fields.panel_text, kPanelPicture, "*OPTKEY"), .help = "*RD-OPKY", .prompt = kTypePrompt},
    {.id = kPort, .at = {7, kLeftLabel, kTypeCol}, .label = "Option Port Type", .value = kit::choice(&fields.port_text, kPortPicture, "*OPTPORT"), .help = "*RD-OPPT", .prompt = kTypePrompt},
    {.at = {8, kLeftLabel}, .label = "Auxiliary Key Enable (Y/N)"},
    aux(0), aux(1), aux(2), aux(3), aux(4), aux(5), aux(6), aux(7),
    {.id = kPermission, .when = names, .at = {17, kLeftLabel, kTypeCol}, .label = "Squelch Tones/Codes", .value = kit::choice(&fields.permission_text, kPermissionPicture, "*PCSG"), .help = "*RD-PCSG", .prompt = kTypePrompt},
    // Right column.
    right(kScanSampling, true, 0, "Enable Scan & Pri Sampling?", &record.scan_sampling, "*RD-SPINH"),
    right(kScanHold, true, 1, "Scan Hold w/Mic Off-Hook?", &record.scan_hold, "*RD-SHGUP"),
    right(kOneButton, true, 2, "One Button Scan+Priority?", &record.one_button_priority, "*RD-OPPRI"),
    right(kOneTouch, names, 3, "One Touch Group Select?", &record.one_touch_group, "*RD-DGSEL"),
    right(kMute, true, 4, "Mute Rcv Until Called?", &record.mute_until_called, "*RD-AUDMT"),
    right(kMomentary, true, 5, "Momentary Channel Knob?", &record.momentary_knob, "*RD-CHS"),
    right(kDuplex, true, 6, "Equipped for Full Duplex?", &record.full_duplex, "*RD-DUP"),
    right(kAlternate, true, 7, "Alternate Aspect Different?", &record.rx_dcs_inverted, "*RD-POLRX"),
    {.id = kNoiseTail, .at = {8, kRightLabel, kRightCol, 0, kRight}, .label = "Noise-Squelch Delay (msec)", .value = kit::number(&fields.noise_tail, kTailPicture), .help = "*RD-NSQTL", .prompt = kHelpPrompt, .after = round_ms},
    {.id = kCtcssTail, .at = {9, kRightLabel, kRightCol, 0, kRight}, .label = "CTCSS-Squelch Delay (msec)", .value = kit::number(&fields.ctcss_tail, kTailPicture), .help = "*RD-TSQTL", .prompt = kHelpPrompt, .after = round_ms},
    {.id = kDcsTail, .at = {10, kRightLabel, kDcsCol, 0, kRight}, .label = "DCS-Squelch Delay (msec)", .value = kit::number(&fields.dcs_tail, kDcsTailPicture), .help = "*RD-DCSTL", .prompt = kHelpPrompt, .after = round_dcs},
  };
  // clang-format on

  kit::Form form(window, table, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
  // Leaving here skips the conversion and the state refresh. The frame then drops the record
  // without encoding it, so yes/no answers already changed in it do not reach the image.
  if (form.run() != kit::form_code::kAccepted) return false;
  // Converts the texts and delays into the record and applies its model number again, which brings
  // the identification state up to date with what is about to be written.
  RD_from_fld(state, record, fields, models);
  return true;
}

int options_command(comm::Workspace& ws, image::ModelTable* models,
                    const std::function<bool()>& model_gate) {
  // The gate has to finish before the editor starts: it may run the Radio-ID form, which writes
  // the block, and the editor decodes its own record from that block. Decoding earlier would let
  // this form write the old model number back.
  if (!model_gate()) return kit::menu_code::kToTop;
  return run_ident_editor(ws, models, OP_doform);
}

}  // namespace radio::ui
