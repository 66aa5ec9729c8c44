#pragma once
// The configuration window's widgets: one tab per page, widgets named after the
// controls of TFormConf and bound by name. The distribution grid paints its colour
// columns in the class colours and opens the colour dialog on a click, and its border
// cells are typed into; the preview pie shows the odd classes. All behaviour lives in
// TFormConf.
//
// Window thread only.
#include <QWidget>

#include "config/form_conf.h"
#include "config/window_placements.h"

class QTabWidget;

namespace corv {

class FormBinder;
class DistributionPie;

// The toolkit's colour dialog.
class QtColorChooser final : public ColorChooser {
 public:
  explicit QtColorChooser(QWidget* parent) : parent_(parent) {}
  std::optional<Rgb> ChooseColor(Rgb current) override;

 private:
  QWidget* parent_;
};

// Tells and takes a widget's place on the screen for the placement registry.
class WidgetPlacement final : public PlacementTarget {
 public:
  explicit WidgetPlacement(QWidget* widget) : widget_(widget) {}
  WindowPlacement Placement() const override;
  void ApplyPlacement(const WindowPlacement& placement, bool withSize) override;

 private:
  QWidget* widget_;
};

class FormConfView final : public QWidget {
  Q_OBJECT
 public:
  // placements: where the window registers its place (nullptr: nowhere).
  explicit FormConfView(TFormConf& form, WindowPlacements* placements = nullptr, QWidget* parent = nullptr);
  ~FormConfView() override;
  FormBinder& Binder() { return *binder_; }
  QTabWidget* Pages() const { return pages_; }

 private:
  TFormConf& form_;
  WindowPlacements* placements_;
  QtColorChooser chooser_;
  WidgetPlacement place_;
  QTabWidget* pages_ = nullptr;
  DistributionPie* pie_ = nullptr;
  FormBinder* binder_ = nullptr;
};

}  // namespace corv
