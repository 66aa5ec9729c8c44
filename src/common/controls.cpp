/*
 * Holds the state of a window's controls and reports every visible change to the owning Form. A
 * control registers with its Form on construction and unregisters on destruction, and its
 * protected Notify passes the control, the kind of change and an optional row to Form::Notify.
 * Most setters return early when the value is unchanged, so a view hears only of real changes; a
 * setter that has a handler notifies first and calls the handler afterwards. Value controls
 * convert to and from settings text through ValueText and SetValueText, and the numeric ones parse
 * with ParseInt. Grid keeps each row's cell vector sized to the column count.
 */
#include "common/controls.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/form.h"
#include "common/text.h"

namespace corv {

namespace {

// Decimal integer with optional sign and surrounding blanks; false for anything else.
bool ParseInt(const std::string& text, long long& value) {
  // Leading and trailing blanks are removed first, so " 42 " parses as 42.
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const char* first = t.data();
  // std::from_chars accepts a leading '-' but not a '+', so the '+' is skipped by hand.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  // The whole trimmed text must be used, so "12x" fails; a number too large for long long fails
  // through the error code.
  return ec == std::errc() && end == t.data() + t.size();
}

// A static string lets Grid::Cell return a reference for a cell outside the grid without it
// dangling after the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

// Control

Control::Control(Form& owner, std::string name, ControlKind kind) : owner_(owner), name_(std::move(name)), kind_(kind) {
  // owner_ is a reference that the destructor uses again to unregister, so the Form must outlive
  // all of its controls.
  owner_.Register(this);
}

Control::~Control() {
  owner_.Unregister(this);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(ControlChange::State);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(ControlChange::State);
}

void Control::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Notify(ControlChange::State);
}

// Nothing is notified, since the storage place is not shown by a view.
void Control::SetStorage(std::string section, std::string key) {
  section_ = std::move(section);
  key_ = std::move(key);
}

void Control::Notify(ControlChange change, int row) {
  owner_.Notify(this, change, row);
}

// Button

Button::Button(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), ControlKind::Button), caption_(std::move(caption)) {}

void Button::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(ControlChange::Caption);
}

void Button::SetColor(Rgb color) {
  if (color == color_) return;
  color_ = color;
  Notify(ControlChange::Caption);
}

// Unlike MenuItem::Click, a hidden button also ignores clicks; nothing happens when no handler is
// set.
void Button::Click() {
  if (Enabled() && Visible() && OnClick) OnClick();
}

// MenuItem

MenuItem::MenuItem(Form& owner, std::string name, std::string caption, bool checkable)
    : Control(owner, std::move(name), ControlKind::MenuItem), caption_(std::move(caption)), checkable_(checkable) {}

void MenuItem::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(ControlChange::Caption);
}

void MenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(ControlChange::Value);
}

void MenuItem::Click() {
  if (Enabled() && OnClick) OnClick();
}

// Edit

Edit::Edit(Form& owner, std::string name, std::string text)
    : Control(owner, std::move(name), ControlKind::Edit), text_(std::move(text)) {}

// The view is told before OnChange runs; setting the same text calls neither.
void Edit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Notify(ControlChange::Value);
  if (OnChange) OnChange();
}

bool Edit::SetValueText(const std::string& text) {
  // Any text is a valid edit value, so this never reports failure.
  SetText(text);
  return true;
}

// SpinEdit

SpinEdit::SpinEdit(Form& owner, std::string name, int value, int minValue, int maxValue, int increment)
    : Control(owner, std::move(name), ControlKind::SpinEdit),
      value_(value),
      min_(minValue),
      max_(maxValue),
      increment_(increment) {
  // Clamping runs in the body, once min_ and max_ are set; the increment is stored as given.
  value_ = Clamp(value);
}

int SpinEdit::Clamp(int value) const {
  // A range of 0..0 means no limits: -5 stays -5. With 10..20, 5 gives 10 and 25 gives 20.
  if (min_ == 0 && max_ == 0) return value;
  if (value < min_) return min_;
  if (value > max_) return max_;
  return value;
}

void SpinEdit::SetValue(int value) {
  value = Clamp(value);
  if (value == value_) return;
  value_ = value;
  Notify(ControlChange::Value);
  if (OnChange) OnChange();
}

void SpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
  // The range is reported even when unchanged; SetValue then re-clamps, e.g. value 50 with a new
  // range 0..20 becomes 20 with a Value notification and OnChange.
  Notify(ControlChange::Items);
  SetValue(value_);
}

void SpinEdit::SetIncrement(int increment) {
  // Steps below 1 become 1, e.g. 0 or -3 give 1.
  increment = increment < 1 ? 1 : increment;
  if (increment == increment_) return;
  increment_ = increment;
  Notify(ControlChange::Items);
}

std::string SpinEdit::ValueText() const {
  return std::to_string(value_);
}

bool SpinEdit::SetValueText(const std::string& text) {
  long long v = 0;
  // Parsing into long long lets "3000000000" be rejected instead of wrapping; a value in int range
  // is still clamped, so "500" on a 0..100 spin stores 100 and returns true.
  if (!ParseInt(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  SetValue(static_cast<int>(v));
  return true;
}

// Gauge

Gauge::Gauge(Form& owner, std::string name, int value, int minValue, int maxValue)
    : Control(owner, std::move(name), ControlKind::Gauge),
      value_(value),
      min_(minValue),
      max_(std::max(minValue, maxValue)) {
  // max_ was raised to at least min_, which std::clamp requires; value 5 with range 10..0 becomes
  // range 10..10 and value 10.
  value_ = std::clamp(value_, min_, max_);
}

void Gauge::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  Notify(ControlChange::Value);
}

void Gauge::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = std::max(minValue, maxValue);
  Notify(ControlChange::Items);
  // The value is clamped directly rather than through SetValue; a gauge has no change handler.
  const int clamped = std::clamp(value_, min_, max_);
  if (clamped != value_) {
    value_ = clamped;
    Notify(ControlChange::Value);
  }
}

void Gauge::SetColor(Rgb color) {
  if (color == color_) return;
  color_ = color;
  Notify(ControlChange::Caption);
}

// CheckBox

CheckBox::CheckBox(Form& owner, std::string name, std::string caption, bool checked)
    : Control(owner, std::move(name), ControlKind::CheckBox), caption_(std::move(caption)), checked_(checked) {}

void CheckBox::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(ControlChange::Caption);
}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(ControlChange::Value);
  // OnClick also runs for changes from code and from settings, but only when the state actually
  // changes.
  if (OnClick) OnClick();
}

bool CheckBox::SetValueText(const std::string& text) {
  long long v = 0;
  // Any integer counts: "-3" checks, "0" unchecks, and "yes" is rejected.
  if (!ParseInt(text, v)) return false;
  SetChecked(v != 0);
  return true;
}

// ListControl

ListControl::ListControl(Form& owner, std::string name, ControlKind kind, std::vector<std::string> items)
    : Control(owner, std::move(name), kind), items_(std::move(items)) {}

void ListControl::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Notify(ControlChange::Items);
  // An index that still fits is kept even if its item text changed; one past the new end, e.g. 4
  // with three items, becomes -1 with Value and OnChange.
  if (index_ >= static_cast<int>(items_.size())) SetItemIndex(-1);
}

void ListControl::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Notify(ControlChange::Items);
}

void ListControl::SetItemIndex(int index) {
  // Out-of-range requests such as 7 in a three-item list, or -2, turn the selection off rather
  // than being ignored.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == index_) return;
  index_ = index;
  Notify(ControlChange::Value);
  if (OnChange) OnChange();
}

std::string ListControl::SelectedText() const {
  return index_ >= 0 && index_ < static_cast<int>(items_.size()) ? items_[index_] : std::string();
}

// With duplicate items the first match wins; -1 when absent.
int ListControl::IndexOf(const std::string& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == item) return static_cast<int>(i);
  }
  return -1;
}

bool ListControl::SetValueText(const std::string& text) {
  long long v = 0;
  // Unlike SetItemIndex, an index beyond the list is refused, so the selection stays as it was; -1
  // is accepted.
  if (!ParseInt(text, v) || v < -1 || v >= static_cast<long long>(items_.size())) return false;
  SetItemIndex(static_cast<int>(v));
  return true;
}

RadioGroup::RadioGroup(Form& owner, std::string name, std::string caption, std::vector<std::string> items)
    : ListControl(owner, std::move(name), ControlKind::RadioGroup, std::move(items)), caption_(std::move(caption)) {}

ComboBox::ComboBox(Form& owner, std::string name, std::vector<std::string> items, bool editable)
    : ListControl(owner, std::move(name), ControlKind::ComboBox, std::move(items)), editable_(editable) {}

std::string ComboBox::Text() const {
  // A fixed list has no text of its own; text_ is only ever set by SetText on an editable box.
  if (!editable_) return SelectedText();
  return text_;
}

void ComboBox::SetText(std::string text) {
  // The index is looked up before text is moved into text_.
  const int index = IndexOf(text);
  if (editable_ && text != text_) {
    text_ = std::move(text);
    Notify(ControlChange::Value);
  }
  // A text not in the list deselects; OnChange comes only from this call, when the index changes.
  SetItemIndex(index);
}

// Label

Label::Label(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), ControlKind::Label), caption_(std::move(caption)) {}

void Label::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(ControlChange::Caption);
}

void Label::SetColor(Rgb color) {
  if (color == color_) return;
  color_ = color;
  Notify(ControlChange::Caption);
}

// Memo

Memo::Memo(Form& owner, std::string name) : Control(owner, std::move(name), ControlKind::Memo) {}

void Memo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Notify(ControlChange::Items);
}

void Memo::Add(std::string line) {
  lines_.push_back(std::move(line));
  // The row is the new line's index, so a view can append just that line; SetLines and Clear pass
  // -1.
  Notify(ControlChange::Items, static_cast<int>(lines_.size()) - 1);
}

void Memo::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Notify(ControlChange::Items);
}

// Grid

Grid::Grid(Form& owner, std::string name, int colCount, int rowCount, int fixedRows)
    : Control(owner, std::move(name), ControlKind::Grid), cols_(colCount), fixedRows_(fixedRows) {
  // Every column starts 64 wide and shown; each row's Cells, colWidths_ and colHidden_ all hold
  // cols_ entries, which the bounds checks rely on.
  colWidths_.assign(cols_, 64);
  colHidden_.assign(cols_, false);
  rows_.resize(rowCount);
  for (auto& r : rows_) r.Cells.resize(cols_);
}

bool Grid::Inside(int col, int row) const {
  return col >= 0 && col < cols_ && row >= 0 && row < RowCount();
}

void Grid::SetColCount(int count) {
  // Existing widths and cells are kept; added columns are 64 wide and shown, and shrinking drops
  // the rightmost columns.
  if (count < 0 || count == cols_) return;
  cols_ = count;
  for (auto& r : rows_) r.Cells.resize(cols_);
  colWidths_.resize(cols_, 64);
  colHidden_.resize(cols_, false);
  Notify(ControlChange::Shape);
}

void Grid::SetRowCount(int count) {
  if (count < 0 || count == RowCount()) return;
  rows_.resize(count);
  for (auto& r : rows_) r.Cells.resize(cols_);
  Notify(ControlChange::Shape);
}

const std::string& Grid::Cell(int col, int row) const {
  return Inside(col, row) ? rows_[row].Cells[col] : EmptyText();
}

void Grid::SetCell(int col, int row, std::string text) {
  // Unchanged text sends no notification.
  if (!Inside(col, row) || rows_[row].Cells[col] == text) return;
  rows_[row].Cells[col] = std::move(text);
  Notify(ControlChange::Cells, row);
}

void Grid::SetRow(int row, const std::vector<std::string>& cells) {
  if (row < 0 || row >= RowCount()) return;
  // Extra cells beyond the column count are dropped and missing ones become empty: three columns
  // with {"a"} give "a", "", "". It notifies even when nothing changed.
  for (int c = 0; c < cols_; ++c) rows_[row].Cells[c] = c < static_cast<int>(cells.size()) ? cells[c] : std::string();
  Notify(ControlChange::Cells, row);
}

void Grid::AddRow() {
  rows_.emplace_back();
  rows_.back().Cells.resize(cols_);
  Notify(ControlChange::Shape);
}

void Grid::RemoveRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
  Notify(ControlChange::Shape);
}

void Grid::Clear() {
  // With one fixed row the grid gets two rows; header texts are emptied too and must be set again.
  rows_.assign(fixedRows_ + 1, Row{});
  for (auto& r : rows_) r.Cells.resize(cols_);
  Notify(ControlChange::Shape);
}

int Grid::ColWidth(int col) const {
  return col >= 0 && col < cols_ ? colWidths_[col] : 0;
}

void Grid::SetColWidth(int col, int width) {
  if (col < 0 || col >= cols_ || colWidths_[col] == width) return;
  colWidths_[col] = width;
  Notify(ControlChange::Shape);
}

bool Grid::ColHidden(int col) const {
  return col >= 0 && col < cols_ && colHidden_[col];
}

void Grid::SetColHidden(int col, bool hidden) {
  if (col < 0 || col >= cols_ || colHidden_[col] == hidden) return;
  colHidden_[col] = hidden;
  Notify(ControlChange::Shape);
}

bool Grid::RowShown(int row) const {
  return row >= 0 && row < RowCount() && rows_[row].Shown;
}

void Grid::SetRowShown(int row, bool shown) {
  // Fixed header rows cannot be hidden.
  if (row < fixedRows_ || row >= RowCount() || rows_[row].Shown == shown) return;
  rows_[row].Shown = shown;
  Notify(ControlChange::Shape);
}

void Grid::FilterRows(const std::function<bool(int row)>& keep) {
  // keep is called once for each non-fixed row, in order; fixed rows are left as they are.
  for (int r = fixedRows_; r < RowCount(); ++r) rows_[r].Shown = keep(r);
  Notify(ControlChange::Shape);
}

int Grid::ShownRowCount() const {
  int n = 0;
  for (const auto& r : rows_) n += r.Shown ? 1 : 0;
  return n;
}

void Grid::ScrollToRow(int row) {
  // No state changes; the Value change carries the row the view should scroll to.
  if (row >= 0 && row < RowCount()) Notify(ControlChange::Value, row);
}

Rgb Grid::RowColor(int row) const {
  return row >= 0 && row < RowCount() ? rows_[row].Color : DefaultColor;
}

void Grid::SetRowColor(int row, Rgb color) {
  if (row < 0 || row >= RowCount() || rows_[row].Color == color) return;
  rows_[row].Color = color;
  // Only the row's colour changed, so a Cells change for that row is enough.
  Notify(ControlChange::Cells, row);
}

}  // namespace corv
