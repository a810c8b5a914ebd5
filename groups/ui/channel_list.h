// The CHANNEL LIST grid: the channel list of one group as a table of channel-number cells, one
// per place the shared pool can give the group. The group form opens it from its Channel List
// field; accepting the grid writes the whole pool into the configuration image at once.
#pragma once

#include "channels/channel_codec.h"
#include "groups/list_codec.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"

namespace groups::ui {

// Places the grid offers group `group_index` (0 = group 1): its own channels and every free
// pool entry. 0 or less: the pool is full without it.
int list_room(const GroupLists& lists, int group_index);

// Where the grid puts its cells and how big its window is, for `room` cells (1 to 320). Cells
// fill the grid column by column, 16 columns at most.
struct ListGrid {
  int rows = 0;        // (room + 15) / 16
  int window_top = 0;  // screen row of the window's top border
  int window_rows = 0;
  static constexpr int kWindowLeft = 4;
  static constexpr int kWindowCols = 72;
  // Row and column of cell i inside the window's border.
  int cell_row(int i) const { return i % rows; }
  int cell_col(int i) const { return (i / rows) * 4 + 3; }
};
ListGrid list_grid(int room);

// The grid for group `group` (1 to 16) over its cells in `lists`, in `window` (the second
// default form window, placed and sized for the grid while it runs). Each cell takes 0 (an
// empty place) or a channel that `channels` has defined. True after F10: the lists hold the
// cells as edited; after Esc they may hold edits too, for the caller to throw away.
bool GS_doform(GroupLists& lists, const channels::ChannelTable& channels, int group,
               kit::Window& window);

// The Channel List action of the group form for group `group` (1 to 16): builds the lists from
// the pool of the configuration image of `ws`, runs the grid in the second default form window (or
// says there is no room), and after F10 packs the lists and writes the pool into the image, noting
// an accepted editor and redrawing the status panel. False only when the lists could not be made.
bool channel_list_action(comm::Workspace& ws, const channels::ChannelTable& channels, int group);

}  // namespace groups::ui
