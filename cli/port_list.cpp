/*
 * Turns the text of a port option into port descriptions in two steps: split_port_list cuts it
 * into items, then port_spec checks a single item and fills in its target, label and tag. The tag
 * is what per_port_path puts into file names.
 */
#include "cli/port_list.h"

#include <charconv>

namespace cli {
namespace {

// The digits must reach the end of the item, so "COM1x" is refused. The range is left to
// port_spec: "COM100" still counts as a COM name and gets the message about the range.
bool is_com(const std::string& item, int& number) {
  if (item.size() < 4 || item.compare(0, 3, "COM") != 0) return false;
  const char* first = item.data() + 3;
  const char* last = item.data() + item.size();
  const auto r = std::from_chars(first, last, number);
  return r.ec == std::errc() && r.ptr == last;
}

bool starts_port(const std::string& item) {
  int n = 0;
  return is_com(item, n) || item.find('/') != std::string::npos || item == "sim" ||
         item.starts_with("sim:");
}

}  // namespace

std::vector<std::string> split_port_list(const std::string& text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  // A trailing comma leaves from equal to the size, giving one last empty item that is dropped;
  // size + 1 ends the loop.
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    const std::string item =
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? text.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const bool continues = !items.empty() && !starts_port(item) &&
                           (items.back() == "sim" || items.back().starts_with("sim:"));
    if (continues) {
      // For "sim,paced,cts-never,COM2" the first option is joined with a colon and the next with a
      // comma, giving "sim:paced,cts-never"; COM2 then starts an item of its own.
      items.back() += (items.back() == "sim" ? ":" : ",") + item;
    } else {
      items.push_back(item);
    }
  }
  return items;
}

bool port_spec(const std::string& item, int position, const port::EnvLookup& getenv_fn,
               PortSpec& wanted, std::string& error) {
  wanted = PortSpec{};
  wanted.label = item;
  int n = 0;
  if (is_com(item, n)) {
    if (n < 1 || n > 99) {
      error = "no such port: " + item + " (COM1 to COM99)";
      return false;
    }
    wanted.target = port::resolve_com(n, getenv_fn);
    // Port numbers count from zero, so COM3 becomes 2.
    wanted.port_number = static_cast<std::uint16_t>(n - 1);
    wanted.tag = item;
    return true;
  }
  if (item == "sim" || item.starts_with("sim:")) {
    wanted.target.simulated = true;
    wanted.target.from_environment = true;
    wanted.target.variable = "-p";
    if (item.size() > 4) wanted.target.sim_options = item.substr(4);
    // Two simulated radios may be given with the same text, so the position tells their tags
    // apart.
    wanted.tag = "sim" + std::to_string(position);
    return true;
  }
  if (item.find('/') == std::string::npos) {
    error = "not a port: " + item + " (COMn, a device path, or sim[:options])";
    return false;
  }
  wanted.target.device = item;
  wanted.target.from_environment = true;
  wanted.target.variable = "-p";
  wanted.tag = item.substr(item.find_last_of('/') + 1);
  // A path ending in a slash has no last part to use as a tag.
  if (wanted.tag.empty()) wanted.tag = "port" + std::to_string(position);
  return true;
}

std::string per_port_path(const std::string& path, const std::string& tag, bool several) {
  if (!several) return path;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // The last dot starts no extension when it belongs to a folder or opens the file name:
  // "run.1/out" becomes "run.1/out-COM1", and ".trace" becomes ".trace-COM1".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1)) {
    return path + "-" + tag;
  }
  return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

}  // namespace cli
