/*
 * Runs a data-entry form: each table row becomes a field with an input buffer, which is filled
 * from the bound variable, edited by keys and written back once its value has passed the checks.
 * Moving off a field goes through leave_current(), and accepting the form goes through
 * finish_accept(), which looks at the checked fields a second time. The two sides talk through
 * ending_: it is negative while the user edits, and any other value asks run_loop() to finish. The
 * field's own routines run in the middle of these steps and may change values or set ending_, so
 * the steps test it again after calling them.
 */
#include "kit/form.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "base/text.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/range_check.h"
#include "kit/screen.h"
#include "kit/window.h"

namespace kit {

constexpr const char* kProtectedMessage = "This is a protected field - no edit privileges";
constexpr const char* kNotANumber = "Sorry, that is not a number.  Press <F1> for help.";

namespace {

// Clamps to the target type's range instead of wrapping: 40000 stored into a 16-bit field becomes
// 32767, where a plain cast would make it negative.
template <typename T>
T saturate(std::int64_t v) {
  return static_cast<T>(
      std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

bool is_number(Kind k) {
  return k == Kind::Int16 || k == Kind::Int32;
}

// Gives the layout's width when the picture has no input position, so callers compare with the
// width before indexing the buffer.
int first_input(const picture::Layout& l) {
  for (int i = 0; i < l.width(); ++i)
    if (l.input(i)) return i;
  return l.width();
}
// Looks strictly after `from` and steps over literals. The width as result means "past the last
// position", which is a valid place for the cursor.
int next_input(const picture::Layout& l, int from) {
  for (int i = from + 1; i < l.width(); ++i)
    if (l.input(i)) return i;
  return l.width();
}
// Unlike the forward search it answers -1 when nothing lies before `from`.
int prev_input(const picture::Layout& l, int from) {
  for (int i = from - 1; i >= 0; --i)
    if (l.input(i)) return i;
  return -1;
}
// Literals stay in the buffer, so a point or dash survives clearing the field.
void blank(const picture::Layout& l, std::string& buf) {
  for (int i = 0; i < l.width(); ++i)
    if (l.input(i)) buf[static_cast<std::size_t>(i)] = ' ';
}
// Puts `text` into the input positions of buf, position for position (the text covers the
// whole input area, literals included).
void fill_positions(const picture::Layout& l, std::string& buf, std::string_view text) {
  // The index counts literals as well: with picture "99.99" and text "12.34" the text's own '.' at
  // index 2 is passed over and '3' lands at position 3. A text that is too short leaves blanks
  // behind it.
  for (int i = 0; i < l.width(); ++i)
    if (l.input(i))
      buf[static_cast<std::size_t>(i)] =
          static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ';
}

Value make(Kind kind, std::string_view picture, Binding binding) {
  Value v;
  v.kind = kind;
  v.picture = picture;
  v.binding = binding;
  return v;
}

}  // namespace

// ---- values --------------------------------------------------------------------------------

Value number(std::int16_t* data, std::string_view picture) {
  return make(Kind::Int16, picture, data);
}
Value number(std::int32_t* data, std::string_view picture) {
  return make(Kind::Int32, picture, data);
}
Value number(std::int16_t* data, std::string_view picture, const Limits& limits) {
  Value v = make(Kind::Int16, picture, data);
  v.limits = limits;
  return v;
}
Value number(std::int32_t* data, std::string_view picture, const Limits& limits) {
  Value v = make(Kind::Int32, picture, data);
  v.limits = limits;
  return v;
}
// `data` may be null: the char-array factories in the header call this with null and then put a
// CharBuffer in as the binding.
Value text(std::string* data, std::string_view picture) {
  return make(Kind::Text, picture, data);
}
Value yes_no(bool* data, std::string_view picture) {
  return make(Kind::YesNo, picture.empty() ? " ! " : picture, data);
}
Value choice(std::string* data, std::string_view picture, std::string_view list) {
  return text(data, picture).protect(Protection::ChoiceOnly).list(list);
}
Value shown(std::string* data, int width) {
  // A negative width gives an empty picture, and a field without positions is neither drawn beyond
  // its label nor visited.
  return text(data, std::string(static_cast<std::size_t>(std::max(width, 0)), 'X'))
      .protect(Protection::DisplayOnly);
}

// ---- key bindings --------------------------------------------------------------------------

const KeyRoutine* KeyBindings::find(int key) const {
  // Searched from the newest entry back, so a later binding of a key hides an earlier one until it
  // is removed. The result points into the table, which is why run_loop() copies the routine
  // before calling it.
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
    if (e->key == key) return &e->routine;
  return nullptr;
}

std::uint64_t KeyBindings::add(int key, KeyRoutine routine) {
  // The token tells apart two bindings of the same key, so removing one leaves the other in place.
  entries_.push_back({key, next_, std::move(routine)});
  return next_++;
}

void KeyBindings::remove(std::uint64_t token) {
  std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
}

void KeyBinding::release() {
  // The handle does not own the table: when the form has gone first, lock() gives null and there
  // is nothing to remove. Clearing the tokens makes a second release harmless.
  if (auto table = table_.lock())
    for (const auto token : tokens_) table->remove(token);
  tokens_.clear();
  table_.reset();
}

// ---- rows ----------------------------------------------------------------------------------

std::vector<int> present_rows(std::span<const FieldSpec> fields) {
  // Rows of absent fields that no present field of their column uses; the rows below move up.
  auto rows_of = [](const FieldSpec& f, auto&& add) {
    add(f.at.row);
    // An input area on a row of its own occupies that row too, so both rows count as used or
    // freed.
    if (f.at.input_row != 0 && f.value.kind != Kind::Label) add(f.at.row + f.at.input_row);
  };
  // All present fields must be gathered before any row is freed, since a present field further
  // down the table may share a row with an absent one.
  std::map<int, std::set<int>> used, freed;  // by column
  for (const auto& f : fields)
    if (f.when) rows_of(f, [&](int r) { used[f.at.column].insert(r); });
  for (const auto& f : fields)
    if (!f.when)
      rows_of(f, [&](int r) {
        if (!used[f.at.column].count(r)) freed[f.at.column].insert(r);
      });
  std::vector<int> rows;
  rows.reserve(fields.size());
  for (const auto& f : fields) {
    if (!f.when) {
      rows.push_back(-1);
      continue;
    }
    const std::set<int>& gone = freed[f.at.column];
    // lower_bound counts the freed rows above this one. With rows 4, 5 and 6 in one column and 5
    // absent, the field at 6 has one freed row above it and moves to 5, while the field at 4
    // stays.
    rows.push_back(f.at.row -
                   static_cast<int>(std::distance(gone.begin(), gone.lower_bound(f.at.row))));
  }
  return rows;
}

// ---- the form ------------------------------------------------------------------------------

Form::Form(Window& window, std::span<const FieldSpec> fields, std::string_view title)
    : window_(window), saved_title_(window.layout().title) {
  const std::vector<int> rows = present_rows(fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    // Absent rows get no entry in fields_, so an index into fields_ is not an index into the
    // table; `rows` is still read by table index.
    if (!f.when) continue;
    Field field{f, rows[i], {}};
    State& s = field.state;
    std::string pic = f.value.picture;
    if (f.value.kind == Kind::YesNo && pic.empty()) pic = " ! ";
    s.layout = picture::layout(pic);
    // Starting from the picture's characters puts the literals in place; blanking then clears the
    // input positions, which still hold picture characters.
    s.buf = s.layout.chars;
    blank(s.layout, s.buf);
    s.decimals = picture::implied_decimals(s.layout);
    s.base = picture::number_base(s.layout);
    s.protection = f.value.protection;
    assert(f.id == kNoField || index_of(f.id) < 0);  // each id names one row of the form
    fields_.push_back(std::move(field));
  }
  if (!title.empty()) window_.set_title(title);
}

Form::~Form() {
  // The window goes back to whoever uses it next as it was before: blank, hidden, its title.
  window_.clear();
  window_.set_title(saved_title_);
  window_.hide();
  hide_prompt_line();
  refresh();
}

int Form::index_of(FieldId id) const {
  // Headings share kNoField, so it must not match the first of them. An absent row is not found
  // either, which turns the setters below into no-ops for it and lets callers address it without
  // testing.
  if (id == kNoField) return -1;
  for (int i = 0; i < count(); ++i)
    if (at(i).row_spec.id == id) return i;
  return -1;
}

FieldId Form::current() const {
  return current_ >= 0 ? at(current_).row_spec.id : kNoField;
}

int Form::row(FieldId field) const {
  const int i = index_of(field);
  return i < 0 ? -1 : at(i).row;
}

const Limits* Form::limits(FieldId field) const {
  const int i = index_of(field);
  if (i < 0 || !at(i).row_spec.value.limits) return nullptr;
  // Points into the form's own field, so it is good only while the form exists.
  return &*at(i).row_spec.value.limits;
}

// ---- set-up ------------------------------------------------------------------------------

void Form::set_title(std::string_view title) {
  window_.set_title(title);
}

void Form::text(int row, int col, std::string_view t, int attr) {
  // Kept as well as written, because show() writes the texts again once the window is up.
  texts_.push_back({row, col, attr, std::string(t)});
  window_.write(row, col, t, attr);
}

KeyBinding Form::bind(int key, KeyRoutine routine) {
  return KeyBinding(bindings_, {bindings_->add(key, std::move(routine))});
}

KeyBinding Form::bind(std::initializer_list<std::pair<int, KeyRoutine>> keys) {
  std::vector<std::uint64_t> tokens;
  // One handle holds the tokens of all the keys, so they are released together.
  for (const auto& [key, routine] : keys) tokens.push_back(bindings_->add(key, routine));
  return KeyBinding(bindings_, std::move(tokens));
}

KeyBinding Form::bind_steps(FieldId field, std::initializer_list<std::pair<int, Step>> keys,
                            std::function<void()> stepped) {
  std::vector<std::uint64_t> tokens;
  // Plain copies, not structured bindings: clang 14 cannot capture those in a lambda.
  for (const auto& entry : keys) {
    const Step step = entry.second;
    // The routine captures copies of the step and of `stepped`, since the initializer list is gone
    // by the time a key is pressed. What step_record() returns becomes the ending code in
    // run_loop() unless it is 0.
    tokens.push_back(bindings_->add(entry.first, [field, step, stepped](Form& form) {
      return form.step_record(field, step, stepped);
    }));
  }
  return KeyBinding(bindings_, std::move(tokens));
}

void Form::set_accept_past_last(bool on) {
  // Stored as 1 or 0 because a negative value means that the window's own setting applies.
  accept_past_last_ = on ? 1 : 0;
}
void Form::set_field_attr(int logical) {
  field_attr_ = logical;
}

void Form::set_protection(FieldId field, Protection protection) {
  const int i = index_of(field);
  if (i < 0) return;
  at(i).state.protection = protection;
  // The protection decides the attribute the input area is drawn with, so a visible field has to
  // be drawn again.
  if (shown_) draw_field(i);
}

void Form::set_prompt(FieldId field, std::string_view prompt) {
  const int i = index_of(field);
  if (i < 0) return;
  at(i).row_spec.prompt = prompt;
  if (i == current_) show_prompt();
}

// ---- drawing -------------------------------------------------------------------------------

int Form::input_row_of(int index) const {
  return at(index).row + at(index).row_spec.at.input_row;
}

int Form::input_col_of(int index) const {
  const Place& p = at(index).row_spec.at;
  // Without a given column, an input area on the label's row starts one blank after it: a label of
  // 4 characters at column 10 puts it at 15. On another row it starts under the label's first
  // character.
  if (p.input_col >= 0) return p.input_col;
  return p.input_row != 0 ? p.label_col
                          : p.label_col + static_cast<int>(at(index).row_spec.label.size()) + 1;
}

int Form::input_screen_row(FieldId field) const {
  const int i = index_of(field);
  return i < 0 ? -1 : window_.screen_row(input_row_of(i));
}

int Form::input_screen_col(FieldId field) const {
  const int i = index_of(field);
  return i < 0 ? -1 : window_.screen_col(input_col_of(i));
}

void Form::draw_field(int index) {
  const Field& f = at(index);
  if (!f.row_spec.label.empty()) window_.write(f.row, f.row_spec.at.label_col, f.row_spec.label);
  if (f.row_spec.value.kind == Kind::Label || f.state.layout.width() == 0) return;
  // Display-only values get no field attribute, so they do not look like something to type into.
  // Drawing does not refresh the screen; that is left to the callers, which may draw several
  // fields first.
  const bool edit_area = f.state.protection != Protection::DisplayOnly;
  window_.write(input_row_of(index), input_col_of(index), f.state.buf,
                edit_area ? field_attr_ : -1);
}

void Form::draw_texts() {
  for (const auto& t : texts_) window_.write(t.row, t.col, t.text, t.attr);
}

void Form::show_prompt() {
  prompt_line(current_ >= 0 ? at(current_).row_spec.prompt : std::string());
}

void Form::show() {
  window_.show();
  draw_texts();
  for (int i = 0; i < count(); ++i) {
    // The bound data is read here, and run() shows the form only the first time. A caller that
    // changes the data between runs must call redisplay_all() itself, as PR1_doform() does for
    // each pass.
    load(i);
    draw_field(i);
  }
  shown_ = true;
  refresh();
}

// ---- values --------------------------------------------------------------------------------

void Form::show_number(State& s, std::int64_t value) {
  // A value too wide for the picture comes out as '*' fill, which does not parse. The value is
  // then kept beside the buffer with the fill text, so that a field the user never touched stores
  // its true number instead of failing as "not a number".
  s.buf = picture::format_number(value, s.layout, s.decimals, s.base);
  std::int64_t shown = 0;
  s.unfit = !picture::parse_number(s.buf, s.layout, s.decimals, s.base, shown);
  s.unfit_value = value;
  s.unfit_buf = s.unfit ? s.buf : std::string();
}

bool Form::shows_unfit(int index) const {
  const State& s = at(index).state;
  // Comparing the text makes the kept value lapse with the first edit: from then on the field
  // counts as typed input and has to parse.
  return s.unfit && s.buf == s.unfit_buf;
}

std::int64_t Form::bound_number(int index) const {
  const Binding& b = at(index).row_spec.value.binding;
  // A null pointer or a binding that is not a number gives 0.
  if (auto* p = std::get_if<std::int16_t*>(&b); p && *p) return **p;
  if (auto* p = std::get_if<std::int32_t*>(&b); p && *p) return **p;
  return 0;
}

bool Form::parses(int index) const {
  const Field& f = at(index);
  if (!is_number(f.row_spec.value.kind) || shows_unfit(index)) return true;
  std::int64_t v = 0;
  return picture::parse_number(f.state.buf, f.state.layout, f.state.decimals, f.state.base, v);
}

// Stores the input into the bound data.
bool Form::store(int index) {
  // False is returned only for a number that does not parse, and the bound variable then keeps its
  // old value.
  Field& f = at(index);
  State& s = f.state;
  const Binding& b = f.row_spec.value.binding;
  switch (f.row_spec.value.kind) {
    case Kind::Text:
      if (auto* p = std::get_if<std::string*>(&b); p && *p) **p = base::rtrim(s.buf);
      if (auto* p = std::get_if<CharBuffer>(&b); p && p->data && p->size > 0) {
        // One byte is reserved for the NUL: a char[9] behind a ten-column picture receives 8
        // characters.
        const std::size_t n = std::min(s.buf.size(), p->size - 1);
        std::memcpy(p->data, s.buf.data(), n);
        p->data[n] = '\0';
      }
      return true;
    case Kind::YesNo:
      if (auto* p = std::get_if<bool*>(&b); p && *p) **p = yes(f.row_spec.id);
      return true;
    case Kind::Int16:
    case Kind::Int32: {
      std::int64_t v = 0;
      if (shows_unfit(index)) {
        // Writes back the number that did not fit its picture, not the stars on the screen.
        v = s.unfit_value;
      } else if (!picture::parse_number(s.buf, s.layout, s.decimals, s.base, v)) {
        return false;
      }
      if (auto* p = std::get_if<std::int16_t*>(&b); p && *p) **p = saturate<std::int16_t>(v);
      if (auto* p = std::get_if<std::int32_t*>(&b); p && *p) **p = saturate<std::int32_t>(v);
      return true;
    }
    case Kind::Label:
      return true;
  }
  return true;
}

// Loads the input from the bound data.
void Form::load(int index) {
  Field& f = at(index);
  State& s = f.state;
  const Binding& b = f.row_spec.value.binding;
  switch (f.row_spec.value.kind) {
    case Kind::Text:
      // The stored text includes the literals, so it goes back position for position and a store
      // followed by a load leaves the field looking the same.
      if (auto* p = std::get_if<std::string*>(&b); p && *p) fill_positions(s.layout, s.buf, **p);
      if (auto* p = std::get_if<CharBuffer>(&b); p && p->data && p->size > 0)
        fill_positions(s.layout, s.buf, std::string_view(p->data, strnlen(p->data, p->size - 1)));
      break;
    case Kind::YesNo:
      if (auto* p = std::get_if<bool*>(&b); p && *p) {
        const int i = first_input(s.layout);
        if (i < s.layout.width()) s.buf[static_cast<std::size_t>(i)] = **p ? 'Y' : 'N';
      }
      break;
    case Kind::Int16:
    case Kind::Int32: {
      std::int64_t v = 0;
      bool bound = false;
      if (auto* p = std::get_if<std::int16_t*>(&b); p && *p) v = **p, bound = true;
      if (auto* p = std::get_if<std::int32_t*>(&b); p && *p) v = **p, bound = true;
      // A number field bound to nothing keeps whatever its buffer shows.
      if (bound) show_number(s, v);
      break;
    }
    case Kind::Label:
      break;
  }
  // The current field starts over after a load: the cursor goes to its first position, and `fresh`
  // makes the next character typed replace the whole value.
  if (index == current_) {
    s.fresh = true;
    s.cursor = first_input(s.layout);
  }
}

// A number shown as its value formats (what the user typed, laid out as it will be stored).
void Form::normalise(int index) {
  State& s = at(index).state;
  if (!is_number(at(index).row_spec.value.kind)) return;
  std::int64_t v = 0;
  // Text that does not parse is left as it is, so the user can correct what was typed.
  if (picture::parse_number(s.buf, s.layout, s.decimals, s.base, v))
    s.buf = picture::format_number(v, s.layout, s.decimals, s.base);
}

bool Form::read(FieldId field) {
  const int i = index_of(field);
  // Stores without running any check; false for an unknown field or a number that does not parse.
  return i >= 0 && store(i);
}

void Form::redisplay(FieldId field) {
  const int i = index_of(field);
  if (i < 0) return;
  load(i);
  // Does not refresh the screen, so several fields can be redrawn before the caller does it once.
  if (window_.shown() || shown_) draw_field(i);
}

void Form::redisplay_all() {
  for (int i = 0; i < count(); ++i) {
    load(i);
    if (window_.shown() || shown_) draw_field(i);
  }
  refresh();
}

std::string Form::input(FieldId field) const {
  const int i = index_of(field);
  return i < 0 ? std::string() : at(i).state.buf;
}

std::int64_t Form::number(FieldId field) const {
  const int i = index_of(field);
  if (i < 0) return 0;
  const State& s = at(i).state;
  // Reads the input area, not the bound variable, so a check routine sees the typed number before
  // it is stored. Text that does not parse counts as 0.
  if (shows_unfit(i)) return s.unfit_value;
  std::int64_t v = 0;
  picture::parse_number(s.buf, s.layout, s.decimals, s.base, v);
  return v;
}

bool Form::yes(FieldId field) const {
  const int i = index_of(field);
  if (i < 0) return false;
  const State& s = at(i).state;
  const int p = first_input(s.layout);
  return p < s.layout.width() && s.buf[static_cast<std::size_t>(p)] == 'Y';
}

void Form::set_input(FieldId field, std::string_view t) {
  const int i = index_of(field);
  if (i < 0) return;
  State& s = at(i).state;
  if (at(i).row_spec.value.kind == Kind::YesNo) {
    // A Y/N answer has a single position among blanks, so its first letter is taken instead of
    // filling by position; anything but Y or y means no.
    set_yes(field, !t.empty() && (t[0] == 'Y' || t[0] == 'y'));
    return;
  }
  fill_positions(s.layout, s.buf, t);
  // Loading back shows what was really stored, such as a number laid out afresh or a text cut to
  // its buffer. If the number does not parse, the given text stays on screen and the bound
  // variable is unchanged.
  if (store(i)) load(i);
  draw_field(i);
  refresh();
}

void Form::replace_number(FieldId field, std::int64_t value) {
  const int i = index_of(field);
  if (i < 0) return;
  State& s = at(i).state;
  // Changes the input area alone. The bound variable follows when the field is next stored, so the
  // checks can still judge the new value first; set_number() is the one that writes both.
  show_number(s, value);
  if (i == current_) {
    s.fresh = true;
    s.cursor = first_input(s.layout);
  }
  draw_field(i);
  refresh();
}

void Form::set_number(FieldId field, std::int64_t value) {
  const int i = index_of(field);
  if (i < 0) return;
  const Binding& b = at(i).row_spec.value.binding;
  if (auto* p = std::get_if<std::int16_t*>(&b); p && *p) **p = saturate<std::int16_t>(value);
  if (auto* p = std::get_if<std::int32_t*>(&b); p && *p) **p = saturate<std::int32_t>(value);
  replace_number(field, value);
}

void Form::set_yes(FieldId field, bool y) {
  const int i = index_of(field);
  if (i < 0) return;
  State& s = at(i).state;
  if (auto* p = std::get_if<bool*>(&at(i).row_spec.value.binding); p && *p) **p = y;
  const int pos = first_input(s.layout);
  if (pos < s.layout.width()) s.buf[static_cast<std::size_t>(pos)] = y ? 'Y' : 'N';
  draw_field(i);
  refresh();
}

// ---- running -------------------------------------------------------------------------------

bool Form::visitable(int index) const {
  const Field& f = at(index);
  if (f.row_spec.value.kind == Kind::Label || f.state.layout.width() == 0) return false;
  // An entry routine makes even a display-only field a stop for the cursor, since the routine can
  // run only if the field is entered.
  return f.state.protection != Protection::DisplayOnly || static_cast<bool>(f.row_spec.entry);
}

int Form::next_field(int from, int direction) const {
  const int n = count();
  for (int step = 1; step <= n; ++step) {
    // The double remainder keeps the index in range in both directions: with 3 fields, going back
    // from 0 gives -1, then 2. Starting from -1 forwards begins at field 0. `from` itself is tried
    // last, so a lone field is its own neighbour, and -1 means that no field can be visited.
    const int i = ((from + direction * step) % n + n) % n;
    if (visitable(i)) return i;
  }
  return -1;
}

void Form::go_to(int index) {
  if (index < 0 || index >= count()) return;
  // Moves the cursor without leaving the old field or running the new one's entry routine; nothing
  // is checked or stored here.
  current_ = index;
  State& s = at(index).state;
  s.fresh = true;
  s.cursor = first_input(s.layout);
  // The field has to be left again before an accept can pass, even if it was left once before.
  current_left_ = false;
  show_prompt();
}

void Form::move_to(FieldId field) {
  go_to(index_of(field));
}

void Form::end(int code) {
  // Takes effect when control is back in run_loop(); the code after the call still runs.
  ending_ = code;
}

void Form::enter_field(int index, int direction) {
  // The guard bounds the walk: when every entry routine sends the cursor on, it would otherwise
  // circle the form forever.
  for (int guard = 0; index >= 0 && guard <= count(); ++guard) {
    go_to(index);
    const FieldSpec& f = at(index).row_spec;
    if (!f.entry) return;
    refresh();
    const EntryRoutine entry = f.entry;
    const bool stay = entry(*this, f.id);
    if (ending_ >= 0 || stay) return;
    // The entry routine sends the cursor on, in the direction it was moving.
    const int next = next_field(index, direction);
    // The only field that can be visited keeps the cursor even though its entry routine declined.
    if (next == index) return;
    // An index that did not grow while moving forward means the search wrapped round the end of
    // the form.
    if (direction > 0 && next <= index && accepts_past_last()) {
      // The entry routine declined this field, so finish_accept() must not leave it as though the
      // user had edited it.
      current_left_ = true;
      end(form_code::kAccepted);
      return;
    }
    index = next;
  }
}

bool Form::accepts_past_last() const {
  return accept_past_last_ < 0 ? window_.accept_past_last : accept_past_last_ == 1;
}

// The range check of the value's limits, then the field's own check; the strongest answer.
Check Form::run_checks(int index) {
  const FieldSpec& f = at(index).row_spec;
  Check c = Check::Accept;
  if (f.value.limits)
    c = f.value.kind == Kind::Int16 ? chk_int_range(*this, f.id) : chk_long_range(*this, f.id);
  if (f.check) {
    const CheckRoutine check = f.check;
    // Taking the larger answer relies on the order of the enum: Accept, Stay, Refuse. The field's
    // own check runs whatever the range check said, and it sees a value the range check may have
    // replaced.
    c = std::max(c, check(*this, f.id));
  }
  return c;
}

// Leaving the current field (the order is the header's): read, check, store, after-leaving.
Check Form::leave_current() {
  if (current_ < 0) return Check::Accept;
  const int index = current_;
  // Comes before the checks, because number() reads unparsable text as 0 and they would judge a
  // value nobody typed.
  if (!parses(index)) {
    error_bell();
    message(kNotANumber, true);
    if (ending_ == form_code::kAccepted) call_off_accept();
    return Check::Refuse;
  }
  const Check c = run_checks(index);
  // A value the checks did not take as typed stops whatever the key was about to do; the
  // after-leaving routine below may still end the run its own way.
  if (c != Check::Accept && ending_ == form_code::kAccepted) call_off_accept();
  // Nothing is stored and current_left_ stays false, so the next attempt to leave goes through the
  // checks again. Stay, by contrast, falls through: its replaced value is stored and the after
  // routine runs.
  if (c == Check::Refuse) {
    normalise(index);
    draw_field(index);
    refresh();
    return c;
  }
  store(index);
  // Loading straight after storing shows the value as the bound variable holds it, cut or clamped
  // to its type.
  load(index);
  draw_field(index);
  refresh();
  if (const AfterRoutine after = at(index).row_spec.after) {
    after(*this, at(index).row_spec.id);
    // The after routine may have changed the bound variable, so the field is read from it once
    // more.
    load(index);
    draw_field(index);
    refresh();
  }
  current_left_ = true;
  return c;
}

// The accept under way does not happen: the user goes on editing. A record step waiting for
// it is given up, its number field showing the record shown again (unless it is the field
// being left, which shows what its check left).
void Form::call_off_accept() {
  ending_ = -1;
  // For example, PgDn steps record 5 to 6 from another field and a later check refuses: the number
  // goes back to 5, the bound value saved before the step.
  const PendingStep step = std::move(pending_step_);
  pending_step_ = {};
  if (step.index >= 0 && step.index != current_)
    set_number(at(step.index).row_spec.id, step.before);
}

// An accept: the current field is left (unless it was already), then every field's checks
// run once more in field order. Returns the code to end with, or -1 to go on editing.
int Form::finish_accept() {
  if (!current_left_) {
    const Check c = leave_current();
    // The after routine may have called end() itself even though the check answered Stay. In that
    // case ending_ is no longer negative and its choice is honoured below.
    if (c != Check::Accept && ending_ < 0) {
      // Called off: the cursor stays on the field, showing the value its check left.
      if (c == Check::Stay) go_to(current_);
      // After Stay, go_to() has also reset current_left_, so the next accept checks this field
      // again.
      return -1;
    }
  }
  if (ending_ != form_code::kAccepted) {  // the after-leaving routine decided
    pending_step_ = {};
    return ending_;
  }
  // The second look catches fields the user never visited and values that stopped fitting after
  // another field changed.
  for (int i = 0; i < count(); ++i) {
    const FieldSpec& f = at(i).row_spec;
    if (f.value.kind == Kind::Label || (!f.check && !f.value.limits)) continue;
    const int saved = current_;
    current_ = i;  // checks look at "the current field"
    const Check c = run_checks(i);
    // Restored before the load below, so that loading another field does not touch its cursor;
    // only the field the cursor is really in starts afresh.
    current_ = saved;
    // Stay counts as taken here: the replaced value is stored and the accept goes on with the next
    // field.
    if (c != Check::Refuse) {
      store(i);
      load(i);
    } else {
      normalise(i);
    }
    draw_field(i);
    refresh();
    if (c == Check::Refuse) {
      // The refused field becomes the current one, so the user lands on the value that has to be
      // corrected.
      call_off_accept();
      go_to(i);
      return -1;
    }
    if (ending_ != form_code::kAccepted) {
      pending_step_ = {};
      return ending_;
    }
  }
  // Reached only when no check refused, so the caller hears of a step that really happened.
  // PR1_doform() sets `moved` here, which tells PgUp and PgDn from F10 although all three end the
  // run as accepted.
  if (const std::function<void()> stepped = std::move(pending_step_.stepped)) {
    pending_step_ = {};
    stepped();
  }
  pending_step_ = {};
  return form_code::kAccepted;
}

// A key of bind_steps: the field the cursor is in is left as an accept leaves it, then the
// record number steps and the run ends accepted. In the number field itself the step works on
// the number typed, and the accept's own leaving of the field checks the result.
int Form::step_record(FieldId field, const Step& step, const std::function<void()>& stepped) {
  const int i = index_of(field);
  if (i < 0 || current_ < 0) return 0;
  if (current_ != i) {
    // Set before leaving so that leave_current() treats this as an accept: a check that replaces
    // or refuses the value calls it off, and ending_ shows that afterwards.
    ending_ = form_code::kAccepted;
    const Check c = leave_current();
    if (c != Check::Accept) {
      if (ending_ < 0 && c == Check::Stay) go_to(current_);
      // A called-off accept leaves -1, returned as 0 so that run_loop() leaves ending_ alone; a
      // code chosen by the after routine is passed on.
      return std::max(ending_, 0);
    }
    if (ending_ != form_code::kAccepted) return std::max(ending_, 0);
  } else if (!parses(i)) {
    leave_current();  // says so; the cursor stays
    return 0;
  }
  // The value saved for going back is the bound one, not what is typed in the field, so a number
  // typed but not yet stored is not mistaken for the record shown.
  pending_step_ = {i, bound_number(i), stepped};
  const std::int64_t next = step(number(field));
  if (current_ == i) {
    // In the number field itself only the input area changes, and finish_accept() then leaves the
    // field with the stepped number. In the manual form, typing 10 and pressing PgDn gives hex 11,
    // which is what the range check and the after routine see.
    replace_number(field, next);
  } else {
    // This field is not the current one and will not be left, so its bound variable is written
    // directly.
    set_number(field, next);
  }
  ending_ = form_code::kAccepted;
  return form_code::kAccepted;
}

void Form::move(int direction) {
  const Check c = leave_current();
  // A routine asked to end the run; run_loop() deals with that before another key is read.
  if (ending_ >= 0) return;
  if (c != Check::Accept) {
    // The cursor stays; the value shown is the one the check left.
    go_to(current_);
    return;
  }
  const int next = next_field(current_, direction);
  if (next < 0) return;
  // A search that wraps back to this field or an earlier one has gone past the last. The field was
  // already left above, so the accept does not leave it a second time.
  if (direction > 0 && next <= current_ && accepts_past_last()) {
    end(form_code::kAccepted);
    return;
  }
  enter_field(next, direction);
}

void Form::changed(int index) {
  if (const ChangeRoutine routine = at(index).row_spec.changed) {
    routine(*this, at(index).row_spec.id);
    refresh();
  }
}

void Form::type_char(int ch) {
  Field& f = at(current_);
  State& s = f.state;
  const Kind kind = f.row_spec.value.kind;
  if (s.protection != Protection::None) {
    error_bell();
    message(kProtectedMessage, true);
    return;
  }
  // Compared at the end, so the change routine does not run for a key that left the text as it
  // was.
  const std::string before = s.buf;
  if (is_number(kind) && ch == '.' && s.decimals > 0) {
    // Jump to the first decimal place.
    int point = -1;
    for (int i = 0; i < s.layout.width(); ++i)
      if (!s.layout.input(i) && s.layout.chars[static_cast<std::size_t>(i)] == '.') {
        point = i;
        break;
      }
    if (point >= 0) {
      if (s.fresh) blank(s.layout, s.buf);
      s.fresh = false;
      // With "9999.9999" the point is at position 4 and the cursor goes to 5. Typing ".5" into a
      // fresh field therefore leaves the whole part blank and stores 5000, four implied decimals
      // being filled with zeros.
      s.cursor = next_input(s.layout, point);
      draw_field(current_);
      if (s.buf != before) changed(current_);
      return;
    }
  }
  if (kind == Kind::YesNo) {
    const char c = picture::accept('!', static_cast<char>(ch), Kind::YesNo);
    if (!c) {
      error_bell();
      return;
    }
    const int i = first_input(s.layout);
    // The answer is overwritten in place and the cursor does not advance, so Y and N can be typed
    // in turn.
    s.buf[static_cast<std::size_t>(i)] = c;
    s.cursor = i;
    s.fresh = false;
    draw_field(current_);
    if (s.buf != before) changed(current_);
    return;
  }
  if (s.fresh) s.cursor = first_input(s.layout);
  // The cursor rests at the width once the last position is filled; further characters are refused
  // instead of overwriting it.
  if (s.cursor >= s.layout.width()) {
    error_bell();
    return;
  }
  const char pic = s.layout.chars[static_cast<std::size_t>(s.cursor)];
  const char c = picture::accept(pic, static_cast<char>(ch), kind);
  if (!c) {
    error_bell();
    return;
  }
  // Cleared only now that the character is accepted: a refused key leaves the old value whole.
  if (s.fresh) blank(s.layout, s.buf);
  s.fresh = false;
  s.buf[static_cast<std::size_t>(s.cursor)] = c;
  s.cursor = next_input(s.layout, s.cursor);
  draw_field(current_);
  if (s.buf != before) changed(current_);
}

void Form::edit_key(int k) {
  State& s = at(current_).state;
  const picture::Layout& l = s.layout;
  const int w = l.width();
  const bool editable = s.protection == Protection::None;
  const std::string before = s.buf;
  // Shifts the input characters from `at` on one place left within their run of input
  // positions, blanking the last one.
  auto delete_at = [&](int from) {
    // Shifting stops at a literal, so deleting before the point does not pull decimals across it:
    // removing position 1 of "1514.0625" gives "114 .0625".
    int i = from;
    for (int j = next_input(l, i); j < w && j == i + 1; i = j, j = next_input(l, j))
      s.buf[static_cast<std::size_t>(i)] = s.buf[static_cast<std::size_t>(j)];
    s.buf[static_cast<std::size_t>(i)] = ' ';
  };
  switch (k) {
    case key::kLeft: {
      const int p = prev_input(l, s.cursor);
      if (p >= 0) s.cursor = p;
      break;
    }
    case key::kRight:
      // May go one place past the last input position, from where Backspace removes the last
      // character.
      if (s.cursor < w) s.cursor = next_input(l, s.cursor);
      break;
    case key::kHome:
      s.cursor = first_input(l);
      break;
    case key::kEnd: {
      int last = -1;
      for (int i = 0; i < w; ++i)
        if (l.input(i) && s.buf[static_cast<std::size_t>(i)] != ' ') last = i;
      // Goes just behind the last character that is not blank, ready to append; an empty field
      // puts the cursor at its start.
      s.cursor = last < 0 ? first_input(l) : next_input(l, last);
      break;
    }
    case key::kBackspace: {
      if (!editable) {
        error_bell();
        message(kProtectedMessage, true);
        return;
      }
      const int p = prev_input(l, s.cursor);
      if (p < 0) {
        error_bell();
        break;
      }
      // The previous input position may lie across a literal, so Backspace right after a point
      // deletes the digit before it.
      s.cursor = p;
      delete_at(p);
      break;
    }
    case key::kDelete:
      if (!editable) {
        error_bell();
        message(kProtectedMessage, true);
        return;
      }
      if (s.cursor < w) delete_at(s.cursor);
      break;
    default:
      return;
  }
  // Even a plain cursor key ends the fresh state: the next character then changes the existing
  // value instead of replacing all of it.
  s.fresh = false;
  draw_field(current_);
  if (s.buf != before) changed(current_);
}

void Form::choose() {
  Field& f = at(current_);
  State& s = f.state;
  // A list made by the program takes precedence over a choice-list key. Protected and choice-only
  // fields may still use F2; display-only ones may not.
  if (f.row_spec.value.entries && s.protection != Protection::DisplayOnly) {
    choose_made(current_);
    return;
  }
  const std::string& list = f.row_spec.value.choices;
  if (list.empty() || !choice_lists().has(list) || s.protection == Protection::DisplayOnly) {
    error_bell();
    return;
  }
  // Literals are left out, matching the way an entry is put back into a text field below.
  std::string current;
  for (int i = 0; i < s.layout.width(); ++i)
    if (s.layout.input(i)) current += s.buf[static_cast<std::size_t>(i)];
  const int index = current_;
  const std::string chosen = kit::choose(list, window_.screen_row(input_row_of(index)),
                                         window_.screen_col(input_col_of(index)), current);
  if (chosen.empty()) return;
  const std::string before = s.buf;
  // The entry becomes the value typed; it is stored when the field is left.
  if (f.row_spec.value.kind == Kind::Text) {
    // The entry fills the input positions in order.
    std::size_t k = 0;
    // Entry characters are used up by input positions alone: with "^9^9-!!!!!" the entry "ABCDE"
    // lands behind the fixed "99-". choose_made() differs here, its values including the literals.
    for (int i = 0; i < s.layout.width(); ++i)
      if (s.layout.input(i))
        s.buf[static_cast<std::size_t>(i)] = k < chosen.size() ? chosen[k++] : ' ';
  } else if (f.row_spec.value.kind == Kind::YesNo) {
    const int i = first_input(s.layout);
    if (i < s.layout.width())
      s.buf[static_cast<std::size_t>(i)] = chosen[0] == 'Y' || chosen[0] == 'y' ? 'Y' : 'N';
  } else {
    fill_positions(s.layout, s.buf, chosen);
    // A number from the list is filled in from the left and then laid out as the field shows
    // numbers.
    normalise(index);
  }
  draw_field(index);
  s.fresh = true;
  s.cursor = first_input(s.layout);
  refresh();
  if (s.buf != before) changed(index);
}

// F2 on a field whose list the program makes: the entry chosen fills the input area as set_input
// does; it is stored when the field is left.
void Form::choose_made(int index) {
  State& s = at(index).state;
  // Asked for at each press of F2, so the list can follow values changed since the last time.
  const std::vector<ListEntry> list = at(index).row_spec.value.entries();
  std::vector<std::string> shown;
  int selected = 0;
  for (const ListEntry& e : list) {
    std::string value = e.value;
    // The input area is padded with blanks, so an entry has to be padded to the same width before
    // the two can match and the present value be preselected.
    value.resize(s.buf.size(), ' ');
    if (value == s.buf) selected = static_cast<int>(shown.size());
    shown.push_back(e.shown);
  }
  if (shown.empty()) {
    error_bell();
    return;
  }
  const int chosen = kit::choose_from(shown, window_.screen_row(input_row_of(index)),
                                      window_.screen_col(input_col_of(index)), selected);
  // A negative answer means that nothing was chosen, and the field keeps its text and cursor.
  if (chosen < 0) return;
  const std::string before = s.buf;
  fill_positions(s.layout, s.buf, list[static_cast<std::size_t>(chosen)].value);
  normalise(index);
  s.fresh = true;
  s.cursor = first_input(s.layout);
  draw_field(index);
  refresh();
  if (s.buf != before) changed(index);
}

int Form::run(FieldId start) {
  if (!shown_) show();
  ending_ = -1;
  current_ = -1;
  const int wanted = index_of(start);
  // A starting field that is absent or cannot be visited falls back to the first one that can.
  const int first = wanted >= 0 && visitable(wanted) ? wanted : next_field(-1, +1);
  cursor(true);
  // Without any field to visit current_ stays -1, and the loop still serves bound keys, F1, F10
  // and Esc. An entry routine may already end the run here, which the loop notices before it reads
  // a key.
  if (first >= 0) enter_field(first, +1);
  const int code = run_loop();
  // Cleared because the same form may be run again, as the manual form does once per pass.
  ending_ = -1;
  pending_step_ = {};
  hide_prompt_line();
  cursor(false);
  refresh();
  return code;
}

int Form::run_loop() {
  for (;;) {
    // Tested before a key is read, so an ending set by a routine in the previous turn is not held
    // up by waiting for input.
    if (ending_ >= 0) {
      if (ending_ != form_code::kAccepted) return ending_;
      const int code = finish_accept();
      if (code >= 0) return code;
      continue;
    }
    show_prompt();
    if (current_ >= 0) {
      const State& s = at(current_).state;
      window_.move_cursor(
          input_row_of(current_),
          input_col_of(current_) + std::min(s.cursor, std::max(0, s.layout.width())));
      cursor(true);
    }
    refresh();
    const int k = read_key();
    // Bound keys come before the form's own, so binding PgUp or PgDn replaces its meaning of
    // moving between fields; Esc and F10 could be taken over in the same way.
    if (const KeyRoutine* bound = bindings_->find(k)) {
      const KeyRoutine routine = *bound;  // the routine may rebind its own key
      const int code = routine(*this);
      // A 0 leaves ending_ untouched, because the routine may have called end() itself.
      if (code != 0) ending_ = code;
      continue;
    }
    switch (k) {
      case key::kEsc:
        // Returns without leaving the current field, so its typed text is not stored. Fields left
        // earlier have already written their bound variables; undoing those is up to the caller.
        return form_code::kAborted;
      case key::kF10:
        end(form_code::kAccepted);
        continue;
      case key::kF1: {
        const std::string& help = current_ >= 0 ? at(current_).row_spec.help : std::string();
        show_help(help.empty() ? std::string(kDataHelp) : help);
        continue;
      }
      default:
        break;
    }
    if (current_ < 0) continue;
    switch (k) {
      case key::kF2:
        choose();
        break;
      case key::kEnter:
      case key::kTab:
      case key::kDown:
      case key::kPgDn:
        move(+1);
        break;
      case key::kShiftTab:
      case key::kUp:
      case key::kPgUp:
        move(-1);
        break;
      case key::kLeft:
      case key::kRight:
      case key::kHome:
      case key::kEnd:
      case key::kBackspace:
      case key::kDelete:
        edit_key(k);
        break;
      default:
        // Bytes above 0x7F are passed on too, since a Z position takes them; the other pictures
        // refuse them with a bell. 0x7F is a control code and is dropped.
        if (k >= 0x20 && k <= 0xFF && k != 0x7F) type_char(k);
        break;
    }
  }
}

}  // namespace kit
