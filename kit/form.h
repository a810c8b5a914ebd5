// Forms: a window with fixed texts and a table of fields, run until the user leaves it.
//
//   kit::Form form(window, fields);           // fields: any contiguous range of FieldSpec
//   form.set_title(" SETUP FORM ");
//   form.text(window.inner_rows() - 1, -1, "<F10> Normal Exit   <Esc> Abort Changes ");
//   if (form.run() == kit::form_code::kAccepted) { ... }
//   form.clear();
//
// Keys while a form runs:
//   typing     edits the current field; the first character typed after the cursor enters a
//              field replaces its whole value, a character typed after a cursor move edits
//              in place (overtype). In a number field '.' moves to the first decimal.
//   Left/Right, Home/End, Backspace, Delete   move and edit inside the field
//   Enter, Tab, Down      next field        Shift-Tab, Up      previous field
//   PgUp, PgDn            previous / next field, unless the form binds its own routine
//   F1                    help for the field's help key ("*DATA HELP" when it has none)
//   F2                    the field's choice list; the entry chosen becomes the value
//   F10                   accept           Esc                abort
// Leaving a field stores its input into its bound data, runs its check routine (which may
// replace the value, redisplayed at once, and keep the cursor there), then its after-leaving
// routine. An accept (F10, a routine ending the form with kAccepted, or moving on past the
// last field when accept_past_last is on) first leaves the current field, then runs every
// field's check once more in field order; a Refuse stops the accept on that field. Esc ends
// the form at once: no check or after-leaving routine runs.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "kit/field.h"

namespace kit {

class Window;

namespace form_code {
constexpr int kAborted = 0;   // Esc
constexpr int kAccepted = 1;  // F10 (and the checks passed)
// Routines may end a form with codes of their own, 2 and up.
}  // namespace form_code

// A routine bound to a key: returns 0 to let the form go on, or a form code to end it.
using KeyRoutine = std::function<int(Form&)>;

class Form {
 public:
  Form(Window& window, std::span<const FieldSpec> fields);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // --- set-up ---------------------------------------------------------------------------
  void set_title(std::string_view title);
  // A fixed text of the form at row and column of the window (col -1 centres).
  void text(int row, int col, std::string_view text, int attr = -1);
  // Binds a routine to a key in place of its own meaning (PgUp, PgDn or any other key).
  void bind(int key, KeyRoutine routine);
  // Gives the key back its own meaning.
  void unbind(int key);
  // Moving on past the last field ends the form accepted. Unset: the window's
  // accept_past_last decides.
  void set_accept_past_last(bool on);
  // Attribute of the input areas (default kit::attr::kInverse).
  void set_field_attr(int logical);
  // Binds a field to other data (the table's data until then).
  void bind_data(int field, Data data);
  // Changes a field's protection while the form runs (the field is redrawn).
  void set_protection(int field, Protection protection);

  // --- running --------------------------------------------------------------------------
  // Shows the window with its texts and fields (values loaded from the bound data).
  void show();
  // Runs until the form ends; returns the code it ended with. Shows the form first if it
  // is not shown. start: the field the cursor starts in (-1: the first it can enter).
  // The window stays shown afterwards.
  int run(int start = -1);
  void hide();
  // Blanks the window and forgets the form's texts (the window is the caller's again).
  void clear();

  // --- while it runs (from routines) or between runs ----------------------------------
  // Ends the run with `code` once the current routine returns. kAccepted goes through the
  // checks as an accept does; kAborted and codes of the routine's own end at once.
  void end(int code);
  // The code the form is ending with, or -1 while it is not ending.
  int ending() const { return ending_; }
  int current() const { return current_; }
  // Moves the cursor to a field (its entry routine does not run).
  void move_to(int field);

  // Stores a field's input into its bound data (true when it parsed).
  bool read(int field);
  // Loads a field from its bound data and draws it.
  void redisplay(int field);
  void redisplay_all();

  // The field's current input as text (the whole input area, literals included) and its
  // value as a number or an answer, whether or not it has been stored yet.
  std::string input(int field) const;
  std::int64_t number(int field) const;
  bool yes(int field) const;
  // Puts a value into a field and its bound data, and draws it.
  void set_input(int field, std::string_view text);
  void set_number(int field, std::int64_t value);
  void set_yes(int field, bool yes);

  const FieldSpec& field_spec(int field) const;
  int field_count() const { return static_cast<int>(fields_.size()); }
  Window& window() { return window_; }

  // Screen position of a field's input area (for the choice window and for tests).
  int input_screen_row(int field) const;
  int input_screen_col(int field) const;

  struct State;  // per-field editing state

 private:
  bool visitable(int field) const;
  bool accepts_past_last() const;
  void draw_field(int field);
  void draw_texts();
  void show_prompt();
  int run_loop();
  Check leave_current();
  int finish_accept();
  void move(int direction);
  void enter_field(int field, int direction);
  int next_field(int from, int direction) const;
  void type_char(int ch);
  void edit_key(int key);
  void choose();

  Window& window_;
  std::vector<FieldSpec> fields_;
  std::vector<State*> state_;
  struct FixedText {
    int row, col, attr;
    std::string text;
  };
  std::vector<FixedText> texts_;
  std::map<int, KeyRoutine> bindings_;
  int accept_past_last_ = -1;  // -1: the window decides
  int field_attr_ = 2;
  int current_ = -1;
  int ending_ = -1;
  bool running_ = false;
  bool shown_ = false;
  bool current_left_ = false;  // the current field has been left (checked) already
};

}  // namespace kit
