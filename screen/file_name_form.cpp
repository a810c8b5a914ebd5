#include "screen/file_name_form.h"

#include <vector>

#include "kit/field.h"
#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/screen.h"

namespace screen {
namespace {

constexpr const char* kFormTitle = " FILE NAME FORM ";
constexpr const char* kNamePrompt = "Please enter a valid filename with optional path.";
constexpr const char* kNotAscii = "Sorry, only ASCII characters are allowed in a file name.";
constexpr const char* kFullPrompt = "The field is full: a file name of 60 characters at most fits.";

// A character beyond ASCII reaches the form as bytes from 0x80 up (two to four of them from a
// UTF-8 terminal). A file name takes none of them: the first rings the bell (when the setup
// asks for one) and says so, and whatever came with it (the rest of the character, of a paste)
// is dropped, so that no name is saved with its letters silently left out. The key that ends
// the message goes on to the form, unless it is Esc (it ends only the message) or another
// such byte.
std::vector<kit::KeyBinding> refuse_beyond_ascii(kit::Form& form) {
  std::vector<kit::KeyBinding> bound;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    bound.push_back(form.bind(byte, [](kit::Form&) {
      kit::error_bell();
      int k = 0;
      do {
        kit::flush_keys();
        k = kit::message(kNotAscii);
      } while (k >= 0x80 && k <= 0xFF);
      if (k != kit::key::kEsc) kit::push_key(k);
      return 0;
    }));
  }
  return bound;
}

}  // namespace

bool file_name_form(kit::Window& window, std::string& name, std::string_view label) {
  enum Field { kName };
  std::string working = name;
  // A name typed to the last place of the field rings the bell and says so: what is typed
  // after it does not fit, and a longer path is never taken silently cut short.
  bool full = false;
  const kit::ChangeRoutine typed = [&full](kit::Form& form, kit::FieldId id) {
    const std::string input = form.input(id);
    const bool now = !input.empty() && input.back() != ' ';
    if (now && !full) kit::error_bell();
    if (now != full) form.set_prompt(id, now ? kFullPrompt : kNamePrompt);
    full = now;
  };
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kName, .at = {.row = 2, .label_col = 10, .input_col = 10, .input_row = 1},
     .label = std::string(label), .value = kit::text(&working, std::string(kFileNameWidth, 'X')),
     .prompt = kNamePrompt, .changed = typed},
  };
  // clang-format on
  kit::Form form(window, fields, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
  // Enter in the one field moves past the last field, which accepts like F10.
  form.set_accept_past_last(true);
  const std::vector<kit::KeyBinding> ascii_only = refuse_beyond_ascii(form);
  if (form.run() != kit::form_code::kAccepted) return false;
  name = working;
  return true;
}

}  // namespace screen
