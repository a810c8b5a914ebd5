/*
 * Runs the edit form over a table of groups, and the command that builds the table from the
 * configuration image and writes it back. GR_doform binds one set of fields to the form's rows and
 * loops: each turn runs the form for one group, and a change of group ends the run as accepted
 * with switch_request set, so the fields go into the old entry before the new one is loaded.
 * groups_command encodes the table only when the last run ended accepted. A channel list takes
 * another path: channel_list_action writes it into the image while the form is still open.
 */
#include "groups/ui/group_form.h"

#include <string>

#include "groups/ui/channel_list.h"
#include "image/address_map.h"
#include "image/change_flags.h"
#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"

namespace groups::ui {
namespace {

constexpr const char* kFormTitle = " GROUP DATA FORM ";
constexpr const char* kPagingFooter = "<PgUp> Prev Group  <PgDn> Next Group ";
constexpr const char* kHelpPrompt = "Press <F1> for help.";
constexpr const char* kChannelListText = "Channel List";

// Serves both as the number of channels CH_creat is asked for and as the highest number a priority
// field accepts, so the two cannot drift apart.
constexpr int kChannels = image::kChannelCount;

// Label columns of the two halves, and their indented labels.
constexpr int kLeftLabel = 1;
constexpr int kLeftIndent = 4;
constexpr int kRightLabel = 40;
constexpr int kRightIndent = 43;
constexpr int kLeft = 0;  // each half closes up its own absent rows
constexpr int kRight = 1;
constexpr const char* kYesNo = " ! ";

// clang-format off
constexpr kit::Limits kNumberLimits{.minimum = 1, .maximum = kGroups, .fallback = 1, .clamp_low = true, .clamp_high = true};
constexpr kit::Limits kRatioLimits{.minimum = 2, .maximum = 8, .fallback = 8};
constexpr kit::Limits kRateLimits{.minimum = 1, .maximum = 20, .fallback = 10, .decimals = 1};
constexpr kit::Limits kTimeOutLimits{.minimum = 0, .maximum = 18300, .fallback = 18000, .decimals = 1};
// Two decimals here, so 300 to 6400 is 3.00 to 64.00 msec, and this field's rounding step of 25 is
// a quarter of a millisecond.
constexpr kit::Limits kIntervalALimits{.minimum = 300, .maximum = 6400, .fallback = 2000, .decimals = 2};
constexpr kit::Limits kCodeLimits{.minimum = 0, .maximum = 15, .fallback = 0};
constexpr kit::Limits kHoldLimits{.minimum = 0, .maximum = 100, .fallback = 25, .decimals = 1};
constexpr kit::Limits kUnkeyLimits{.minimum = 0, .maximum = 320, .fallback = 0};
constexpr kit::Limits kAniRateLimits{.minimum = 20, .maximum = 100, .fallback = 60};
constexpr kit::Limits kAniRepeatLimits{.minimum = 1, .maximum = 9, .fallback = 1};
constexpr kit::Limits kAniDelayLimits{.minimum = 0, .maximum = 300, .fallback = 140};
constexpr kit::Limits kAniIntervalLimits{.minimum = 0, .maximum = 35, .fallback = 20};
// clang-format on

constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = kChannels;

// These ids tie the rows to the paging keys and to the field the cursor restarts in. They are not
// row positions: heading rows carry no id, and kName keeps its value when the Group Name row is
// absent, so later ids do not shift.
enum Field {
  kNumber,
  kName,
  kPriority1,
  kPriority2,
  kRatio,
  kRate,
  kBusy,
  kTimeOut,
  kIntervalA,
  kIntervalBDcs,
  kIntervalBCtcss,
  kRxHold,
  kTxHold,
  kHoldWhenBusy,
  kBusyIfDecoded,
  kTxOnPriority,
  kClearAtPowerOff,
  kClearAtScanOff,
  kUnkey,
  kFormat,
  kIdCode,
  kPttAni,
  kAniTranspond,
  kAniOnMon,
  kAniRate,
  kAniRepetitions,
  kAniDelay,
  kAniInterval,
  kChannelList,
};

// A priority channel is 0 (none) or a channel the radio has; anything else becomes 0, and
// the key that ends the message is the form's (F1 then opens the field's help).
kit::CheckRoutine priority_check(const channels::ChannelTable& channels) {
  // The routine keeps a reference to the table, not a copy, so the table has to outlive the form
  // that runs the check.
  return [&channels](kit::Form& form, kit::FieldId id) {
    const auto channel = static_cast<int>(form.number(id));
    // Zero has to be let through first, because the range test below starts at 1 and would refuse
    // it.
    if (channel == 0) return kit::Check::Accept;
    std::string text;
    // The priority rows give no limits of their own, so the range is tested here, before
    // CH_defined_n is asked: 321 gets this message and is not looked up in the table.
    if (channel < kLowestChannel || channel > kHighestChannel) {
      text = "Sorry, entered channel is outside valid range <1..320>.";
    } else if (!channels::CH_defined_n(channels, channel)) {
      text = "Sorry, channel " + std::to_string(channel) +
             " has not yet been defined.  Press <F1> for help.";
    } else {
      return kit::Check::Accept;
    }
    // Zero is a value this check accepts, so the field is left holding something valid even if the
    // user types nothing more into it.
    form.replace_number(id, 0);
    // While the form is ending (F10 checks every field again) no field is left to take it.
    kit::message(text, form.ending() < 0);
    return kit::Check::Stay;
  };
}

// After leaving a timing field the value keeps to the radio's step.
kit::AfterRoutine rounded_to(std::int32_t step) {
  // The step is in the field's stored units. For Interval A with step 25, 20.10 msec is 2010: 2010
  // + 12 = 2022, 2022 / 25 = 80, and 80 x 25 = 2000, shown as 20.00. Both limits of each rounded
  // field are multiples of its step, so rounding a value within range cannot push it out; keep
  // that true when changing a limit or a step.
  return [step](kit::Form& form, kit::FieldId id) {
    form.set_number(id, round_to_step(static_cast<std::int32_t>(form.number(id)), step));
  };
}

}  // namespace

bool GR_doform(kit::Window& window, GroupTable& table, GroupFields& fields,
               const channels::ChannelTable& channels, GroupPosition& position, bool names,
               const ChannelListAction& channel_list) {
  // The group number less one indexes the table a few lines down, so a position outside 1 to
  // kGroups falls back to group 1 before it is used.
  if (position.group < 1 || position.group > kGroups) position.group = 1;
  // The Group Number row points at this variable, so typing and paging change it while shown still
  // names the entry being edited.
  std::int16_t number = position.group;  // the Group Number field's data
  std::int16_t shown = number;           // the group whose entry the fields hold
  std::string list_text = kChannelListText;
  bool switch_request = false;
  // The rows below point into fields, so the first group has to be loaded before the form is
  // drawn.
  GR_to_fld(fields, table[static_cast<std::size_t>(number - 1)]);

  // Leaving the Group Number field with another group shows that group at once, unless the
  // form is being accepted anyway.
  const kit::AfterRoutine number_left = [&](kit::Form& form, kit::FieldId) {
    // Without the comparison, merely passing through the field would end the run. With F10 already
    // ending the form, setting switch_request would make the loop start another run instead of
    // returning.
    if (form.number(kNumber) == shown || form.ending() == kit::form_code::kAccepted) return;
    // A switch ends the run with the same code as F10, because the loop stores the fields only
    // after an accepted run. The flag is what tells the loop to go on with another group rather
    // than leave.
    switch_request = true;
    form.end(kit::form_code::kAccepted);
  };
  const kit::CheckRoutine priority = priority_check(channels);
  // Reads shown when the field is entered, not when the routine is made, so one routine serves
  // every group the loop steps through and opens the list of the group on screen.
  const kit::EntryRoutine open_list = [&](kit::Form&, kit::FieldId) { return channel_list(shown); };
  const auto left = [](int row, int label_col, int input_col) {
    return kit::Place{.row = row, .label_col = label_col, .input_col = input_col, .column = kLeft};
  };
  // Rows are numbered from 0 in each half, so leaving out the Group Name row on the left needs no
  // change to the numbers on the right.
  const auto right = [](int row, int label_col, int input_col) {
    return kit::Place{.row = row, .label_col = label_col, .input_col = input_col, .column = kRight};
  };

  // clang-format off
  const kit::FieldSpec rows[] = {
    // Left half.
    {.id = kNumber, .at = left(0, kLeftLabel, 31), .label = "Group Number", .value = kit::number(&number, "99", kNumberLimits), .help = "*GR-NUM", .prompt = kHelpPrompt, .after = number_left},
    {.id = kName, .when = names, .at = left(1, kLeftLabel, 31), .label = "Group Name", .value = kit::text(&fields.name, "!!"), .help = "*GR-NAME", .prompt = kHelpPrompt},
    {.id = kPriority1, .at = left(2, kLeftLabel, 30), .label = "Priority Channel 1", .value = kit::number(&fields.priority1, "999"), .help = "*GR-PRI", .prompt = kHelpPrompt, .check = priority},
    {.id = kPriority2, .at = left(3, kLeftLabel, 30), .label = "Priority Channel 2", .value = kit::number(&fields.priority2, "999"), .help = "*GR-PRI", .prompt = kHelpPrompt, .check = priority},
    {.id = kRatio, .at = left(4, kLeftLabel, 31), .label = "Pri Ch Sampling Ratio", .value = kit::number(&fields.sampling_ratio, "99", kRatioLimits), .help = "*GR-PRIMONN", .prompt = kHelpPrompt},
    {.id = kRate, .at = left(5, kLeftLabel, 31), .label = "Pri Ch Sampling Rate (sec)", .value = kit::number(&fields.sampling_rate, "99.9", kRateLimits), .help = "*GR-PRIMONR", .prompt = kHelpPrompt},
    {.id = kBusy, .at = left(6, kLeftLabel, 28), .label = "Busy Channel Lock-Out", .value = kit::choice(&fields.busy_text, "XXXXXXXXX", "*BCLO"), .help = "*GR-BCLO", .prompt = "Press <F2> for BCLO choices.  Press <F1> for help."},
    {.id = kTimeOut, .at = left(7, kLeftLabel, 28), .label = "Time-Out Timer (sec)", .value = kit::number(&fields.time_out, "99999.9", kTimeOutLimits), .help = "*GR-TXTOT", .prompt = kHelpPrompt, .after = rounded_to(5)},
    {.at = left(8, kLeftLabel, -1), .label = "Scan Timing"},
    {.id = kIntervalA, .at = left(9, kLeftIndent, 29), .label = "Interval A (msec)", .value = kit::number(&fields.interval_a, "999.99", kIntervalALimits), .help = "*GR-INTA", .prompt = kHelpPrompt, .after = rounded_to(25)},
    {.id = kIntervalBDcs, .at = left(10, kLeftIndent, 29), .label = "Interval B DCS (code)", .value = kit::number(&fields.interval_b_dcs, "999", kCodeLimits), .help = "*GR-DCS-BITS", .prompt = kHelpPrompt},
    {.id = kIntervalBCtcss, .at = left(11, kLeftIndent, 29), .label = "Interval B CTCSS (code)", .value = kit::number(&fields.interval_b_ctcss, "999", kCodeLimits), .help = "*GR-CTCSS", .prompt = kHelpPrompt},
    {.id = kRxHold, .at = left(12, kLeftIndent, 30), .label = "RX Scan Hold (sec)", .value = kit::number(&fields.rx_hold, "99.9", kHoldLimits), .help = "*GR-HOLD", .prompt = kHelpPrompt, .after = rounded_to(5)},
    {.id = kTxHold, .at = left(13, kLeftIndent, 30), .label = "TX Scan Hold (sec)", .value = kit::number(&fields.tx_hold, "99.9", kHoldLimits), .help = "*GR-HOLD", .prompt = kHelpPrompt, .after = rounded_to(5)},
    {.at = left(14, kLeftLabel, -1), .label = "Scan Holding Events"},
    {.id = kHoldWhenBusy, .at = left(15, kLeftIndent, 31), .label = "Scan Hold when Busy", .value = kit::yes_no(&fields.hold_when_busy, kYesNo), .help = "*GR-HC1", .prompt = "Type Y to hold when busy or N to hold when open.  Press <F1> for help."},
    {.id = kBusyIfDecoded, .at = left(16, kLeftIndent, 31), .label = "Busy if CTCSS/DCS Decoded", .value = kit::yes_no(&fields.busy_if_decoded, kYesNo), .help = "*GR-HC2", .prompt = "Type Y if CTCSS/DCS=Busy or N if NSQ=Busy.  Press <F1> for help."},
    // Right half.
    {.id = kTxOnPriority, .at = right(0, kRightLabel, 70), .label = "TX on Priority Channel", .value = kit::yes_no(&fields.tx_on_priority, kYesNo), .help = "*GR-TC", .prompt = "Type Y to use Pri Ch or N to use Last Hold Ch.  Press <F1> for help."},
    {.at = right(1, kRightLabel, -1), .label = "Deleted Ch Table Clear"},
    {.id = kClearAtPowerOff, .at = right(2, kRightIndent, 70), .label = "DEL Clear at Power Off?", .value = kit::yes_no(&fields.clear_at_power_off, kYesNo), .help = "*GR-TBL", .prompt = kHelpPrompt},
    {.id = kClearAtScanOff, .at = right(3, kRightIndent, 70), .label = "DEL Clear at Scan Off?", .value = kit::yes_no(&fields.clear_at_scan_off, kYesNo), .help = "*GR-TBL", .prompt = kHelpPrompt},
    {.id = kUnkey, .at = right(4, kRightLabel, 71), .label = "Un-Key Delay Time (msec)", .value = kit::number(&fields.unkey_delay, "999", kUnkeyLimits), .help = "*GR-TXDLY", .prompt = kHelpPrompt, .after = rounded_to(5)},
    {.id = kFormat, .at = right(5, kRightLabel, 70), .label = "Multi-Digit Decode Format", .value = kit::choice(&fields.format_text, "XXXXX", "*SIGNLDEC"), .help = "*GR-SIGNLDEC", .prompt = "Press <F2> for DECODE FORMAT choices.  Press <F1> for help."},
    {.id = kIdCode, .at = right(6, kRightLabel, 64), .label = "2805/DTMF Id Code", .value = kit::text(&fields.id_code, "!!!!!!!!!!"), .help = "*GR-IDCODE", .prompt = "Id Code for 2805/DTMF <0-9>.  <A-D,*,#> valid only for add-on option."},
    {.id = kPttAni, .at = right(7, kRightLabel, 70), .label = "Enable PTT ANI", .value = kit::yes_no(&fields.ptt_ani, kYesNo), .help = "*GR-ANIPTT", .prompt = kHelpPrompt},
    {.id = kAniTranspond, .at = right(8, kRightLabel, 70), .label = "Enable ANI Transpond", .value = kit::yes_no(&fields.ani_transpond, kYesNo), .help = "*GR-RELY", .prompt = kHelpPrompt},
    {.id = kAniOnMon, .at = right(9, kRightLabel, 70), .label = "Enable ANI on MON Button", .value = kit::yes_no(&fields.ani_on_mon, kYesNo), .help = "*GR-ANIMON", .prompt = kHelpPrompt},
    {.at = right(10, kRightLabel, -1), .label = "ANI Timing"},
    {.id = kAniRate, .at = right(11, kRightIndent, 70), .label = "ANI Rate (msec)", .value = kit::number(&fields.ani_rate, "9999", kAniRateLimits), .help = "*GR-ANIRATE", .prompt = kHelpPrompt, .after = rounded_to(20)},
    {.id = kAniRepetitions, .at = right(12, kRightIndent, 72), .label = "ANI Repetitions", .value = kit::number(&fields.ani_repetitions, "99", kAniRepeatLimits), .help = "*GR-ANIMULT", .prompt = kHelpPrompt},
    {.id = kAniDelay, .at = right(13, kRightIndent, 70), .label = "ANI Delay (msec)", .value = kit::number(&fields.ani_delay, "9999", kAniDelayLimits), .help = "*GR-ANIDELAY", .prompt = kHelpPrompt, .after = rounded_to(20)},
    {.id = kAniInterval, .at = right(14, kRightIndent, 71), .label = "ANI Interval (sec)", .value = kit::number(&fields.ani_interval, "999", kAniIntervalLimits), .help = "*GR-ANIINTVL", .prompt = kHelpPrompt, .after = rounded_to(5)},
    {.id = kChannelList, .at = right(15, kRightLabel, kRightLabel), .value = kit::shown(&list_text, 12), .help = "*GR-CHL", .prompt = kHelpPrompt, .entry = open_list},
  };
  // clang-format on

  kit::Form form(window, rows, kFormTitle);
  // Both footers are placed from the bottom of the window, the paging keys directly above the exit
  // keys, so they follow a change in its height.
  form.text(window.inner_rows() - 3, -1, kPagingFooter);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);

  // PgUp and PgDn step from the number in the Group Number field (typed or not) and end the
  // run, which takes the shown group's edits into the table; a value a check replaced keeps
  // the user on this group.
  const kit::KeyBinding paging =
      form.bind_steps(kNumber, {{kit::key::kPgUp, previous_group}, {kit::key::kPgDn, next_group}},
                      [&] { switch_request = true; });

  // Drawn once, before the loop: later groups reuse the same form and only have their values
  // displayed again.
  form.show();
  bool accepted = false;
  kit::FieldId start = kNumber;
  // Set only to enter the loop the first time; group 1 or the remembered group is already in the
  // fields.
  switch_request = true;
  while (switch_request) {
    // Cleared before every run, so that after it the flag is set only if this run asked for
    // another group. A plain F10 or Esc leaves it false and ends the loop.
    switch_request = false;
    // Has to precede the run: number_left compares against shown, and a stale value would make it
    // ask for a switch again on leaving the field.
    shown = number;
    accepted = form.run(start) == kit::form_code::kAccepted;
    // Stores under shown, since number may have moved on already. PgDn on group 16 ends the run
    // with number 1 and shown 16: the fields go into table[15], and table[0] is loaded next.
    if (accepted) GR_from_fld(table[static_cast<std::size_t>(shown - 1)], fields);
    position.group = number;
    // Both conditions matter: a request left over from a run that was not accepted must not load
    // another group, and with the flag false the loop then ends.
    if (accepted && switch_request) {
      // The index relies on the Group Number field's limits having kept number within 1 to
      // kGroups; it is not tested again here.
      GR_to_fld(fields, table[static_cast<std::size_t>(number - 1)]);
      // The fields were changed behind the form's back, so what is on screen still belongs to the
      // previous group until this call.
      form.redisplay_all();
      // The cursor stays in the field it was in; from the Channel List field it goes back to
      // the group number rather than open the next group's list unasked.
      start = form.current() == kChannelList ? kNumber : form.current();
    }
  }
  // Tells only how the last run ended. After a switch and then Esc it is false although the table
  // already holds the earlier group's edits, so the caller must not encode the table on false.
  return accepted;
}

int groups_command(comm::Workspace& ws, channels::CtcssTable* ctcss, GroupPosition& position,
                   const std::function<bool()>& model_gate) {
  // Asked before any data is built, so a refusal leaves the command with nothing to undo.
  if (!model_gate()) return kit::menu_code::kToTop;
  image::Prom* configuration = ws.configuration.get();
  screen::ScreenDialog dialog(ws);
  channels::ChannelStorePtr channel_store;
  channels::ChannelTablePtr channel_table;
  channels::ChannelFieldsPtr channel_fields;
  // The channels are built here for reading: the priority checks and the list grid ask which ones
  // are defined. This command does not encode them back.
  if (!channels::CH_creat(configuration, image::kChannelBase, image::kCheckBase, kChannels, ctcss,
                          radio::RD_band(ws.ident), channel_store, channel_table, channel_fields,
                          dialog)) {
    return kit::menu_code::kToTop;
  }
  GroupStorePtr store;
  GroupTablePtr table;
  GroupFieldsPtr fields;
  if (!GR_creat(configuration, store, table, fields, dialog)) return kit::menu_code::kToTop;
  const channels::ChannelTable& defined = *channel_table;
  // FORM stays up until the status panel shows the outcome: MENU back means the command is
  // done, and keys typed from then on are the next command's.
  const screen::Indicator form(screen::IndicatorKind::Form);
  // The callback hands the group number to channel_list_action with the same channel table, so the
  // grid and the priority fields agree on which channels exist. It works on ws directly, which is
  // why an accepted list does not wait for the form's own F10.
  const bool accepted = GR_doform(
      screen::form_window1(), *table, *fields, defined, position, radio::RD_names(ws.ident),
      [&](int group) { return channel_list_action(ws, defined, group); });
  if (accepted) {
    // Until this point the group edits exist only in the table. The records are written first and
    // the change noted after, so the flags do not announce an edit that is not in the image yet.
    GR_encode(*store, *table);
    ws.note(image::FlagEvent::EditorAccepted);
  }
  // Comes after the note so that the panel is drawn from the updated flags, and is reached after
  // Esc as well.
  screen::UI_status(ws);
  return kit::menu_code::kStay;
}

}  // namespace groups::ui
