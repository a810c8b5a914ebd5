#include "kit/form.h"

#include <algorithm>
#include <limits>

#include "kit/help.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window.h"

namespace kit {

constexpr const char* kProtectedMessage = "This is a protected field - no edit privileges";
constexpr const char* kNotANumber = "Sorry, that is not a number.  Press <F1> for help.";

struct Form::State {
  picture::Layout layout;
  std::string buf;  // the input area as shown, literals included
  int decimals = 0;
  int base = 10;
  int cursor = 0;     // position in buf (buf.size(): just past the last input position)
  bool fresh = true;  // the next character typed replaces the whole value
  Protection protection = Protection::None;
  Data data;

  bool is_number(Kind k) const { return k == Kind::Int16 || k == Kind::Int32; }
  int first_input() const {
    for (int i = 0; i < layout.width(); ++i)
      if (layout.input(i)) return i;
    return layout.width();
  }
  int next_input(int from) const {
    for (int i = from + 1; i < layout.width(); ++i)
      if (layout.input(i)) return i;
    return layout.width();
  }
  int prev_input(int from) const {
    for (int i = from - 1; i >= 0; --i)
      if (layout.input(i)) return i;
    return -1;
  }
  void blank() {
    for (int i = 0; i < layout.width(); ++i)
      if (layout.input(i)) buf[static_cast<std::size_t>(i)] = ' ';
  }
};

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <typename T>
T saturate(std::int64_t v) {
  return static_cast<T>(
      std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

}  // namespace

Form::Form(Window& window, std::span<const FieldSpec> fields)
    : window_(window), fields_(fields.begin(), fields.end()) {
  for (const auto& f : fields_) {
    auto* s = new State;
    std::string pic = f.picture;
    if (f.kind == Kind::YesNo && pic.empty()) pic = " ! ";
    s->layout = picture::layout(pic);
    s->buf = s->layout.chars;
    for (int i = 0; i < s->layout.width(); ++i)
      if (s->layout.input(i)) s->buf[static_cast<std::size_t>(i)] = ' ';
    s->decimals = f.decimals >= 0 ? f.decimals : picture::implied_decimals(s->layout);
    s->base = picture::number_base(s->layout);
    s->protection = f.protection;
    s->data = f.data;
    state_.push_back(s);
  }
}

Form::~Form() {
  for (auto* s : state_) delete s;
}

// ---- set-up ------------------------------------------------------------------------------

void Form::set_title(std::string_view title) {
  window_.set_title(title);
}

void Form::text(int row, int col, std::string_view t, int attr) {
  texts_.push_back({row, col, attr, std::string(t)});
  window_.write(row, col, t, attr);
}

void Form::bind(int key, KeyRoutine routine) {
  bindings_[key] = std::move(routine);
}
void Form::unbind(int key) {
  bindings_.erase(key);
}
void Form::set_accept_past_last(bool on) {
  accept_past_last_ = on ? 1 : 0;
}
void Form::set_field_attr(int logical) {
  field_attr_ = logical;
}
void Form::bind_data(int field, Data data) {
  if (field < 0 || field >= field_count()) return;
  state_[static_cast<std::size_t>(field)]->data = data;
}

void Form::set_protection(int field, Protection protection) {
  if (field < 0 || field >= field_count()) return;
  state_[static_cast<std::size_t>(field)]->protection = protection;
  if (shown_) draw_field(field);
}

const FieldSpec& Form::field_spec(int field) const {
  return fields_[static_cast<std::size_t>(field)];
}

// ---- drawing -------------------------------------------------------------------------------

int Form::input_screen_row(int field) const {
  const auto& f = field_spec(field);
  return window_.screen_row(f.row + f.input_row);
}

int Form::input_screen_col(int field) const {
  const auto& f = field_spec(field);
  int col = f.input_col;
  if (col < 0)
    col = f.input_row != 0 ? f.label_col : f.label_col + static_cast<int>(f.label.size()) + 1;
  return window_.screen_col(col);
}

void Form::draw_field(int field) {
  const auto& f = field_spec(field);
  const State& s = *state_[static_cast<std::size_t>(field)];
  if (!f.label.empty()) window_.write(f.row, f.label_col, f.label);
  if (f.kind == Kind::Label || s.layout.width() == 0) return;
  const int row = input_screen_row(field) - window_.screen_row(0);
  const int col = input_screen_col(field) - window_.screen_col(0);
  const bool edit_area = s.protection != Protection::DisplayOnly;
  window_.write(row, col, s.buf, edit_area ? field_attr_ : -1);
}

void Form::draw_texts() {
  for (const auto& t : texts_) window_.write(t.row, t.col, t.text, t.attr);
}

void Form::show_prompt() {
  if (current_ >= 0)
    prompt_line(field_spec(current_).prompt);
  else
    prompt_line("");
}

void Form::show() {
  window_.show();
  draw_texts();
  for (int i = 0; i < field_count(); ++i) {
    redisplay(i);
  }
  shown_ = true;
  refresh();
}

void Form::hide() {
  window_.hide();
  hide_prompt_line();
  shown_ = false;
  refresh();
}

void Form::clear() {
  window_.clear();
  texts_.clear();
  refresh();
}

// ---- values --------------------------------------------------------------------------------

bool Form::read(int field) {
  if (field < 0 || field >= field_count()) return false;
  const auto& f = field_spec(field);
  State& s = *state_[static_cast<std::size_t>(field)];
  switch (f.kind) {
    case Kind::Text:
      if (auto* p = std::get_if<std::string*>(&s.data); p && *p) **p = rtrim(s.buf);
      return true;
    case Kind::YesNo:
      if (auto* p = std::get_if<bool*>(&s.data); p && *p) **p = yes(field);
      return true;
    case Kind::Int16:
    case Kind::Int32: {
      std::int64_t v = 0;
      const bool ok = picture::parse_number(s.buf, s.layout, s.decimals, s.base, v);
      if (!ok) return false;
      if (auto* p = std::get_if<std::int16_t*>(&s.data); p && *p) **p = saturate<std::int16_t>(v);
      if (auto* p = std::get_if<std::int32_t*>(&s.data); p && *p) **p = saturate<std::int32_t>(v);
      return true;
    }
    case Kind::Label:
      return true;
  }
  return true;
}

void Form::redisplay(int field) {
  if (field < 0 || field >= field_count()) return;
  const auto& f = field_spec(field);
  State& s = *state_[static_cast<std::size_t>(field)];
  switch (f.kind) {
    case Kind::Text:
      if (auto* p = std::get_if<std::string*>(&s.data); p && *p) {
        const std::string& v = **p;
        for (int i = 0; i < s.layout.width(); ++i)
          if (s.layout.input(i))
            s.buf[static_cast<std::size_t>(i)] =
                static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : ' ';
      }
      break;
    case Kind::YesNo:
      if (auto* p = std::get_if<bool*>(&s.data); p && *p) {
        const int i = s.first_input();
        if (i < s.layout.width()) s.buf[static_cast<std::size_t>(i)] = **p ? 'Y' : 'N';
      }
      break;
    case Kind::Int16:
    case Kind::Int32: {
      std::int64_t v = 0;
      bool bound = false;
      if (auto* p = std::get_if<std::int16_t*>(&s.data); p && *p) v = **p, bound = true;
      if (auto* p = std::get_if<std::int32_t*>(&s.data); p && *p) v = **p, bound = true;
      if (bound) s.buf = picture::format_number(v, s.layout, s.decimals, s.base);
      break;
    }
    case Kind::Label:
      break;
  }
  if (field == current_) {
    s.fresh = true;
    s.cursor = s.first_input();
  }
  if (window_.shown() || shown_) draw_field(field);
}

void Form::redisplay_all() {
  for (int i = 0; i < field_count(); ++i) redisplay(i);
  refresh();
}

std::string Form::input(int field) const {
  if (field < 0 || field >= field_count()) return {};
  return state_[static_cast<std::size_t>(field)]->buf;
}

std::int64_t Form::number(int field) const {
  if (field < 0 || field >= field_count()) return 0;
  const State& s = *state_[static_cast<std::size_t>(field)];
  std::int64_t v = 0;
  picture::parse_number(s.buf, s.layout, s.decimals, s.base, v);
  return v;
}

bool Form::yes(int field) const {
  if (field < 0 || field >= field_count()) return false;
  const State& s = *state_[static_cast<std::size_t>(field)];
  const int i = s.first_input();
  return i < s.layout.width() && s.buf[static_cast<std::size_t>(i)] == 'Y';
}

void Form::set_input(int field, std::string_view t) {
  if (field < 0 || field >= field_count()) return;
  State& s = *state_[static_cast<std::size_t>(field)];
  if (field_spec(field).kind == Kind::YesNo) {
    set_yes(field, !t.empty() && (t[0] == 'Y' || t[0] == 'y'));
    return;
  }
  for (int i = 0; i < s.layout.width(); ++i)
    if (s.layout.input(i))
      s.buf[static_cast<std::size_t>(i)] =
          static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : ' ';
  if (read(field))
    redisplay(field);
  else
    draw_field(field);
  refresh();
}

void Form::set_number(int field, std::int64_t value) {
  if (field < 0 || field >= field_count()) return;
  State& s = *state_[static_cast<std::size_t>(field)];
  if (auto* p = std::get_if<std::int16_t*>(&s.data); p && *p) **p = saturate<std::int16_t>(value);
  if (auto* p = std::get_if<std::int32_t*>(&s.data); p && *p) **p = saturate<std::int32_t>(value);
  s.buf = picture::format_number(value, s.layout, s.decimals, s.base);
  if (field == current_) {
    s.fresh = true;
    s.cursor = s.first_input();
  }
  draw_field(field);
  refresh();
}

void Form::set_yes(int field, bool y) {
  if (field < 0 || field >= field_count()) return;
  State& s = *state_[static_cast<std::size_t>(field)];
  if (auto* p = std::get_if<bool*>(&s.data); p && *p) **p = y;
  const int i = s.first_input();
  if (i < s.layout.width()) s.buf[static_cast<std::size_t>(i)] = y ? 'Y' : 'N';
  draw_field(field);
  refresh();
}

// ---- running -------------------------------------------------------------------------------

bool Form::visitable(int field) const {
  const auto& f = field_spec(field);
  if (f.kind == Kind::Label || state_[static_cast<std::size_t>(field)]->layout.width() == 0)
    return false;
  const Protection p = state_[static_cast<std::size_t>(field)]->protection;
  return p != Protection::DisplayOnly || static_cast<bool>(f.entry);
}

int Form::next_field(int from, int direction) const {
  const int n = field_count();
  for (int step = 1; step <= n; ++step) {
    const int i = ((from + direction * step) % n + n) % n;
    if (visitable(i)) return i;
  }
  return -1;
}

void Form::move_to(int field) {
  if (field < 0 || field >= field_count()) return;
  current_ = field;
  State& s = *state_[static_cast<std::size_t>(field)];
  s.fresh = true;
  s.cursor = s.first_input();
  current_left_ = false;
  show_prompt();
}

void Form::end(int code) {
  ending_ = code;
}

void Form::enter_field(int field, int direction) {
  for (int guard = 0; field >= 0 && guard <= field_count(); ++guard) {
    move_to(field);
    const auto& f = field_spec(field);
    if (!f.entry) return;
    refresh();
    const bool stay = f.entry(*this, field);
    if (ending_ >= 0 || stay) return;
    // The entry routine sends the cursor on, in the direction it was moving.
    const int next = next_field(field, direction);
    if (next == field) return;
    if (direction > 0 && next <= field && accepts_past_last()) {
      current_left_ = true;
      end(form_code::kAccepted);
      return;
    }
    field = next;
  }
}

bool Form::accepts_past_last() const {
  return accept_past_last_ < 0 ? window_.accept_past_last : accept_past_last_ == 1;
}

// Leaving the current field: store, check, redisplay, then the after-leaving routine.
// Returns the check's answer (Refuse also for input that is not a number).
Check Form::leave_current() {
  if (current_ < 0) return Check::Accept;
  const int field = current_;
  const auto& f = field_spec(field);
  if (!read(field)) {
    error_bell();
    message(kNotANumber, true);
    return Check::Refuse;
  }
  Check c = Check::Accept;
  if (f.check) c = f.check(*this, field);
  redisplay(field);
  refresh();
  if (c == Check::Refuse) return c;
  if (c == Check::Stay && ending_ != form_code::kAccepted) return c;
  if (f.after) {
    f.after(*this, field);
    if (field < field_count()) redisplay(field);
    refresh();
  }
  current_left_ = true;
  return c;
}

// An accept: the current field is left (unless it was already), then every field's check
// runs once more in field order. Returns the code to end with, or -1 to go on editing.
int Form::finish_accept() {
  if (!current_left_) {
    const Check c = leave_current();
    if (c == Check::Refuse) {
      ending_ = -1;
      return -1;
    }
  }
  if (ending_ != form_code::kAccepted) return ending_;  // the after-leaving routine decided
  for (int i = 0; i < field_count(); ++i) {
    const auto& f = field_spec(i);
    if (!f.check || f.kind == Kind::Label) continue;
    const int saved = current_;
    current_ = i;  // checks look at "the current field"
    const Check c = f.check(*this, i);
    current_ = saved;
    redisplay(i);
    refresh();
    if (c == Check::Refuse) {
      ending_ = -1;
      move_to(i);
      return -1;
    }
    if (ending_ != form_code::kAccepted) return ending_;
  }
  return form_code::kAccepted;
}

void Form::move(int direction) {
  const Check c = leave_current();
  if (ending_ >= 0) return;
  if (c != Check::Accept) {
    // The cursor stays; the value shown is the one the check left.
    move_to(current_);
    return;
  }
  const int next = next_field(current_, direction);
  if (next < 0) return;
  if (direction > 0 && next <= current_ && accepts_past_last()) {
    end(form_code::kAccepted);
    return;
  }
  enter_field(next, direction);
}

void Form::type_char(int ch) {
  State& s = *state_[static_cast<std::size_t>(current_)];
  const auto& f = field_spec(current_);
  if (s.protection != Protection::None) {
    error_bell();
    message(kProtectedMessage, true);
    return;
  }
  const bool number = s.is_number(f.kind);
  if (number && ch == '.' && s.decimals > 0) {
    // Jump to the first decimal place.
    int point = -1;
    for (int i = 0; i < s.layout.width(); ++i)
      if (!s.layout.input(i) && s.layout.chars[static_cast<std::size_t>(i)] == '.') {
        point = i;
        break;
      }
    if (point >= 0) {
      if (s.fresh) s.blank();
      s.fresh = false;
      s.cursor = s.next_input(point);
      draw_field(current_);
      return;
    }
  }
  if (f.kind == Kind::YesNo) {
    const char c = picture::accept('!', static_cast<char>(ch), Kind::YesNo);
    if (!c) {
      error_bell();
      return;
    }
    const int i = s.first_input();
    s.buf[static_cast<std::size_t>(i)] = c;
    s.cursor = i;
    s.fresh = false;
    draw_field(current_);
    return;
  }
  if (s.fresh) s.cursor = s.first_input();
  if (s.cursor >= s.layout.width()) {
    error_bell();
    return;
  }
  const char pic = s.layout.chars[static_cast<std::size_t>(s.cursor)];
  const char c = picture::accept(pic, static_cast<char>(ch), f.kind);
  if (!c) {
    error_bell();
    return;
  }
  if (s.fresh) s.blank();
  s.fresh = false;
  s.buf[static_cast<std::size_t>(s.cursor)] = c;
  s.cursor = s.next_input(s.cursor);
  draw_field(current_);
}

void Form::edit_key(int k) {
  State& s = *state_[static_cast<std::size_t>(current_)];
  const int w = s.layout.width();
  const bool editable = s.protection == Protection::None;
  // Shifts the input characters from `at` on one place left within their run of input
  // positions, blanking the last one.
  auto delete_at = [&](int at) {
    int i = at;
    for (int j = s.next_input(i); j < w && j == i + 1; i = j, j = s.next_input(j))
      s.buf[static_cast<std::size_t>(i)] = s.buf[static_cast<std::size_t>(j)];
    s.buf[static_cast<std::size_t>(i)] = ' ';
  };
  switch (k) {
    case key::kLeft: {
      const int p = s.prev_input(s.cursor);
      if (p >= 0) s.cursor = p;
      break;
    }
    case key::kRight:
      if (s.cursor < w) s.cursor = s.next_input(s.cursor);
      break;
    case key::kHome:
      s.cursor = s.first_input();
      break;
    case key::kEnd: {
      int last = -1;
      for (int i = 0; i < w; ++i)
        if (s.layout.input(i) && s.buf[static_cast<std::size_t>(i)] != ' ') last = i;
      s.cursor = last < 0 ? s.first_input() : s.next_input(last);
      break;
    }
    case key::kBackspace: {
      if (!editable) {
        error_bell();
        message(kProtectedMessage, true);
        return;
      }
      const int p = s.prev_input(s.cursor);
      if (p < 0) {
        error_bell();
        break;
      }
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
  s.fresh = false;
  draw_field(current_);
}

void Form::choose() {
  const auto& f = field_spec(current_);
  State& s = *state_[static_cast<std::size_t>(current_)];
  if (f.choices.empty() || !choice_lists().has(f.choices) ||
      s.protection == Protection::DisplayOnly) {
    error_bell();
    return;
  }
  std::string current;
  for (int i = 0; i < s.layout.width(); ++i)
    if (s.layout.input(i)) current += s.buf[static_cast<std::size_t>(i)];
  const std::string chosen =
      kit::choose(f.choices, input_screen_row(current_), input_screen_col(current_), current);
  if (chosen.empty()) return;
  if (f.kind == Kind::Text) {
    // The entry fills the input positions in order.
    std::size_t k = 0;
    for (int i = 0; i < s.layout.width(); ++i)
      if (s.layout.input(i))
        s.buf[static_cast<std::size_t>(i)] = k < chosen.size() ? chosen[k++] : ' ';
    read(current_);
    redisplay(current_);
  } else {
    set_input(current_, chosen);
  }
  s.fresh = true;
  s.cursor = s.first_input();
  refresh();
}

int Form::run(int start) {
  if (!shown_) show();
  running_ = true;
  ending_ = -1;
  current_ = -1;
  const int first =
      start >= 0 && start < field_count() && visitable(start) ? start : next_field(-1, +1);
  cursor(true);
  if (first >= 0) enter_field(first, +1);
  const int code = run_loop();
  running_ = false;
  ending_ = -1;
  hide_prompt_line();
  cursor(false);
  refresh();
  return code;
}

int Form::run_loop() {
  for (;;) {
    if (ending_ >= 0) {
      if (ending_ != form_code::kAccepted) return ending_;
      const int code = finish_accept();
      if (code >= 0) return code;
      continue;
    }
    show_prompt();
    if (current_ >= 0) {
      const State& s = *state_[static_cast<std::size_t>(current_)];
      const int row = input_screen_row(current_) - window_.screen_row(0);
      const int col = input_screen_col(current_) - window_.screen_col(0);
      window_.move_cursor(row, col + std::min(s.cursor, std::max(0, s.layout.width())));
      cursor(true);
    }
    refresh();
    const int k = read_key();
    if (auto b = bindings_.find(k); b != bindings_.end()) {
      if (current_ >= 0) read(current_);
      const KeyRoutine routine = b->second;  // the routine may rebind its own key
      const int code = routine(*this);
      if (code != 0) ending_ = code;
      continue;
    }
    switch (k) {
      case key::kEsc:
        return form_code::kAborted;
      case key::kF10:
        end(form_code::kAccepted);
        continue;
      case key::kF1:
        show_help(current_ >= 0 && !field_spec(current_).help.empty() ? field_spec(current_).help
                                                                      : std::string(kDataHelp));
        continue;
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
        if (k >= 0x20 && k <= 0xFF && k != 0x7F) type_char(k);
        break;
    }
  }
}

}  // namespace kit
