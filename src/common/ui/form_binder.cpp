/*
 * Binds a Form model to a Qt window whose child widgets and actions carry the model's control
 * names. Each control is looked up by object name and checked to have the Qt class its kind needs.
 * It is then wired so that user input calls the model, and refreshed from the model. After
 * construction, the form's subscription callback routes each change into Refresh for a control, or
 * into RefreshWindow when the control is null. The updating_ flag is raised while the binder
 * writes to widgets, so handlers that test it ignore the signals those writes emit. Controls
 * without a fitting widget are only listed in unbound_.
 */
#include "common/ui/form_binder.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

#include "common/ui/grid_table_model.h"

namespace corv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Text widths as the window's font draws them, plus the cell padding of a table.
class QtViewMetrics final : public ViewMetrics {
 public:
  explicit QtViewMetrics(QWidget* window) : window_(window) {}
  int TextWidth(const std::string& text) const override {
    // The + 8 is the cell padding added to every measured width.
    return QFontMetrics(window_->font()).horizontalAdvance(Q(text)) + 8;
  }
  int ScreenWidth() const override {
    const QScreen* screen = window_->screen();
    // A window with no screen reports 1920.
    return screen ? screen->availableGeometry().width() : 1920;
  }

 private:
  QWidget* window_;
};

}  // namespace

// One bound control. action is set for menu items and widget for every other kind, never both.
// gridModel and radioButtons are created as Qt children of their widget, which owns them.
struct FormBinder::Binding {
  Control* control = nullptr;
  QWidget* widget = nullptr;
  QAction* action = nullptr;             // menu items
  GridTableModel* gridModel = nullptr;   // grids
  QButtonGroup* radioButtons = nullptr;  // radio groups
};

FormBinder::FormBinder(Form& form, QWidget* window)
    : QObject(window), form_(form), window_(window), metrics_(std::make_unique<QtViewMetrics>(window)) {
  form_.SetMetrics(metrics_.get());
  for (Control* c : form_.Controls()) BindControl(*c);
  // Every binding gets one State refresh here, after all are bound, because BindControl itself
  // refreshes only Items, Caption, Value and Shape.
  for (auto& b : bindings_) Refresh(b->control, ControlChange::State, -1);
  RefreshWindow(ControlChange::Caption);
  RefreshWindow(ControlChange::Shape);
  // The filter lets eventFilter carry the user's hides, shows and resizes on the window back into
  // the form.
  window_->installEventFilter(this);
  // The help key opens the help file at the window's anchor.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window_);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { form_.ShowHelp(); });
  // A null control in a notification means a change of the form itself, not of one of its
  // controls.
  subscription_ = form_.Subscribe([this](Control* c, ControlChange change, int row) {
    if (c) {
      Refresh(c, change, row);
    } else {
      RefreshWindow(change);
    }
  });
  // The window's visibility is applied last, once all controls carry their state and the
  // subscription is in place.
  RefreshWindow(ControlChange::State);
}

FormBinder::~FormBinder() {
  // Unsubscribing comes first so the form no longer calls into this binder. The metrics pointer is
  // cleared because metrics_ is destroyed along with the binder.
  form_.Unsubscribe(subscription_);
  form_.SetMetrics(nullptr);
}

void FormBinder::BindControl(Control& control) {
  if (control.Kind() == ControlKind::MenuItem) {
    // Menu items are looked up as QAction children by name, not as widgets.
    auto* action = window_->findChild<QAction*>(Q(control.Name()));
    if (!action) {
      unbound_ << Q(control.Name());
      return;
    }
    auto* model = static_cast<MenuItem*>(&control);
    action->setCheckable(model->Checkable());
    connect(action, &QAction::triggered, this, [this, model] {
      if (!updating_) model->Click();
    });
    auto b = std::make_unique<Binding>();
    b->control = &control;
    b->action = action;
    bindings_.push_back(std::move(b));
    // Only Caption and Value are refreshed here. A menu item's State comes from the constructor's
    // pass over all bindings.
    Refresh(&control, ControlChange::Caption, -1);
    Refresh(&control, ControlChange::Value, -1);
    return;
  }
  QWidget* w = window_->findChild<QWidget*>(Q(control.Name()));
  auto b = std::make_unique<Binding>();
  b->control = &control;
  b->widget = w;
  // fits starts as whether any widget of that name exists, and each case narrows it to whether the
  // widget has the needed class. qobject_cast of a null pointer gives null.
  bool fits = w != nullptr;
  switch (control.Kind()) {
    case ControlKind::MenuItem: break;
    case ControlKind::Button: {
      auto* button = qobject_cast<QAbstractButton*>(w);
      fits = button;
      if (button) {
        auto* model = static_cast<Button*>(&control);
        // This handler does not test updating_. Refresh changes only a button's text and style
        // sheet, and neither emits clicked.
        connect(button, &QAbstractButton::clicked, this, [model] { model->Click(); });
      }
      break;
    }
    case ControlKind::Edit: {
      auto* edit = qobject_cast<QLineEdit*>(w);
      fits = edit;
      if (edit) {
        auto* model = static_cast<Edit*>(&control);
        // textEdited is emitted only for the user's edits, not for setText, so Refresh writing the
        // text does not come back as SetText.
        connect(edit, &QLineEdit::textEdited, this, [model](const QString& t) { model->SetText(t.toStdString()); });
      }
      break;
    }
    case ControlKind::SpinEdit: {
      auto* spin = qobject_cast<QSpinBox*>(w);
      fits = spin;
      if (spin) {
        auto* model = static_cast<SpinEdit*>(&control);
        connect(spin, &QSpinBox::valueChanged, this, [this, model](int v) {
          // valueChanged also fires when Refresh calls setValue, or when setRange clamps the
          // value, and updating_ keeps those calls out of the model.
          if (!updating_) model->SetValue(v);
        });
      }
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = qobject_cast<QCheckBox*>(w);
      fits = box;
      if (box) {
        auto* model = static_cast<CheckBox*>(&control);
        connect(box, &QCheckBox::toggled, this, [this, model](bool on) {
          if (!updating_) model->SetChecked(on);
        });
      }
      break;
    }
    case ControlKind::RadioGroup: {
      auto* group = qobject_cast<QGroupBox*>(w);
      fits = group;
      if (group) {
        auto* model = static_cast<RadioGroup*>(&control);
        // Refresh gives the radio buttons their item indexes as ids, so idClicked passes the index
        // straight to SetItemIndex.
        b->radioButtons = new QButtonGroup(group);
        // A layout is added when the group box has none, because Refresh adds the radio buttons
        // through group->layout().
        if (!group->layout()) new QVBoxLayout(group);
        connect(b->radioButtons, &QButtonGroup::idClicked, this, [this, model](int id) {
          if (!updating_) model->SetItemIndex(id);
        });
      }
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = qobject_cast<QComboBox*>(w);
      fits = combo;
      if (combo) {
        auto* model = static_cast<ComboBox*>(&control);
        combo->setEditable(model->Editable());
        // activated is emitted only when the user chooses an entry, not when setCurrentIndex is
        // called.
        connect(combo, &QComboBox::activated, this, [this, model](int index) {
          if (!updating_) model->SetItemIndex(index);
        });
        if (model->Editable()) {
          // editTextChanged is also emitted by setEditText and clear from Refresh, hence the
          // updating_ check.
          connect(combo, &QComboBox::editTextChanged, this, [this, model](const QString& t) {
            if (!updating_) model->SetText(t.toStdString());
          });
        }
      }
      break;
    }
    // A label's caption is a label's text or a group box's title.
    case ControlKind::Label: fits = qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w); break;
    case ControlKind::Gauge: fits = qobject_cast<QProgressBar*>(w); break;
    case ControlKind::Memo: fits = qobject_cast<QPlainTextEdit*>(w); break;
    case ControlKind::Grid: {
      auto* table = qobject_cast<QTableView*>(w);
      fits = table;
      if (table) {
        auto* model = static_cast<Grid*>(&control);
        // The table model is parented to the table view, which deletes it.
        b->gridModel = new GridTableModel(*model, table);
        table->setModel(b->gridModel);
        // Column widths the user drags are stored in the grid model. setColumnWidth in Refresh
        // emits the same signal, which updating_ filters out.
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this, model](int col, int, int size) {
          if (!updating_) model->SetColWidth(col, size);
        });
      }
      break;
    }
  }
  // A missing widget, or one of the wrong class, leaves the control unbound. Its Binding is
  // dropped, so Refresh finds nothing for it later.
  if (!fits) {
    unbound_ << Q(control.Name());
    return;
  }
  bindings_.push_back(std::move(b));
  // Items comes before Value so that lists and ranges already exist when the selection or value is
  // applied.
  for (ControlChange c : {ControlChange::Items, ControlChange::Caption, ControlChange::Value, ControlChange::Shape}) {
    Refresh(&control, c, -1);
  }
}

void FormBinder::Refresh(Control* control, ControlChange change, int row) {
  Binding* b = nullptr;
  // A linear search by control pointer, in which an unbound control finds no binding and is
  // skipped.
  for (auto& candidate : bindings_) {
    if (candidate->control == control) {
      b = candidate.get();
      break;
    }
  }
  if (!b) return;
  // The flag is saved and restored rather than cleared, so a Refresh nested inside another write
  // leaves the outer one's flag raised.
  const bool wasUpdating = updating_;
  updating_ = true;
  if (b->action) {
    auto* model = static_cast<MenuItem*>(control);
    if (change == ControlChange::State) {
      b->action->setEnabled(control->Enabled());
      b->action->setVisible(control->Visible());
      b->action->setToolTip(Q(control->Hint()));
      b->action->setStatusTip(Q(control->Hint()));
    }
    // An empty caption keeps the text the action already has.
    if (change == ControlChange::Caption && !model->Caption().empty()) b->action->setText(Q(model->Caption()));
    if (change == ControlChange::Value) b->action->setChecked(model->Checked());
    updating_ = wasUpdating;
    return;
  }
  QWidget* w = b->widget;
  if (change == ControlChange::State) {
    w->setEnabled(control->Enabled());
    w->setVisible(control->Visible());
    w->setToolTip(Q(control->Hint()));
  }
  switch (control->Kind()) {
    case ControlKind::Button:
      if (change == ControlChange::Caption) {
        const auto* model = static_cast<Button*>(control);
        auto* button = static_cast<QAbstractButton*>(w);
        if (!model->Caption().empty()) button->setText(Q(model->Caption()));
        // DefaultColor clears the style sheet. Any other value keeps its low 24 bits as RGB and is
        // written as six hex digits, so 0xFF gives #0000ff.
        button->setStyleSheet(
            model->Color() == DefaultColor
                ? QString()
                : QStringLiteral("background-color: #%1;").arg(model->Color() & 0xFFFFFF, 6, 16, QChar('0')));
      }
      break;
    case ControlKind::Edit:
      if (change == ControlChange::Value) {
        auto* edit = static_cast<QLineEdit*>(w);
        const QString text = Q(static_cast<Edit*>(control)->Text());
        // The text is compared first so that refreshing with unchanged text does not reset the
        // user's cursor.
        if (edit->text() != text) edit->setText(text);
      }
      break;
    case ControlKind::SpinEdit: {
      auto* spin = static_cast<QSpinBox*>(w);
      auto* model = static_cast<SpinEdit*>(control);
      if (change == ControlChange::Items || change == ControlChange::Value) {
        // A minimum and a maximum that are both 0 mean the whole int range.
        const bool ranged = model->MinValue() != 0 || model->MaxValue() != 0;
        spin->setRange(ranged ? model->MinValue() : INT_MIN, ranged ? model->MaxValue() : INT_MAX);
        spin->setSingleStep(model->Increment());
        // The range is set before the value, so the new value is not clamped to the old range.
        spin->setValue(model->Value());
      }
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = static_cast<QCheckBox*>(w);
      auto* model = static_cast<CheckBox*>(control);
      if (change == ControlChange::Caption && !model->Caption().empty()) box->setText(Q(model->Caption()));
      if (change == ControlChange::Value) box->setChecked(model->Checked());
      break;
    }
    case ControlKind::RadioGroup: {
      auto* group = static_cast<QGroupBox*>(w);
      auto* model = static_cast<RadioGroup*>(control);
      if (change == ControlChange::Caption && !model->Caption().empty()) group->setTitle(Q(model->Caption()));
      if (change == ControlChange::Items) {
        // An Items change rebuilds the buttons: the old ones are removed and deleted, and new ones
        // get ids 0, 1, 2 and so on in item order.
        for (QAbstractButton* old : b->radioButtons->buttons()) {
          b->radioButtons->removeButton(old);
          delete old;
        }
        int id = 0;
        for (const auto& item : model->Items()) {
          auto* radio = new QRadioButton(Q(item), group);
          group->layout()->addWidget(radio);
          b->radioButtons->addButton(radio, id++);
        }
      }
      if (change == ControlChange::Items || change == ControlChange::Value) {
        // An ItemIndex with no button, such as -1, unchecks the checked one. Exclusivity is
        // switched off for that step because an exclusive group does not let its checked button be
        // unchecked.
        if (QAbstractButton* selected = b->radioButtons->button(model->ItemIndex())) {
          selected->setChecked(true);
        } else if (QAbstractButton* checked = b->radioButtons->checkedButton()) {
          b->radioButtons->setExclusive(false);
          checked->setChecked(false);
          b->radioButtons->setExclusive(true);
        }
      }
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      auto* model = static_cast<ComboBox*>(control);
      if (change == ControlChange::Items) {
        combo->clear();
        for (const auto& item : model->Items()) combo->addItem(Q(item));
      }
      if (change == ControlChange::Items || change == ControlChange::Value) {
        // An index of -1 leaves the combo with nothing selected. For an editable combo, the
        // model's text then replaces the edit text.
        combo->setCurrentIndex(model->ItemIndex());
        if (model->Editable()) combo->setEditText(Q(model->Text()));
      }
      break;
    }
    case ControlKind::Label: {
      auto* model = static_cast<Label*>(control);
      // A label bound to a group box gets only its title, and the color is applied only to a
      // QLabel.
      if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (change == ControlChange::Caption) group->setTitle(Q(model->Caption()));
        break;
      }
      auto* label = static_cast<QLabel*>(w);
      if (change == ControlChange::Caption) {
        label->setText(Q(model->Caption()));
        label->setStyleSheet(model->Color() == DefaultColor
                                 ? QString()
                                 : QStringLiteral("color: #%1;").arg(model->Color() & 0xFFFFFF, 6, 16, QChar('0')));
      }
      break;
    }
    case ControlKind::Gauge: {
      auto* bar = static_cast<QProgressBar*>(w);
      auto* model = static_cast<Gauge*>(control);
      if (change == ControlChange::Items || change == ControlChange::Value) {
        bar->setRange(model->MinValue(), model->MaxValue());
        bar->setValue(model->Value());
      }
      if (change == ControlChange::Caption) {
        bar->setStyleSheet(model->Color() == DefaultColor
                               ? QString()
                               : QStringLiteral("QProgressBar::chunk { background-color: #%1; }")
                                     .arg(model->Color() & 0xFFFFFF, 6, 16, QChar('0')));
      }
      break;
    }
    case ControlKind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(w);
      auto* model = static_cast<Memo*>(control);
      if (change == ControlChange::Items) {
        // When the notification names the last line, only that line is appended. Any other row, or
        // -1, rewrites the whole text from the model's lines.
        if (row >= 0 && row == static_cast<int>(model->Lines().size()) - 1) {
          memo->appendPlainText(Q(model->Lines().back()));
        } else {
          QStringList lines;
          for (const auto& l : model->Lines()) lines << Q(l);
          memo->setPlainText(lines.join('\n'));
        }
      }
      break;
    }
    case ControlKind::MenuItem: break;
    case ControlKind::Grid: {
      auto* table = static_cast<QTableView*>(w);
      auto* model = static_cast<Grid*>(control);
      if (change == ControlChange::Cells) b->gridModel->CellsChanged(row);
      // The Qt table lists only the rows below the fixed ones, so grid row r is table row r -
      // FixedRows. A fixed row is never scrolled to.
      if (change == ControlChange::Value && row >= model->FixedRows()) {
        table->scrollTo(b->gridModel->index(row - model->FixedRows(), 0));
      }
      if (change == ControlChange::Shape) {
        b->gridModel->ShapeChanged();
        for (int c = 0; c < model->ColCount(); ++c) {
          table->setColumnWidth(c, model->ColWidth(c));
          table->setColumnHidden(c, model->ColHidden(c));
        }
        // The same offset applies here: grid rows from FixedRows onward map to table rows from 0.
        for (int r = model->FixedRows(); r < model->RowCount(); ++r) {
          table->setRowHidden(r - model->FixedRows(), !model->RowShown(r));
        }
      }
      break;
    }
  }
  updating_ = wasUpdating;
}

void FormBinder::RefreshWindow(ControlChange change) {
  const bool wasUpdating = updating_;
  updating_ = true;
  switch (change) {
    case ControlChange::Caption: window_->setWindowTitle(Q(form_.Caption())); break;
    case ControlChange::State:
      if (form_.Visible() != window_->isVisible()) window_->setVisible(form_.Visible());
      break;
    case ControlChange::Front:
      // Show, raise and activate bring the window to the front even when it was hidden.
      window_->show();
      window_->raise();
      window_->activateWindow();
      window_->update();
      break;
    case ControlChange::Shape:
      // A width or height of 0 or less leaves that dimension as the window has it, and each
      // dimension is applied on its own.
      if (form_.Width() > 0 && form_.Width() != window_->width()) window_->resize(form_.Width(), window_->height());
      if (form_.Height() > 0 && form_.Height() != window_->height()) window_->resize(window_->width(), form_.Height());
      break;
    default: break;
  }
  updating_ = wasUpdating;
}

bool FormBinder::eventFilter(QObject* watched, QEvent* event) {
  // Events caused by the binder's own writes (updating_ raised) are not fed back into the form.
  if (watched == window_ && !updating_) {
    // The user closed or resized the window: the model follows.
    if (event->type() == QEvent::Hide && form_.Visible() && !window_->isMinimized()) {
      form_.Hide();
    } else if (event->type() == QEvent::Show && !form_.Visible()) {
      form_.Show();
    } else if (event->type() == QEvent::Resize) {
      // The flag stays raised while both sizes go into the form, so any resize event this causes
      // is not fed back through this filter.
      updating_ = true;
      form_.SetWidth(window_->width());
      form_.SetHeight(window_->height());
      updating_ = false;
    }
  }
  // The filter never consumes an event, so the window still handles each one as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace corv
