#include "screen/file_name_form.h"

#include "kit/field.h"
#include "kit/form.h"

namespace screen {
namespace {

constexpr const char* kFormTitle = " FILE NAME FORM ";
constexpr const char* kNamePrompt = "Please enter a valid filename with optional path.";
constexpr int kNameWidth = 60;

}  // namespace

bool file_name_form(kit::Window& window, std::string& name, std::string_view label) {
  enum Field { kName };
  std::string working = name;
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kName, .at = {.row = 2, .label_col = 10, .input_col = 10, .input_row = 1},
     .label = std::string(label), .value = kit::text(&working, std::string(kNameWidth, 'X')),
     .prompt = kNamePrompt},
  };
  // clang-format on
  kit::Form form(window, fields, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
  // Enter in the one field moves past the last field, which accepts like F10.
  form.set_accept_past_last(true);
  if (form.run() != kit::form_code::kAccepted) return false;
  name = working;
  return true;
}

}  // namespace screen
