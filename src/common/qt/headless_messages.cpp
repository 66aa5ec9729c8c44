/*
 * Sends Qt's messages through one process-wide handler that acts by type. Debug and info messages
 * are dropped. Warnings reach the sink only on the installing thread. Critical and fatal messages
 * are formatted and written to standard error.
 */
#include "common/qt/headless_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <thread>

namespace corv {

namespace {

std::function<void(const std::string&)> g_warningSink;
std::thread::id g_sinkThread;

void HeadlessMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg: return;
    case QtWarningMsg:
      // Warnings raised on any other thread, or with no sink set, are dropped without a trace.
      if (std::this_thread::get_id() == g_sinkThread && g_warningSink) g_warningSink(message.toStdString());
      return;
    case QtCriticalMsg:
    case QtFatalMsg: {
      // As Qt's own handler writes them (Qt aborts after a fatal one).
      const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
      std::fprintf(stderr, "%s\n", text.constData());
      std::fflush(stderr);
      return;
    }
  }
}

}  // namespace

void InstallHeadlessQtMessageHandler(std::function<void(const std::string& text)> warningSink) {
  g_warningSink = std::move(warningSink);
  // Both globals are set before the handler is installed, so its first call already sees them.
  g_sinkThread = std::this_thread::get_id();
  qInstallMessageHandler(HeadlessMessage);
}

}  // namespace corv
