/*
 * Chooses Quit's question from the change flags, testing the widest loss first.
 */
#include "app/quit.h"

namespace app {

std::optional<std::string_view> quit_question(const image::ChangeFlags& flags) {
  const bool file = image::file_stale(flags);
  const bool radio = image::radio_stale(flags);
  const bool never = image::never_saved(flags);
  // An image without data asks nothing, whatever the other flags say.
  if (!flags.prom_has_data || !(file || radio || never)) return std::nullopt;
  if (never || (file && radio)) return "Configuration has not been saved to File or Radio.";
  if (file) return "Configuration has changed since last File Save.";
  // Only radio can be true here, the earlier returns having taken the other cases.
  return "Configuration has changed since last Radio Download.";
}

}  // namespace app
