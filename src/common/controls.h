#pragma once
// Typed control objects: the state of a window's controls, held by the window's model
// (a Form). A Qt view binds widgets to them by objectName; tests drive them directly.
// A control's name is also how its setting is stored (section and key declared once).
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corv {

class Form;

// Colours are 0xRRGGBB; DefaultColor leaves the view's own colour.
using Rgb = uint32_t;
inline constexpr Rgb DefaultColor = 0xFF000000u;

enum class ControlKind { Button, Edit, SpinEdit, CheckBox, RadioGroup, ComboBox, Label, Memo, Grid, MenuItem, Gauge };

// What changed, so that a view updates only that.
enum class ControlChange {
  Value,    // text, number, checked state or selected index; for a grid: scroll to Row()
  Items,    // list of a combo box or radio group, lines of a memo
  State,    // enabled, visible, hint
  Caption,  // caption or colour
  Cells,    // grid cells (Row() tells which row; -1 for all)
  Shape,    // grid rows/columns added or removed, widths, hidden rows/columns; window size
  Front,    // the window is to be brought to the front and repainted
};

class Control {
 public:
  Control(Form& owner, std::string name, ControlKind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Form& Owner() const { return owner_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);

  // Where the control's value is stored in a settings file; empty when it is not.
  void SetStorage(std::string section, std::string key);
  bool Stored() const { return !key_.empty(); }
  const std::string& StorageSection() const { return section_; }
  const std::string& StorageKey() const { return key_; }

  // The value as stored in a settings file (integers decimal, booleans 1/0).
  virtual std::string ValueText() const { return {}; }
  // Takes a stored value; false (and the value unchanged) when the text does not fit.
  virtual bool SetValueText(const std::string&) { return false; }

 protected:
  void Notify(ControlChange change, int row = -1);

 private:
  Form& owner_;
  std::string name_;
  ControlKind kind_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string hint_;
  std::string section_;
  std::string key_;
};

class Button final : public Control {
 public:
  Button(Form& owner, std::string name, std::string caption = {});
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // The colour of the button's picture (activity shown on the main window's buttons).
  Rgb Color() const { return color_; }
  void SetColor(Rgb color);
  // Runs the handler when the button is enabled (a disabled button cannot be clicked).
  void Click();
  std::function<void()> OnClick;

 private:
  std::string caption_;
  Rgb color_ = DefaultColor;
};

// A menu command; checkable items carry a check mark.
class MenuItem final : public Control {
 public:
  MenuItem(Form& owner, std::string name, std::string caption = {}, bool checkable = false);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Checkable() const { return checkable_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // Runs the handler when the item is enabled.
  void Click();
  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool checkable_;
  bool checked_ = false;
};

class Edit final : public Control {
 public:
  Edit(Form& owner, std::string name, std::string text = {});
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  std::string ValueText() const override { return text_; }
  bool SetValueText(const std::string& text) override;
  std::function<void()> OnChange;

 private:
  std::string text_;
};

class SpinEdit final : public Control {
 public:
  SpinEdit(Form& owner, std::string name, int value = 0, int minValue = 0, int maxValue = 0, int increment = 1);
  int Value() const { return value_; }
  // Kept inside [MinValue, MaxValue] unless both are 0 (no range).
  void SetValue(int value);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetRange(int minValue, int maxValue);
  // The step of the spin buttons; a model that makes it depend on a value sets it
  // whenever that value changes. At least 1.
  int Increment() const { return increment_; }
  void SetIncrement(int increment);
  std::string ValueText() const override;
  bool SetValueText(const std::string& text) override;
  std::function<void()> OnChange;

 private:
  int Clamp(int value) const;
  int value_;
  int min_;
  int max_;
  int increment_;
};

class CheckBox final : public Control {
 public:
  CheckBox(Form& owner, std::string name, std::string caption = {}, bool checked = false);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  std::string ValueText() const override { return checked_ ? "1" : "0"; }
  // Any non-zero number reads as checked.
  bool SetValueText(const std::string& text) override;
  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool checked_;
};

// A list of choices with one selected: the base of radio groups and combo boxes.
class ListControl : public Control {
 public:
  ListControl(Form& owner, std::string name, ControlKind kind, std::vector<std::string> items);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  // -1: nothing selected. An index outside the list selects nothing.
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);
  // The selected item's text, empty when nothing is selected.
  std::string SelectedText() const;
  int IndexOf(const std::string& item) const;
  std::string ValueText() const override { return std::to_string(index_); }
  bool SetValueText(const std::string& text) override;
  std::function<void()> OnChange;

 private:
  std::vector<std::string> items_;
  int index_ = -1;
};

class RadioGroup final : public ListControl {
 public:
  RadioGroup(Form& owner, std::string name, std::string caption = {}, std::vector<std::string> items = {});
  const std::string& Caption() const { return caption_; }

 private:
  std::string caption_;
};

// A drop-down list; when editable its text may be something not in the list.
class ComboBox final : public ListControl {
 public:
  ComboBox(Form& owner, std::string name, std::vector<std::string> items = {}, bool editable = false);
  bool Editable() const { return editable_; }
  // The edit text: for a fixed list, the selected item.
  std::string Text() const;
  void SetText(std::string text);

 private:
  bool editable_;
  std::string text_;
};

// A bar showing a value between a minimum and a maximum (a progress bar), optionally
// in a colour of its own.
class Gauge final : public Control {
 public:
  Gauge(Form& owner, std::string name, int value = 0, int minValue = 0, int maxValue = 100);
  int Value() const { return value_; }
  // Kept inside [MinValue, MaxValue].
  void SetValue(int value);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetRange(int minValue, int maxValue);
  // The bar's colour; DefaultColor leaves the view's own.
  Rgb Color() const { return color_; }
  void SetColor(Rgb color);

 private:
  int value_;
  int min_;
  int max_;
  Rgb color_ = DefaultColor;
};

// A caption. Bound to a group box, the caption is the box's title.
class Label final : public Control {
 public:
  Label(Form& owner, std::string name, std::string caption = {});
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  Rgb Color() const { return color_; }
  void SetColor(Rgb color);

 private:
  std::string caption_;
  Rgb color_ = DefaultColor;
};

class Memo final : public Control {
 public:
  Memo(Form& owner, std::string name);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void Add(std::string line);
  void Clear();

 private:
  std::vector<std::string> lines_;
};

// A grid of text cells addressed (column, row) as in a string grid; the first
// FixedRows rows are headers. Rows may be hidden (filtering) and coloured; columns
// may be hidden and have pixel widths.
class Grid final : public Control {
 public:
  Grid(Form& owner, std::string name, int colCount, int rowCount, int fixedRows = 1);

  int ColCount() const { return cols_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int FixedRows() const { return fixedRows_; }
  void SetColCount(int count);
  void SetRowCount(int count);  // new rows are empty, shown and uncoloured

  // Empty text for a cell outside the grid.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);  // ignored outside the grid
  // Sets a whole row at once (one notification).
  void SetRow(int row, const std::vector<std::string>& cells);
  void AddRow();            // appends an empty row
  void RemoveRow(int row);  // rows below move up
  // Row count becomes fixed rows + 1, all cells empty, all rows shown and uncoloured.
  void Clear();

  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  bool ColHidden(int col) const;
  void SetColHidden(int col, bool hidden);

  bool RowShown(int row) const;
  void SetRowShown(int row, bool shown);
  // Shows rows for which keep(row) is true; fixed rows always stay shown. One notification.
  void FilterRows(const std::function<bool(int row)>& keep);
  int ShownRowCount() const;  // rows shown, fixed rows included

  // Asks the view to scroll row into sight.
  void ScrollToRow(int row);

  Rgb RowColor(int row) const;
  void SetRowColor(int row, Rgb color);

 private:
  struct Row {
    std::vector<std::string> Cells;
    bool Shown = true;
    Rgb Color = DefaultColor;
  };
  bool Inside(int col, int row) const;

  int cols_;
  int fixedRows_;
  std::vector<Row> rows_;
  std::vector<int> colWidths_;
  std::vector<bool> colHidden_;
};

}  // namespace corv
