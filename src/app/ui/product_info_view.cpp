/*
 * Builds the product information dialog: the product name in large bold type, the version, a
 * word-wrapped description and an OK button, stacked vertically and centred, each given an object
 * name. A FormBinder over the form is then created with the dialog as its parent.
 */
#include "app/ui/product_info_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/form_binder.h"

namespace corv {

ProductInfoView::ProductInfoView(TFormProductInfo& form, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::fromStdString(form.Name()));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(this);
  name->setObjectName(QStringLiteral("LblProductName"));
  QFont big = name->font();
  big.setPointSize(big.pointSize() * 3);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(this);
  version->setObjectName(QStringLiteral("LblVersion"));
  version->setAlignment(Qt::AlignCenter);
  auto* description = new QLabel(this);
  description->setObjectName(QStringLiteral("LblDescription"));
  description->setAlignment(Qt::AlignCenter);
  description->setWordWrap(true);
  auto* ok = new QPushButton(this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  // As the default button, OK is pressed by Enter.
  ok->setDefault(true);
  layout->addWidget(name);
  layout->addWidget(version);
  layout->addWidget(description);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  setMinimumWidth(380);
  // No member keeps the binder; the dialog is its Qt parent and deletes it along with itself.
  new FormBinder(form, this);
}

}  // namespace corv
