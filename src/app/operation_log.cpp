#include "app/operation_log.h"

#include "text/log_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

namespace varnel::app {

std::string log_line(const text::LocalTime& at, const std::string& text) {
  // Lines carry outside text (ids, nicks, titles, the platform's messages): a line break in it must not
  // start a line of its own.
  return text::log_timestamp(at) + kLogSeparator + text::log_escaped(text) + "\r\n";
}

OperationLog::OperationLog(text::Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
  // Lines logged on worker threads reach the box through the window thread's event queue, whole.
  connect(this, &OperationLog::lines_pending, this, &OperationLog::show_pending, Qt::QueuedConnection);
}

void OperationLog::log(const std::string& text) {
  std::string line = log_line(clock_(), text);
  std::function<void(const std::string&)> mirror;
  {
    std::lock_guard lock(mutex_);
    text_ += line;
    if (journal_) journal_(line);
    mirror = mirror_;
  }
  if (mirror) mirror(line.substr(0, line.size() - 2));
  if (QThread::currentThread() == thread())
    show_pending();
  else if (!show_queued_.exchange(true))  // one showing for all the lines logged until it runs
    emit lines_pending();
}

std::string OperationLog::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void OperationLog::attach(QPlainTextEdit* box) {
  box_ = box;
  box_->setReadOnly(true);
  box_->setMaximumBlockCount(0);  // a whole day's run must fit
  box_->clear();
  shown_ = 0;
  show_pending();
}

void OperationLog::set_mirror(std::function<void(const std::string&)> mirror) {
  std::lock_guard lock(mutex_);
  mirror_ = std::move(mirror);
}

void OperationLog::set_journal(std::function<void(const std::string&)> journal) {
  std::lock_guard lock(mutex_);
  journal_ = std::move(journal);
  if (journal_ && !text_.empty()) journal_(text_);
}

// Shows everything logged and not yet shown, so the box keeps the order of the log whichever thread logged.
void OperationLog::show_pending() {
  show_queued_ = false;
  if (!box_) return;
  QString pending;
  {
    std::lock_guard lock(mutex_);
    if (shown_ == text_.size()) return;
    pending = QString::fromStdString(text_.substr(shown_));
    shown_ = text_.size();
  }
  pending.replace("\r\n", "\n");
  pending.chop(1);
  box_->appendPlainText(pending);
  box_->moveCursor(QTextCursor::End);
  box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

}  // namespace varnel::app
