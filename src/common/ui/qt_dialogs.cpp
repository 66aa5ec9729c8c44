#include "common/ui/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace corv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QWidget* ActiveWindow() {
  return QApplication::activeWindow();
}

}  // namespace

std::string QtFileFilter(const std::string& filter) {
  std::string out;
  std::size_t pos = 0;
  while (pos < filter.size()) {
    const std::size_t bar = filter.find('|', pos);
    if (bar == std::string::npos) break;
    std::size_t end = filter.find('|', bar + 1);
    if (end == std::string::npos) end = filter.size();
    std::string patterns = filter.substr(bar + 1, end - bar - 1);
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (!out.empty()) out += ";;";
    out += filter.substr(pos, bar - pos) + " (" + patterns + ")";
    pos = end + 1;
  }
  return out;
}

MsgResult QtDialogs::Message(MsgIcon icon, const std::string& text, MsgButtons buttons, MsgResult defaultAnswer) {
  QMessageBox box(ActiveWindow());
  switch (icon) {
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      box.setWindowTitle(QStringLiteral("Error"));
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(QStringLiteral("Warning"));
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(QStringLiteral("Information"));
      break;
    case MsgIcon::Confirmation:
      box.setIcon(QMessageBox::Question);
      box.setWindowTitle(QStringLiteral("Confirm"));
      break;
  }
  box.setText(Q(text));
  if (buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(defaultAnswer == MsgResult::Yes ? QMessageBox::Yes : QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Ok: return MsgResult::Ok;
    default: return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
  }
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogOptions& options) {
  QString start = Q(options.InitialDir);
  if (!options.FileName.empty()) start = start.isEmpty() ? Q(options.FileName) : start + "/" + Q(options.FileName);
  const QString name =
      QFileDialog::getOpenFileName(ActiveWindow(), Q(options.Title), start, Q(QtFileFilter(options.Filter)));
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogOptions& options) {
  QString start = Q(options.InitialDir);
  if (!options.FileName.empty()) start = start.isEmpty() ? Q(options.FileName) : start + "/" + Q(options.FileName);
  QFileDialog::Options flags;
  if (!options.OverwritePrompt) flags |= QFileDialog::DontConfirmOverwrite;
  const QString name = QFileDialog::getSaveFileName(ActiveWindow(), Q(options.Title), start,
                                                    Q(QtFileFilter(options.Filter)), nullptr, flags);
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

bool QtBrowser::Open(const std::string& target) {
  const QString t = Q(target);
  QUrl url(t);
  if (url.scheme().size() <= 1) {
    // A local path (a one-letter "scheme" would be a drive letter), possibly with an anchor.
    const int hash = t.indexOf('#');
    url = QUrl::fromLocalFile(hash >= 0 ? t.left(hash) : t);
    if (hash >= 0) url.setFragment(t.mid(hash + 1));
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace corv
