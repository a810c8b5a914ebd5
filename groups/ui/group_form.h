// The Edit menu's Groups command and its GROUP DATA FORM: the 16 groups of the configuration
// image, one at a time. PgUp and PgDn step to the previous and next group (16 and 1 wrap round),
// typing a group number shows that group; the Channel List field opens the group's CHANNEL
// LIST grid (groups/ui/channel_list.h). Stepping only moves edits between the fields and the
// group table: F10 writes all 16 records, Esc drops the edits of every group shown.
#pragma once

#include <cstdint>
#include <functional>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "groups/group_codec.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"

namespace groups::ui {

// The group the Groups command opens on: the one its last use ended on (1 before the first
// use). The application keeps one for the whole run.
struct GroupPosition {
  std::int16_t group = 1;
};

// PgUp and PgDn: the group before and after, 1 and 16 wrapping to each other. A number typed
// outside 1..16 steps as it is (20 gives 19), and the Group Number's range check then names
// the limit.
constexpr std::int64_t previous_group(std::int64_t group) {
  return group - 1 == 0 ? kGroups : group - 1;
}
constexpr std::int64_t next_group(std::int64_t group) {
  return group + 1 > kGroups ? 1 : group + 1;
}

// A value rounded to the nearest multiple of `step` (5, 20 or 25 units); halfway goes up
// (a time-out of 12.3 s gives 12.5 s, an ANI rate of 30 ms gives 40 ms).
constexpr std::int32_t round_to_step(std::int32_t value, std::int32_t step) {
  return (value + step / 2) / step * step;
}

// What the form calls when the cursor enters the Channel List field of group `group`; false
// when the list could not be opened (the cursor then moves on).
using ChannelListAction = std::function<bool(int group)>;

// The GROUP DATA FORM in `window` (the first default form window) over the group table, from
// the group `position` names; `fields` holds the group shown. The Group Name row exists only
// when `names` is set. Priority channels must be 0 or defined in `channels`. `position` ends
// as the group shown last. True when the form was left with F10 (every group taken from the
// fields into the table); false after Esc.
bool GR_doform(kit::Window& window, GroupTable& table, GroupFields& fields,
               const channels::ChannelTable& channels, GroupPosition& position, bool names,
               const ChannelListAction& channel_list);

// The Groups command over the configuration image of `ws`. It asks `model_gate` first and returns
// -1 when the model number is still not valid, or when the channel or group data could not be made;
// otherwise it runs the form with the FORM indicator up and returns 0. After F10 all 16 group
// records are written and the change flags note an accepted editor; after Esc the records and the
// flags stay as they were (a channel list accepted in its grid stays written).
int groups_command(comm::Workspace& ws, channels::CtcssTable* ctcss, GroupPosition& position,
                   const std::function<bool()>& model_gate);

}  // namespace groups::ui
