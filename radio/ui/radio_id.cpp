#include "radio/ui/radio_id.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "radio/ident_state.h"
#include "radio/ui/ident_editor.h"
#include "radio/ui/ident_rules.h"
#include "screen/boxes.h"

namespace radio::ui {
namespace {

constexpr const char* kFormTitle = " RADIO IDENTIFICATION FORM ";
constexpr int kLabelCol = 10;
constexpr int kInputCol = 40;
constexpr int kReferenceCol = 41;
constexpr const char* kText16 = "!!!!!!!!!!!!!!!!";
constexpr const char* kSideLetters = "AAAAAAAAA";
constexpr const char* kReferencePicture = "999.9";  // kHz with one decimal

constexpr const char* kHeadOnly = "Sorry, only changes to control head type allowed.";
constexpr const char* kBadReference = "Sorry, only 12.5 and 5.0 are valid frequencies.";

enum Field { kModel, kInjection, kReference, kSerial, kCustomer, kDate };

// The fixed prefix as literals, then five upper-cased positions.
std::string model_picture(const std::string& prefix) {
  std::string picture;
  // A prefix of AB gives ^A^B!!!!!: the ^ stands before each prefix character, so one that is also
  // a picture code is still taken literally.
  for (const char c : prefix) picture += std::string("^") + c;
  return picture + "!!!!!";
}

// Takes its text by value because it trims the padding blanks, which would otherwise leave a gap
// in the middle of the sentence.
std::string unknown_model(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return "Sorry, " + text + " is an UNKNOWN model number.  Press <F1> for help.";
}

// A refusal in the message line, taken away by the next key; <F1> then goes on to the help the
// message offers.
void tell(const std::string& text) {
  if (kit::message(text) == kit::key::kF1) kit::push_key(kit::key::kF1);
}

constexpr std::size_t kModelLength = 8;

// A model number text as its eight characters, blank-padded.
std::string eight(const char* text) {
  // strnlen stops after eight characters, so a longer text is cut; a shorter one is padded by the
  // resize.
  std::string s(text, strnlen(text, kModelLength));
  s.resize(kModelLength, ' ');
  return s;
}

// The array reference ties this to nine-byte buffers. Clearing all nine and copying at most eight
// keeps the last byte as the terminator.
void copy_model(char (&to)[kModelLength + 1], const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), kModelLength));
}

}  // namespace

bool RD_doform(kit::Window& window, IdentState& state, IdentFields& fields, IdentRecord& record,
               image::ModelTable* models) {
  RD_to_fld(fields, record);
  // Only a model the table knows is a factory model to protect. One assumed valid (an erased
  // or unknown block read from a radio or a file) is entered as on a cleared image, so that
  // a new radio can be given its model number.
  const bool valid = RD_valid(state) && model_known(models, RD_model(state));
  const bool no_names = record.no_names;
  // The field shows the fixed prefix and the five characters after it; the record's model
  // number changes only through the check below, so a model number that does not start with
  // the prefix (one assumed valid from a file) stays as it was unless it is really changed.
  char model[kModelLength + 1] = {};
  std::memcpy(model, record.model, sizeof model);
  std::string applied;  // a model number entered in this run and filled in from its row
  bool reference_open = !valid;
  const std::string prefix = model_prefix(models);
  // What the field shows at first: a model number assumed valid may be left as it is.
  const std::string shown_first = prefix + eight(record.model).substr(prefix.size());
  const bool assumed = RD_valid(state) && !valid;

  const auto check_model = [&](kit::Form& form, kit::FieldId) {
    const std::string typed = form.input(kModel);
    Status st = kOk;
    if (valid) {
      const std::string current = eight(RD_model(state));
      switch (model_change(current, typed)) {
        case ModelChange::None:
          copy_model(record.model, current);
          record.no_names = no_names;
          return kit::Check::Accept;
        case ModelChange::Other:
          form.set_input(kModel, current);
          tell(kHeadOnly);
          return kit::Check::Refuse;
        case ModelChange::HeadType:
          break;
      }
      const std::string changed = with_head_type(current, typed);
      image::MTAB_lookup(models, changed.c_str(), st);
      if (st != image::kMtabFound) {
        tell(unknown_model(typed));
        return kit::Check::Refuse;
      }
      // The control head type decides whether the radio shows channel and group names.
      copy_model(record.model, changed);
      record.no_names = !head_shows_names(changed);
      return kit::Check::Accept;
    }
    if (!applied.empty() && typed == applied) return kit::Check::Accept;
    if (assumed && applied.empty() && typed == shown_first) return kit::Check::Accept;
    const image::ModelRow* row = image::MTAB_lookup(models, typed.c_str(), st);
    if (st != image::kMtabFound || !row) {
      tell(unknown_model(typed));
      return kit::Check::Refuse;
    }
    RD_from_model(record, *row);
    applied = typed;
    fields.injection = row->rx_offset < 0 ? "Low Side" : "High Side";
    fields.reference = row->reference;
    form.redisplay(kInjection);
    form.redisplay(kReference);
    reference_open = reference_editable(typed);
    form.set_protection(kReference,
                        reference_open ? kit::Protection::None : kit::Protection::DisplayOnly);
    return kit::Check::Accept;
  };

  const auto check_reference = [&](kit::Form& form, kit::FieldId) {
    if (!reference_open || reference_valid(static_cast<std::int32_t>(form.number(kReference))))
      return kit::Check::Accept;
    form.replace_number(kReference, kReference12k5);
    kit::message(kBadReference);
    return kit::Check::Stay;
  };

  const kit::Protection fixed = kit::Protection::DisplayOnly;
  // F2 on the model number: every model of the table, with its band and reference.
  const kit::ListSource model_list = [models] {
    std::vector<kit::ListEntry> entries;
    if (!models) return entries;
    for (const image::ModelRow& row : models->rows) {
      if (row.model[0] == '\0') break;
      entries.push_back({model_line(row), eight(row.model)});
    }
    return entries;
  };
  // clang-format off
  const kit::FieldSpec table[] = {
    {.id = kModel, .at = {2, kLabelCol, kInputCol}, .label = "Model Number", .value = kit::text(&model, model_picture(prefix)).list(model_list), .help = "*RD-MODEL", .prompt = "Required entry for normal radio function.  Press <F1> for help.", .check = check_model},
    {.id = kInjection, .at = {3, kLabelCol, kInputCol}, .label = "Injection Aspect", .value = valid ? kit::choice(&fields.injection, kSideLetters, "*INJECT").protect(fixed) : kit::choice(&fields.injection, kSideLetters, "*INJECT"), .help = "*RD-INJ", .prompt = "Press <F2> for ASPECT choices.  Press <F1> for help."},
    {.id = kReference, .at = {4, kLabelCol, kReferenceCol}, .label = "PLL Reference Freq", .value = valid ? kit::number(&fields.reference, kReferencePicture).protect(fixed) : kit::number(&fields.reference, kReferencePicture), .help = "*RD-REF", .prompt = "Press <F1> for help.", .check = check_reference},
    {.id = kSerial, .at = {5, kLabelCol, kInputCol}, .label = "Serial Number", .value = kit::text(&record.serial, kText16), .help = "*RD-SRL", .prompt = "Enter the radio serial number.  (Not required for radio operation.)"},
    {.id = kCustomer, .at = {6, kLabelCol, kInputCol}, .label = "Customer", .value = kit::text(&record.customer, kText16), .help = "*RD-CSTMR", .prompt = "Enter the customer name or number.  (Not required for radio operation.)"},
    {.id = kDate, .at = {7, kLabelCol, kInputCol}, .label = "Date/Time", .value = kit::text(&record.date, kText16), .help = "*RD-DATE", .prompt = "Enter the current date and time.  (Not required for radio operation.)"},
  };
  // clang-format on

  kit::Form form(window, table, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
  if (form.run() != kit::form_code::kAccepted) return false;
  RD_from_fld(state, record, fields, models);
  return true;
}

int radio_id_command(comm::Workspace& ws, image::ModelTable* models) {
  return run_ident_editor(ws, models, RD_doform);
}

bool require_valid_model(comm::Workspace& ws, image::ModelTable* models) {
  if (RD_valid(ws.ident)) return true;
  screen::UI_attention("Model Number is not Valid.",
                       "Please enter a valid model number before continuing.");
  radio_id_command(ws, models);
  return RD_valid(ws.ident);
}

}  // namespace radio::ui
