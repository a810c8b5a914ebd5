/*
 * Turns the argument list into an Args: the first item is the command, then options and files
 * follow in any order. One pass tries the options that take a value before the plain switches. An
 * unknown option or an absent value ends it with false and a text in `error`, and `out` then keeps
 * what was read so far.
 */
#include "cli/args.h"

#include "cli/port_list.h"

namespace cli {

bool parse_args(const std::vector<std::string_view>& args, Args& out, std::string& error) {
  out = Args{};
  if (args.empty()) {
    error = "no command";
    return false;
  }
  out.command = std::string(args[0]);
  bool only_files = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (only_files || a.empty() || a[0] != '-' || a == "-") {
      out.files.emplace_back(a);
      continue;
    }
    if (a == "--") {
      only_files = true;
      continue;
    }
    // An option with a value: "-p X", "-pX", "--port X", "--port=X".
    const auto value = [&](std::string_view shrt, std::string_view lng, std::string& into) {
      // Returns 1 when the value was taken, 0 when `a` is another option, -1 with `error` set when
      // the value is absent.
      if (a == shrt || a == lng) {
        if (i + 1 >= args.size()) {
          error = "option " + std::string(a) + " needs a value";
          return -1;
        }
        // Stepping i keeps the value from being read again as a file. A leading dash does not
        // matter here: "-o -q" sets the output to "-q".
        into = std::string(args[++i]);
        return 1;
      }
      if (!shrt.empty() && a.size() > shrt.size() && a.starts_with(shrt) && shrt.size() == 2) {
        into = std::string(a.substr(2));
        return 1;
      }
      if (a.size() > lng.size() + 1 && a.starts_with(lng) && a[lng.size()] == '=') {
        into = std::string(a.substr(lng.size() + 1));
        return 1;
      }
      return 0;
    };
    std::string v;
    int r = value("-p", "--port", v);
    if (r < 0) return false;
    if (r > 0) {
      // Repeated port options add up, while a repeated output or trace keeps the last value.
      for (std::string& item : split_port_list(v)) out.ports.push_back(std::move(item));
      continue;
    }
    if ((r = value("-o", "--output", out.output)) != 0) {
      if (r < 0) return false;
      continue;
    }
    if ((r = value("", "--trace", out.trace)) != 0) {
      if (r < 0) return false;
      continue;
    }
    if (a == "--verify") {
      out.verify = true;
    } else if (a == "--quiet" || a == "-q") {
      out.quiet = true;
    } else if (a == "--json") {
      out.json = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  return true;
}

}  // namespace cli
