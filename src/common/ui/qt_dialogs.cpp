/*
 * Implements the program's dialog and browser services with Qt. It offers message boxes whose
 * captions and buttons use toolkit texts, a timed information box, a reusable busy window, file
 * open and save dialogs fed by a converted filter string, and opening of paths or URLs with the
 * desktop. Dialogs take the active window as parent. The busy window is made on first use, has no
 * Qt parent and is deleted by the QtDialogs destructor.
 */
#include "common/ui/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

#include "common/toolkit_texts.h"

namespace corv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QWidget* ActiveWindow() {
  return QApplication::activeWindow();
}

}  // namespace

// Walks description|patterns pairs. For "Text|*.TXT;*.TX2|Web|*.HTM", pos 0 finds bar 4 and end
// 16, giving "Text (*.TXT *.TX2)". pos then becomes 17, and the next pair appends ";;Web (*.HTM)".
// A trailing description without a bar is dropped, and an empty filter yields an empty string.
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

QtDialogs::QtDialogs() = default;

QtDialogs::~QtDialogs() {
  // status_ has no Qt parent, so nothing else deletes the busy window.
  delete status_;
}

MsgResult QtDialogs::Show(const MessageRequest& request) {
  QMessageBox box(ActiveWindow());
  // The information caption is the fallback. Error, warning and confirmation icons pick their own,
  // and a non-empty request caption overrides them all.
  ToolkitText caption = ToolkitText::CaptionInformation;
  switch (request.Icon) {
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      caption = ToolkitText::CaptionError;
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      caption = ToolkitText::CaptionWarning;
      break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Confirmation:
      box.setIcon(QMessageBox::Question);
      caption = ToolkitText::CaptionConfirmation;
      break;
  }
  box.setWindowTitle(Q(request.Caption.empty() ? ToolkitTextOf(caption) : request.Caption));
  // The program's texts use a carriage return for a line break.
  box.setText(Q(request.Text).replace('\r', '\n'));
  // Buttons carry the toolkit texts of the chosen language.
  struct Choice {
    ToolkitText Text;
    QMessageBox::ButtonRole Role;
    MsgResult Result;
  };
  std::vector<Choice> choices;
  switch (request.Buttons) {
    case MsgButtons::Ok: choices = {{ToolkitText::MsgButtonOk, QMessageBox::AcceptRole, MsgResult::Ok}}; break;
    case MsgButtons::YesNo:
      choices = {{ToolkitText::MsgButtonYes, QMessageBox::YesRole, MsgResult::Yes},
                 {ToolkitText::MsgButtonNo, QMessageBox::NoRole, MsgResult::No}};
      break;
    case MsgButtons::RetryCancel:
      choices = {{ToolkitText::MsgButtonRetry, QMessageBox::AcceptRole, MsgResult::Retry},
                 {ToolkitText::MsgButtonCancel, QMessageBox::RejectRole, MsgResult::Cancel}};
      break;
  }
  // buttons[i] pairs with choices[i], so the clicked button maps back to its result by index.
  std::vector<QAbstractButton*> buttons;
  for (const Choice& c : choices) {
    QPushButton* b = box.addButton(Q(ToolkitTextOf(c.Text)), c.Role);
    buttons.push_back(b);
    // If Default names a result that is not offered, no button is set as default here.
    if (c.Result == request.Default) box.setDefaultButton(b);
  }
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return choices[i].Result;
  }
  // Closed without a button: the last choice (OK, No or Cancel).
  return choices.back().Result;
}

void QtDialogs::ShowTimedInfo(const std::string& text, int seconds) {
  QMessageBox box(ActiveWindow());
  box.setIcon(QMessageBox::Information);
  box.setWindowTitle(Q(ToolkitTextOf(ToolkitText::CaptionInformation)));
  box.setText(Q(text).replace('\r', '\n'));
  box.addButton(Q(ToolkitTextOf(ToolkitText::MsgButtonOk)), QMessageBox::AcceptRole);
  // The box is the timer's context, so the timer cannot fire once the box is gone. Zero or
  // negative seconds leave the box open until the user closes it.
  if (seconds > 0) QTimer::singleShot(seconds * 1000, &box, [&box] { box.done(0); });
  box.exec();
}

void QtDialogs::ShowAnimatedStatus(const std::string& title, const std::string& message) {
  if (!status_) {
    // A frameless tool window that stays on top and has no parent, so it shows apart from the
    // window doing the long work.
    auto* frame = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    frame->setFrameShape(QFrame::Box);
    status_ = frame;
    status_->setObjectName(QStringLiteral("FormAnimatedStatus"));
    auto* layout = new QVBoxLayout(status_);
    auto* titleLabel = new QLabel(status_);
    titleLabel->setObjectName(QStringLiteral("LblTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* messageLabel = new QLabel(status_);
    messageLabel->setObjectName(QStringLiteral("LblMessage"));
    auto* busy = new QProgressBar(status_);
    busy->setRange(0, 0);  // a moving bar: busy, duration unknown
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addWidget(busy);
  }
  // Labels are looked up by object name on each call, so a window made on an earlier call is
  // refilled the same way.
  status_->findChild<QLabel*>(QStringLiteral("LblTitle"))->setText(Q(title));
  status_->findChild<QLabel*>(QStringLiteral("LblMessage"))->setText(Q(message));
  status_->adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window on the primary screen's free area; without a screen it keeps its previous
    // position.
    status_->move(screen->availableGeometry().center() - status_->rect().center());
  }
  status_->show();
  // Shown during long work on the window thread: paint it now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtDialogs::HideAnimatedStatus() {
  // Hiding keeps the window for the next ShowAnimatedStatus; calling this before any show does
  // nothing.
  if (status_) status_->hide();
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogOptions& options) {
  QString start = Q(options.InitialDir);
  // The dialog starts at InitialDir/FileName, or at either one alone when the other is empty:
  // "/data" and "a.txt" give "/data/a.txt".
  if (!options.FileName.empty()) start = start.isEmpty() ? Q(options.FileName) : start + "/" + Q(options.FileName);
  const QString name =
      QFileDialog::getOpenFileName(ActiveWindow(), Q(options.Title), start, Q(QtFileFilter(options.Filter)));
  // Qt returns an empty name when the user cancels, which becomes no value.
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogOptions& options) {
  QString start = Q(options.InitialDir);
  if (!options.FileName.empty()) start = start.isEmpty() ? Q(options.FileName) : start + "/" + Q(options.FileName);
  QFileDialog::Options flags;
  // With OverwritePrompt false, choosing an existing file brings no confirmation question from Qt.
  if (!options.OverwritePrompt) flags |= QFileDialog::DontConfirmOverwrite;
  const QString name = QFileDialog::getSaveFileName(ActiveWindow(), Q(options.Title), start,
                                                    Q(QtFileFilter(options.Filter)), nullptr, flags);
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

bool QtBrowser::Open(const std::string& target) {
  const QString t = Q(target);
  QUrl url(t);
  // QUrl reads the drive letter of "C:/help/a.htm#top" as a one-letter scheme. One letter or none
  // means a local path, so this becomes the file C:/help/a.htm with fragment "top".
  if (url.scheme().size() <= 1) {
    // A local path (a one-letter "scheme" would be a drive letter), possibly with an anchor.
    const int hash = t.indexOf('#');
    url = QUrl::fromLocalFile(hash >= 0 ? t.left(hash) : t);
    if (hash >= 0) url.setFragment(t.mid(hash + 1));
  }
  // Returns whether the desktop accepted the URL; whether the file exists is not checked here.
  return QDesktopServices::openUrl(url);
}

}  // namespace corv
