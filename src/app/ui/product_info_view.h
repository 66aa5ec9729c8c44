#pragma once
// The product information window's widgets.
//
// Window thread only.
#include <QDialog>

#include "app/product_info.h"

namespace corv {

class ProductInfoView final : public QDialog {
  Q_OBJECT
 public:
  explicit ProductInfoView(TFormProductInfo& form, QWidget* parent = nullptr);
};

}  // namespace corv
