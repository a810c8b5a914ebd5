// Forms: a window with fixed texts and a table of fields (kit/field.h), run until the user
// leaves it.
//
//   {
//     kit::Form form(window, fields, " SETUP FORM ");  // fields: any contiguous FieldSpec rows
//     form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
//     if (form.run() == kit::form_code::kAccepted) { ... }
//   }  // the window is blank, hidden and titled as before; the prompt line is gone
//
// A form owns what it puts up: when it goes out of scope its texts and fields are cleared and
// the window is given back blank, hidden, with the title it had. Keys bound with bind() are
// given back when the returned KeyBinding goes out of scope.
//
// Keys while a form runs:
//   typing     edits the current field; the first character typed after the cursor enters a
//              field replaces its whole value, a character typed after a cursor move edits
//              in place (overtype). In a number field '.' moves to the first decimal.
//   Left/Right, Home/End, Backspace, Delete   move and edit inside the field
//   Enter, Tab, Down      next field        Shift-Tab, Up      previous field
//   PgUp, PgDn            previous / next field, unless a routine is bound to them
//                         (bind_steps: the editors' previous and next record)
//   F1                    help for the field's help key ("*DATA HELP" when it has none)
//   F2                    the field's choice list (from the choice-list file, or one the
//                         program makes: Value::list(ListSource)); the entry chosen becomes
//                         the value
//   F10                   accept           Esc                abort
//
// Leaving a field, in this order:
//   1. the input is read: a number that does not parse is refused with a message;
//   2. the range check of the value's limits, then the field's check routine; both see the
//      value typed (input(), number(), yes()) while the bound data still holds the value it
//      had, so a check can compare the two; either may replace the value typed;
//   3. unless a check answered Refuse, the value is stored into the bound data and redrawn
//      from it;
//   4. unless a check answered Refuse, the after-leaving routine runs, also when a check
//      answered Stay;
//   5. Accept moves the cursor on; Stay and Refuse keep it on the field.
// The strongest answer of the two checks counts (Refuse over Stay over Accept).
// Whatever key leaves the field (Enter, Tab, an arrow, PgUp, PgDn, F10, a stepping key), a
// value that a check replaced (Stay) or refused is never taken as if typed: the key does
// nothing more, and the cursor stays on the field showing the value the check left. A pending
// accept is called off before the after-leaving routine runs, so that routine may end the run
// itself (a record number's routine shows the record the range check left).
// An accept (F10, a routine ending the form with kAccepted, or moving on past the last field
// when accept_past_last is on) first leaves the current field (as above, a Stay or a Refuse
// calls it off), then runs every field's checks once more in field order, storing each value
// that was not refused; there a Stay goes on with the value replaced (the user is told) and a
// Refuse stops the accept on that field. Esc ends the form at once: no check or after-leaving
// routine runs. A key bound to a routine hands the routine the fields as typed; only an accept
// the routine asks for takes them in.
// A number too wide for its input area shows as "*" fill; until the user types over it, the
// field's value (for its checks and for storing) is still the number it was loaded with.
// A display-only field is skipped unless it has an entry routine: then the cursor stops there
// and the routine runs (returning false moves on at once, in the direction of travel).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kit/field.h"

namespace kit {

class Window;

namespace form_code {
constexpr int kAborted = 0;   // Esc
constexpr int kAccepted = 1;  // F10 (and the checks passed)
// Routines may end a form with codes of their own, 2 and up.
}  // namespace form_code

// The line under every editing form that names its two ways out.
constexpr const char* kExitKeys = "<F10> Normal Exit   <Esc> Abort Changes ";

// A routine bound to a key: returns 0 to let the form go on, or a form code to end it.
using KeyRoutine = std::function<int(Form&)>;

// Keys bound to routines. A key bound again is overridden until the later binding is given
// back; then the earlier one counts again, whatever order the bindings are given back in.
class KeyBindings {
 public:
  // The routine of the key's latest binding, or null.
  const KeyRoutine* find(int key) const;

  struct Entry {
    int key;
    std::uint64_t token;
    KeyRoutine routine;
  };
  std::uint64_t add(int key, KeyRoutine routine);
  void remove(std::uint64_t token);

 private:
  std::vector<Entry> entries_;
  std::uint64_t next_ = 1;
};

// Keys bound for as long as this object lives. Safe to outlive its form.
class [[nodiscard]] KeyBinding {
 public:
  KeyBinding() = default;
  KeyBinding(std::weak_ptr<KeyBindings> table, std::vector<std::uint64_t> tokens)
      : table_(std::move(table)), tokens_(std::move(tokens)) {}
  ~KeyBinding() { release(); }
  KeyBinding(KeyBinding&& other) noexcept = default;
  KeyBinding& operator=(KeyBinding&& other) noexcept {
    if (this != &other) {
      release();
      table_ = std::move(other.table_);
      tokens_ = std::move(other.tokens_);
    }
    return *this;
  }
  KeyBinding(const KeyBinding&) = delete;
  KeyBinding& operator=(const KeyBinding&) = delete;
  // Gives the keys back now.
  void release();

 private:
  std::weak_ptr<KeyBindings> table_;
  std::vector<std::uint64_t> tokens_;
};

class Form {
 public:
  // The rows whose `when` is false are left out for the life of the form. A title given
  // replaces the window's own until the form ends.
  Form(Window& window, std::span<const FieldSpec> fields, std::string_view title = {});
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // --- set-up ---------------------------------------------------------------------------
  void set_title(std::string_view title);
  // A fixed text of the form at row and column of the window (col -1 centres).
  void text(int row, int col, std::string_view text, int attr = -1);
  // Binds routines to keys in place of their own meaning (PgUp, PgDn or any other key) for
  // as long as the returned object lives.
  KeyBinding bind(int key, KeyRoutine routine);
  KeyBinding bind(std::initializer_list<std::pair<int, KeyRoutine>> keys);
  // Keys that step the record number in `field` (the editors' PgUp and PgDn) and end the run
  // accepted, so that the record shown is kept and the next one loaded:
  //   const auto paging = form.bind_steps(kNumber, {{key::kPgUp, previous}, {key::kPgDn, next}},
  //                                       [&] { switch_request = true; });
  // From any other field the key first leaves that field as an accept does; when a check
  // replaced or refused its value the key does nothing more. In `field` itself the step starts
  // from the number typed there, and the accept's checks judge the result (999 stepped down is
  // 998, which a range check of 1 to 320 then replaces by 320 with its message). `stepped`
  // runs once the accept has gone through; an accept called off leaves `field` as it was.
  using Step = std::function<std::int64_t(std::int64_t)>;
  KeyBinding bind_steps(FieldId field, std::initializer_list<std::pair<int, Step>> keys,
                        std::function<void()> stepped);
  // Moving on past the last field ends the form accepted. Unset: the window's
  // accept_past_last decides.
  void set_accept_past_last(bool on);
  // Attribute of the input areas (default kit::attr::kInverse).
  void set_field_attr(int logical);
  // Changes a field's protection while the form runs (the field is redrawn).
  void set_protection(FieldId field, Protection protection);
  // Changes a field's prompt line while the form runs (shown at once when it is current).
  void set_prompt(FieldId field, std::string_view prompt);

  // --- running --------------------------------------------------------------------------
  // Shows the window with its texts and fields (values loaded from the bound data).
  void show();
  // Runs until the form ends; returns the code it ended with. Shows the form first if it
  // is not shown. start: the field the cursor starts in (kNoField: the first it can enter).
  // The window stays shown afterwards, until the form goes out of scope.
  int run(FieldId start = kNoField);

  // --- while it runs (from routines) or between runs ----------------------------------
  // Ends the run with `code` once the current routine returns. kAccepted goes through the
  // checks as an accept does; kAborted and codes of the routine's own end at once.
  void end(int code);
  // The code the form is ending with, or -1 while it is not ending.
  int ending() const { return ending_; }
  // The field the cursor is in, kNoField before the run.
  FieldId current() const;
  // Moves the cursor to a field (its entry routine does not run).
  void move_to(FieldId field);

  // Whether the field exists in this form (false for ids whose row's `when` was false).
  bool has(FieldId field) const { return index_of(field) >= 0; }
  // Row of the field's label in the window, after absent rows moved the rows below up.
  int row(FieldId field) const;

  // Stores a field's input into its bound data (true when it parsed).
  bool read(FieldId field);
  // Loads a field from its bound data and draws it.
  void redisplay(FieldId field);
  void redisplay_all();

  // The field's current input as text (the whole input area, literals included) and its
  // value as a number or an answer, whether or not it has been stored yet.
  std::string input(FieldId field) const;
  std::int64_t number(FieldId field) const;
  bool yes(FieldId field) const;
  // Puts a value into a field and its bound data, and draws it.
  void set_input(FieldId field, std::string_view text);
  void set_number(FieldId field, std::int64_t value);
  void set_yes(FieldId field, bool yes);
  // Replaces the value typed in a number field without storing it (checks use this: the
  // value is stored once the checks are done).
  void replace_number(FieldId field, std::int64_t value);
  // The limits of a number field, or null.
  const Limits* limits(FieldId field) const;

  Window& window() { return window_; }

  // Screen position of a field's input area (for the choice window and for tests).
  int input_screen_row(FieldId field) const;
  int input_screen_col(FieldId field) const;

 private:
  struct State {  // per-field editing state
    picture::Layout layout;
    std::string buf;  // the input area as shown, literals included
    int decimals = 0;
    int base = 10;
    int cursor = 0;     // position in buf (buf.size(): just past the last input position)
    bool fresh = true;  // the next character typed replaces the whole value
    Protection protection = Protection::None;
    // A bound number too wide for the input area shows as "*" fill; until the user changes
    // that text the field's value is still the bound number, so checks see it.
    bool unfit = false;
    std::int64_t unfit_value = 0;
    std::string unfit_buf;
  };
  struct Field {
    FieldSpec row_spec;
    int row = 0;  // the label's row once absent rows are taken out
    State state;
  };

  int index_of(FieldId id) const;
  Field& at(int index) { return fields_[static_cast<std::size_t>(index)]; }
  const Field& at(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  int count() const { return static_cast<int>(fields_.size()); }
  int input_row_of(int index) const;
  int input_col_of(int index) const;
  bool visitable(int index) const;
  bool accepts_past_last() const;
  bool store(int index);
  void load(int index);
  bool parses(int index) const;
  std::int64_t bound_number(int index) const;
  bool shows_unfit(int index) const;
  static void show_number(State& s, std::int64_t value);
  void normalise(int index);
  Check run_checks(int index);
  void changed(int index);
  void draw_field(int index);
  void draw_texts();
  void show_prompt();
  int run_loop();
  Check leave_current();
  void call_off_accept();
  int finish_accept();
  int step_record(FieldId field, const Step& step, const std::function<void()>& stepped);
  void move(int direction);
  void go_to(int index);
  void enter_field(int index, int direction);
  int next_field(int from, int direction) const;
  void type_char(int ch);
  void edit_key(int key);
  void choose();
  void choose_made(int index);

  Window& window_;
  std::string saved_title_;
  std::vector<Field> fields_;
  struct FixedText {
    int row, col, attr;
    std::string text;
  };
  std::vector<FixedText> texts_;
  std::shared_ptr<KeyBindings> bindings_ = std::make_shared<KeyBindings>();
  int accept_past_last_ = -1;  // -1: the window decides
  int field_attr_ = 2;
  int current_ = -1;  // index of the current field
  int ending_ = -1;
  bool shown_ = false;
  bool current_left_ = false;  // the current field has been left (checked) already
  // A record step waiting for its accept: the field stepped, the number it held before, and
  // what to run when the accept goes through.
  struct PendingStep {
    int index = -1;
    std::int64_t before = 0;
    std::function<void()> stepped;
  };
  PendingStep pending_step_;
};

}  // namespace kit
