// The FILE NAME FORM: the one question for a file name, asked by File Load and Save and by a
// report's Disposition, File.
#pragma once

#include <string>
#include <string_view>

#include "kit/window.h"

namespace screen {

// The characters the name field holds.
constexpr int kFileNameWidth = 60;

// The form in `window` (the first default form window): `label` over one field of
// kFileNameWidth characters holding `name`, ASCII only (a character beyond it is refused with
// a message). Enter or F10 copies the field into `name` and returns true; Esc returns false and
// leaves `name` as it was.
bool file_name_form(kit::Window& window, std::string& name, std::string_view label);

}  // namespace screen
