#include "groups/ui/channel_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "image/change_flags.h"
#include "kit/form.h"
#include "kit/help.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"

namespace groups::ui {
namespace {

constexpr const char* kCellPicture = "999";
constexpr const char* kCellHelp = "*GS-CHNUM";
constexpr const char* kCellPrompt = "Press <F1> for help.";
constexpr int kCellsPerRow = 16;
constexpr int kLastScreenRow = 23;  // the grid's window ends above the prompt line

// A cell holds 0 (empty) or a channel number; every cell of every grid shares these.
constexpr kit::Limits kCellLimits{.minimum = 1, .maximum = kPoolEntries, .fallback = 0};

}  // namespace

int list_room(const GroupLists& lists, int group_index) {
  return kPoolEntries - lists.total + GS_count(lists, static_cast<std::int16_t>(group_index));
}

ListGrid list_grid(int room) {
  ListGrid grid;
  grid.rows = (room + kCellsPerRow - 1) / kCellsPerRow;
  grid.window_rows = grid.rows + 4;  // border, a footer row and a blank row below the cells
  grid.window_top = std::max(0, kLastScreenRow - grid.window_rows);
  return grid;
}

bool GS_doform(GroupLists& lists, const channels::ChannelTable& channels, int group,
               kit::Window& window) {
  const int index = group - 1;
  const int room = list_room(lists, index);
  if (room <= 0) return false;
  const ListGrid grid = list_grid(room);

  // An empty cell stands; anything else must be a channel the radio has.
  const kit::CheckRoutine cell_check = [&channels](kit::Form& form, kit::FieldId id) {
    const auto channel = static_cast<int>(form.number(id));
    if (channel == kCellLimits.fallback) return kit::Check::Accept;
    std::string text;
    if (channel < kCellLimits.minimum || channel > kCellLimits.maximum) {
      text = "Sorry, entered channel is outside valid range <1..320>.";
    } else if (!channels::CH_defined_n(channels, channel)) {
      text = "Sorry, channel " + std::to_string(channel) +
             " has not yet been defined.  Press <F1> for help.";
    } else {
      return kit::Check::Accept;
    }
    form.replace_number(id, kCellLimits.fallback);
    // The key that ends the message is the grid's (F1: help), unless the grid is ending.
    kit::message(text, form.ending() < 0);
    return kit::Check::Stay;
  };

  std::vector<kit::FieldSpec> cells;
  cells.reserve(static_cast<std::size_t>(room));
  auto& data = lists.cells[static_cast<std::size_t>(index)];
  for (int i = 0; i < room; ++i) {
    const int col = grid.cell_col(i);
    cells.push_back({.id = i,
                     .at = {.row = grid.cell_row(i), .label_col = col, .input_col = col},
                     .value = kit::number(&data[static_cast<std::size_t>(i)], kCellPicture),
                     .help = kCellHelp,
                     .prompt = kCellPrompt,
                     .check = cell_check});
  }

  // The window is the grid's for this run; whoever uses it next finds it where it was.
  const kit::WindowSpec before = window.layout();
  window.place(grid.window_top, ListGrid::kWindowLeft, grid.window_rows, ListGrid::kWindowCols);
  bool accepted = false;
  {
    kit::Form form(window, cells, " CHANNEL LIST - GROUP " + std::to_string(group) + " ");
    form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
    form.set_accept_past_last(false);  // moving on from the last cell goes round to the first
    accepted = form.run() == kit::form_code::kAccepted;
  }
  window.define(before);
  return accepted;
}

bool channel_list_action(comm::Workspace& ws, const channels::ChannelTable& channels, int group) {
  screen::ScreenDialog dialog(ws);
  ListStorePtr store;
  PoolTablePtr pool;
  GroupListsPtr lists;
  if (!GS_creat(ws.configuration.get(), store, pool, lists, dialog)) return false;
  if (list_room(*lists, group - 1) <= 0) {
    screen::UI_attention("No more room for channels", "to be added to any group.");
  } else if (GS_doform(*lists, channels, group, screen::form_window2())) {
    GS_pack(*pool, *lists);
    GS_encode(*store, *pool);
    // The pool is in the image now, whatever the group form does next: the flags say so.
    ws.note(image::FlagEvent::EditorAccepted);
    screen::UI_status(ws);
  }
  return true;
}

}  // namespace groups::ui
