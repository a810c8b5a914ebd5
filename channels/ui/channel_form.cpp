#include "channels/ui/channel_form.h"

#include <cstdio>
#include <new>
#include <string>

#include "base/fixed_text.h"
#include "image/address_map.h"
#include "image/change_flags.h"
#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"

namespace channels::ui {
namespace {

constexpr const char* kFormTitle = " CHANNEL DATA FORM ";
constexpr const char* kPagingKeys = "<PgUp> Prev Channel  <PgDn> Next Channel ";
constexpr const char* kHelpPrompt = "Press <F1> for help.";
constexpr const char* kSignalingPrompt = "Press <F2> for SIGNALING choices.  Press <F1> for help.";
constexpr const char* kYesNoPrompt = "Type Y to Enable or N to Disable.  Press <F1> for help.";
constexpr const char* kPowerPrompt = "Press <F2> for RF POWER choices.  Press <F1> for help.";
constexpr const char* kAuxPrompt =
    "Press <F2> for AUX SIGNALING TYPE choices.  Press <F1> for help.";

// Headings and the first two fields sit at column 7, every other label at 10; an input area
// starts 30 columns after its label unless the row says otherwise.
constexpr int kOuterCol = 7;
constexpr int kInnerCol = 10;
constexpr int kInputGap = 30;
constexpr int kShownCol = 50;  // the tone or code beside a signaling type
constexpr int kShownWidth = 7;
constexpr const char* kFrequencyPicture = "9999.9999";
constexpr const char* kYesNo = " ! ";

// The small window of the CTCSS and DCS forms.
kit::WindowSpec sub_form_window() {
  return {.top = 7, .left = 25, .rows = 7, .cols = 40, .border = true, .attr = kit::attr::kNormal};
}
constexpr int kSubFormRow = 2;
constexpr int kSubFormLabelCol = 4;

constexpr kit::Limits kBurstFrequencyLimits = {.minimum = kBurstFrequencyMin,
                                               .maximum = kBurstFrequencyMax,
                                               .fallback = kBurstFrequencyFallback,
                                               .decimals = 1};
constexpr kit::Limits kBurstDurationLimits = {.minimum = kBurstDurationMin,
                                              .maximum = kBurstDurationMax,
                                              .fallback = kBurstDurationFallback,
                                              .decimals = 1};
constexpr kit::Limits kDcsLimits = {.minimum = kDcsMin, .maximum = kDcsMax, .fallback = 0};

enum Field {
  kNumber,
  kName,
  kRxFrequency,
  kRxType,
  kRxShown,
  kTxFrequency,
  kTxType,
  kTxShown,
  kBurst,
  kTranspond,
  kBurstFrequency,
  kBurstDuration,
  kPower,
  kScrambler,
  kAux,
};

// A tone as the display field shows it: "  123.0".
std::string ctcss_shown(std::int32_t tone) {
  return base::fixed_column(tone, 1, 7);
}

// A code as the display field shows it: "   +023", "   -754".
std::string dcs_shown(std::int16_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%+7.3d", static_cast<int>(code));
  return text;
}

char first_letter(const std::string& text) {
  return text.empty() ? ' ' : text[0];
}

// One side's signaling type and the value beside it, with the sub-forms they open.
struct SignalingSide {
  ChannelFields::Side* side;
  Field shown;
  const char* ctcss_title;
  const char* dcs_title;
  char seen = ' ';  // the type the tone or code was last given for (or the channel came with)
};

// Everything the form's routines work on while it runs.
class ChannelForm {
 public:
  ChannelForm(ChannelFields& fields, ChannelTable& table, int count, CtcssTable* ctcss,
              const radio::Band& band)
      : fields_(fields), table_(table), count_(count), ctcss_(ctcss), band_(band) {}

  bool run(kit::Window& window, bool names);

 private:
  ChannelEntry& entry(int number) { return table_[static_cast<std::size_t>(number - 1)]; }
  void show_channel(int number);
  void number_left(kit::Form& form);
  void signaling_left(kit::Form& form, SignalingSide& s);

  ChannelFields& fields_;
  ChannelTable& table_;
  const int count_;
  CtcssTable* const ctcss_;
  const radio::Band band_;
  std::int16_t number_field_ = 1;  // what the Channel Number field holds
  int shown_ = 1;                  // the channel the fields hold
  bool switch_request_ = false;
  SignalingSide rx_{&fields_.rx, kRxShown, " RECEIVE CTCSS FORM ", " RECEIVE DCS FORM "};
  SignalingSide tx_{&fields_.tx, kTxShown, " TRANSMIT CTCSS FORM ", " TRANSMIT DCS FORM "};
};

void ChannelForm::show_channel(int number) {
  shown_ = number;
  number_field_ = static_cast<std::int16_t>(number);
  CH_to_fld(fields_, entry(number), ctcss_, band_);
  rx_.seen = first_letter(fields_.rx.signaling_text);
  tx_.seen = first_letter(fields_.tx.signaling_text);
}

// A channel number typed (and checked into 1..count) asks for that channel, unless the run is
// ending accepted anyway (F10, or PgUp / PgDn while the cursor was here).
void ChannelForm::number_left(kit::Form& form) {
  if (form.number(kNumber) == shown_ || form.ending() == kit::form_code::kAccepted) return;
  switch_request_ = true;
  form.end(kit::form_code::kAccepted);
}

// After a signaling type was left: CTCSS and DCS ask for the tone or code, None clears what
// is shown beside it. An accept passing over a type that did not change asks nothing.
void ChannelForm::signaling_left(kit::Form& form, SignalingSide& s) {
  const char kind = first_letter(s.side->signaling_text);
  if (form.ending() == kit::form_code::kAccepted && kind == s.seen) return;
  s.seen = kind;
  switch (kind) {
    case 'C':
      CH_ctcss_form(s.side->ctcss_frequency, s.ctcss_title, ctcss_);
      s.side->signaling_shown = ctcss_shown(s.side->ctcss_frequency);
      break;
    case 'D':
      CH_dcs_form(s.side->dcs_code, s.dcs_title);
      s.side->signaling_shown = dcs_shown(s.side->dcs_code);
      break;
    case 'N':
      s.side->signaling_shown = std::string(kShownWidth, ' ');
      break;
    default:
      break;
  }
  form.redisplay(s.shown);
}

bool ChannelForm::run(kit::Window& window, bool names) {
  show_channel(1);
  // Read each time the form is built: the band of the model applied last.
  const kit::Limits frequency_limits = {.minimum = static_cast<std::int32_t>(band_.lower_limit),
                                        .maximum = static_cast<std::int32_t>(band_.upper_limit),
                                        .fallback = 0,
                                        .decimals = 4};
  const kit::Limits number_limits = {
      .minimum = 1, .maximum = count_, .fallback = 1, .clamp_low = true, .clamp_high = true};
  const std::int32_t step = static_cast<std::int32_t>(band_.synthesizer.reference);
  const auto snap_frequency = [step](kit::Form& form, kit::FieldId id) {
    form.set_number(id, snap_to_step(static_cast<std::int32_t>(form.number(id)), step));
  };
  const auto snap_tone = [](kit::Form& form, kit::FieldId id) {
    form.set_number(id, snap_to_tone(static_cast<std::int32_t>(form.number(id))));
  };
  const auto number_left = [this](kit::Form& form, kit::FieldId) { this->number_left(form); };
  const auto rx_left = [this](kit::Form& form, kit::FieldId) { signaling_left(form, rx_); };
  const auto tx_left = [this](kit::Form& form, kit::FieldId) { signaling_left(form, tx_); };
  constexpr int in = kInnerCol + kInputGap;

  ChannelFields& f = fields_;
  // clang-format off
  const kit::FieldSpec rows[] = {
    {.id = kNumber, .when = count_ > 1, .at = {0, kOuterCol, kOuterCol + kInputGap}, .label = "Channel Number", .value = kit::number(&number_field_, "999", number_limits), .help = "*CH-NUM", .prompt = kHelpPrompt, .after = number_left},
    {.id = kName, .when = names, .at = {1, kOuterCol, kOuterCol + kInputGap}, .label = "Channel Name", .value = kit::text(&f.name, "!!!!!!"), .help = "*CH-NAME", .prompt = kHelpPrompt},
    {.at = {2, kOuterCol}, .label = "Receive Parameters"},
    {.id = kRxFrequency, .at = {3, kInnerCol, in}, .label = "Receive Channel Freq (MHz)", .value = kit::number(&f.rx.frequency, kFrequencyPicture, frequency_limits), .help = "*CH-FREQ", .prompt = kHelpPrompt, .after = snap_frequency},
    {.id = kRxType, .at = {4, kInnerCol, in}, .label = "Receive Signaling Type", .value = kit::choice(&f.rx.signaling_text, "AAAAA", "*SIGTYPE"), .help = "*CH-SIGTYPE", .prompt = kSignalingPrompt, .after = rx_left},
    {.id = kRxShown, .at = {4, kShownCol, kShownCol}, .value = kit::shown(&f.rx.signaling_shown, kShownWidth)},
    {.at = {5, kOuterCol}, .label = "Transmit Parameters"},
    {.id = kTxFrequency, .at = {6, kInnerCol, in}, .label = "Transmit Channel Freq (MHz)", .value = kit::number(&f.tx.frequency, kFrequencyPicture, frequency_limits), .help = "*CH-FREQ", .prompt = kHelpPrompt, .after = snap_frequency},
    {.id = kTxType, .at = {7, kInnerCol, in}, .label = "Transmit Signaling Type", .value = kit::choice(&f.tx.signaling_text, "AAAAA", "*SIGTYPE"), .help = "*CH-SIGTYPE", .prompt = kSignalingPrompt, .after = tx_left},
    {.id = kTxShown, .at = {7, kShownCol, kShownCol}, .value = kit::shown(&f.tx.signaling_shown, kShownWidth)},
    {.at = {8, kOuterCol}, .label = "Burst-Tone/Transpond-Tone Parameters"},
    {.id = kBurst, .at = {9, kInnerCol, in}, .label = "PTT Burst Tone Enable", .value = kit::yes_no(&f.burst_enabled, kYesNo), .help = "*CH-TONE", .prompt = kYesNoPrompt},
    {.id = kTranspond, .at = {10, kInnerCol, in}, .label = "Transpond Tone Enable", .value = kit::yes_no(&f.transpond_enabled, kYesNo), .help = "*CH-TONE", .prompt = kYesNoPrompt},
    {.id = kBurstFrequency, .at = {11, kInnerCol, 39}, .label = "Burst Frequency (Hz)", .value = kit::number(&f.burst_frequency, "99999.9", kBurstFrequencyLimits), .help = "*CH-BTPARM", .prompt = kHelpPrompt, .after = snap_tone},
    {.id = kBurstDuration, .at = {12, kInnerCol, 42}, .label = "Burst Duration (sec)", .value = kit::number(&f.burst_duration, "99.9", kBurstDurationLimits), .help = "*CH-BTPARM", .prompt = kHelpPrompt},
    {.at = {13, kOuterCol}, .label = "Miscellaneous Parameters"},
    {.id = kPower, .at = {14, kInnerCol, in}, .label = "RF Power Selection", .value = kit::choice(&f.power_text, "AAAAAA", "*RFPOW"), .help = "*CH-RFPOW", .prompt = kPowerPrompt},
    {.id = kScrambler, .at = {15, kInnerCol, in}, .label = "Scrambler", .value = kit::yes_no(&f.scrambler, kYesNo), .help = "*CH-SCROK", .prompt = kYesNoPrompt},
    {.id = kAux, .at = {16, kInnerCol, in}, .label = "Auxiliary Signaling Type", .value = kit::choice(&f.aux_text, "AAAAAA", "*SUBSIG"), .help = "*CH-SUBSIG", .prompt = kAuxPrompt},
  };
  // clang-format on

  kit::Form form(window, rows, kFormTitle);
  // The keys lines close the form as in every other: the exit keys on the third row from the
  // window's bottom (its border the first), the paging keys above them.
  const int exit_row = window.inner_rows() - 2;
  // A single channel (the RX/TX test channel) has nowhere to page to: PgUp and PgDn keep their
  // kit meaning there, and the keys line says nothing about them.
  const bool paging_keys = count_ > 1;
  if (paging_keys) form.text(exit_row - 1, -1, kPagingKeys);
  form.text(exit_row, -1, kit::kExitKeys);
  // PgUp and PgDn: the next channel's number into the field, and the run ends accepted so
  // that the channel shown is kept and the next one loaded.
  kit::KeyBinding paging;
  if (paging_keys) {
    const auto stepper = [this](int delta) {
      return [this, delta](std::int64_t from) {
        return std::int64_t{step_channel(static_cast<int>(from), delta, count_)};
      };
    };
    paging =
        form.bind_steps(kNumber, {{kit::key::kPgUp, stepper(-1)}, {kit::key::kPgDn, stepper(+1)}},
                        [this] { switch_request_ = true; });
  }

  for (;;) {
    switch_request_ = false;
    const int old = shown_;
    if (form.run() != kit::form_code::kAccepted) return false;
    CH_from_fld(entry(old), fields_, ctcss_, band_);
    if (!switch_request_) return true;
    show_channel(number_field_);
    form.redisplay_all();
  }
}

// The one-field form of a tone or a code in the small window, on a copy of the value.
template <typename T, typename MakeValue>
bool one_field_form(T& value, std::string_view title, kit::FieldSpec row, MakeValue make) {
  T copy = value;
  kit::Window window(sub_form_window());
  window.accept_past_last = true;  // Enter in the one field accepts like F10
  row.at = {kSubFormRow, kSubFormLabelCol, -1};
  row.prompt = kHelpPrompt;
  row.value = make(&copy);
  const kit::FieldSpec fields[] = {row};
  kit::Form form(window, fields, title);
  if (form.run() != kit::form_code::kAccepted) return false;
  value = copy;
  return true;
}

}  // namespace

bool CH_doform(ChannelFields& fields, ChannelTable& table, int count, CtcssTable* ctcss,
               const radio::Band& band, bool names, kit::Window& window) {
  if (count < 1 || static_cast<int>(table.size()) < count) return false;
  try {
    ChannelForm form(fields, table, count, ctcss, band);
    return form.run(window, names);
  } catch (const std::bad_alloc&) {
    return false;  // a field that cannot be made: nothing is taken
  }
}

bool CH_ctcss_form(std::int32_t& frequency, std::string_view title, CtcssTable* ctcss) {
  // Only the tones of the table: anything else becomes 0 and the user is told. 0 itself is
  // no tone, what a refused tone becomes: taken without a word, so that Enter after a refusal
  // (and the second look an accept takes at the field) does not complain about it again.
  const auto tone_check = [ctcss](kit::Form& form, kit::FieldId id) {
    const auto tone = static_cast<std::int32_t>(form.number(id));
    if (tone == 0) return kit::Check::Accept;
    Status st = kOk;
    CT_by_freq(ctcss, tone, st);
    if (st == kCtFound) return kit::Check::Accept;
    form.replace_number(id, 0);
    kit::message("Sorry, " + base::fixed_text(tone, 1) +
                 " is NOT a valid CTCSS frequency.  Press <F1> for help.");
    return kit::Check::Stay;
  };
  return one_field_form(
      frequency, title,
      {.id = 0, .label = "CTCSS Frequency", .help = "*CH-CTCSS", .check = tone_check},
      [](std::int32_t* tone) { return kit::number(tone, "9999.9"); });
}

bool CH_dcs_form(std::int16_t& code, std::string_view title) {
  // Octal digits, and a minus sign in front for an inverted code.
  return one_field_form(code, title, {.id = 0, .label = "DCS Code", .help = "*CH-DCS"},
                        [](std::int16_t* c) { return kit::number(c, "\\\\\\\\", kDcsLimits); });
}

int channels_command(comm::Workspace& ws, CtcssTable* ctcss,
                     const std::function<bool()>& model_gate) {
  if (!model_gate()) return kit::menu_code::kToTop;
  // The band of the model number in force now (the gate may just have applied one).
  const radio::Band band = radio::RD_band(ws.ident);
  ChannelStorePtr store;
  ChannelTablePtr table;
  ChannelFieldsPtr fields;
  screen::ScreenDialog dialog(ws);
  if (!CH_creat(ws.configuration.get(), image::kChannelBase, image::kCheckBase,
                image::kChannelCount, ctcss, band, store, table, fields, dialog))
    return kit::menu_code::kToTop;
  // FORM stays up until the status panel shows the outcome: MENU back means the command is
  // done, and keys typed from then on are the next command's.
  const screen::Indicator form(screen::IndicatorKind::Form);
  const bool accepted = CH_doform(*fields, *table, image::kChannelCount, ctcss, band,
                                  radio::RD_names(ws.ident), screen::form_window1());
  if (accepted) {
    CH_encode(*store, *table, image::kChannelCount);
    ws.note(image::FlagEvent::EditorAccepted);
  }
  screen::UI_status(ws);
  return kit::menu_code::kStay;
}

}  // namespace channels::ui
