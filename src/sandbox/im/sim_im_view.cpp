#include "sandbox/im/sim_im_view.h"

#include <QCloseEvent>

#include <algorithm>

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "im/find_top_window.h"
#include "ui/screen_image.h"

namespace varnel::sandbox {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The client shows every CR LF, and a CR or LF standing alone, as a line break.
QString as_shown(const std::string& text) {
  QString shown = qt(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace

SimImView::SimImView(SimDesktop& desktop, SimImClient& client, QWidget* parent)
    : QWidget(parent), desktop_(desktop), client_(client) {
  setObjectName("模拟旺旺");
  setWindowTitle("模拟旺旺");
  auto* layout = new QVBoxLayout(this);
  toolbar_ = new QLabel(this);
  toolbar_->setObjectName("模拟旺旺工具栏");
  toolbar_->setMinimumHeight(28);
  toolbar_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  partner_ = new QLabel(this);
  partner_->setObjectName("模拟旺旺聊天对象");
  // Multi-line like the client's own input.
  input_ = new QPlainTextEdit(this);
  input_->setObjectName("模拟旺旺输入框");
  input_->setReadOnly(true);
  input_->setFixedHeight(input_->fontMetrics().lineSpacing() * 4);
  dialogs_ = new QLabel(this);
  dialogs_->setObjectName("模拟旺旺对话框");
  transcript_ = new QListWidget(this);
  transcript_->setObjectName("模拟旺旺聊天记录");
  layout->addWidget(toolbar_);
  layout->addWidget(partner_);
  layout->addWidget(input_);
  layout->addWidget(dialogs_);
  layout->addWidget(new QLabel("聊天记录:", this));
  layout->addWidget(transcript_);
  resize(kChatWindowSize.width + 24, 420);

  // Changes come from the client's thread or the program's workers; the view redraws on its own thread.
  listener_ = desktop_.add_change_listener([this] {
    if (!refresh_queued_.exchange(true)) QMetaObject::invokeMethod(this, &SimImView::refresh, Qt::QueuedConnection);
  });
  refresh();
  // Polled: the placement guide's modal loop keeps mouse events from this window.
  connect(&pointer_poll_, &QTimer::timeout, this, &SimImView::follow_pointer);
  pointer_poll_.start(50);
}

SimImView::~SimImView() { desktop_.remove_change_listener(listener_); }

void SimImView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

void SimImView::refresh() {
  refresh_queued_ = false;
  // The front chat window is the one the program drives.
  const WindowHandle front = im::find_top_window(desktop_, kImExecutable, "StandardWindow", "");
  const auto chats = client_.chat_windows();
  const auto chat =
      std::find_if(chats.begin(), chats.end(), [&](const ChatWindowHandles& c) { return c.chat == front; });
  shown_toolbar_.reset();
  if (chat == chats.end()) {
    toolbar_->setPixmap({});
    toolbar_->setText("(没有聊天窗口)");
    partner_->clear();
    input_->clear();
  } else {
    if (auto rect = desktop_.screen_rect(chat->toolbar)) {
      shown_toolbar_ = rect;
      toolbar_->setPixmap(QPixmap::fromImage(
          ui::screen_image(desktop_.capture_screen(rect->left, rect->top, rect->width(), rect->height()))));
    }
    const std::string partner = client_.chat_partner(chat->chat);
    partner_->setText("聊天对象: " + (partner.empty() ? QString("(无)") : qt(partner)));
    const QString input = as_shown(client_.chat_input_text(chat->chat));
    if (input != input_->toPlainText()) input_->setPlainText(input);
  }

  QStringList open;
  for (WindowHandle window : desktop_.enum_windows()) {
    if (desktop_.window_thread_process_id(window).process_id == client_.process_id() &&
        desktop_.class_name(window) == "#32770" && desktop_.is_window_visible(window)) {
      open << qt(desktop_.window_text(window));
    }
  }
  dialogs_->setText("对话框: " + (open.isEmpty() ? QString("(无)") : open.join(", ")));

  // The transcript only grows: the lines not shown yet are added.
  const auto lines = client_.transcript();
  if (static_cast<size_t>(transcript_->count()) > lines.size()) transcript_->clear();
  for (size_t i = static_cast<size_t>(transcript_->count()); i < lines.size(); ++i) {
    const TranscriptEntry sent = read_transcript_line(lines[i]);
    transcript_->addItem(qt(sent.nick) + "\t" + as_shown(sent.text));
  }
  transcript_->scrollToBottom();
}

void SimImView::follow_pointer() {
  if (!shown_toolbar_ || !toolbar_->isVisible()) return;
  const QPoint at = toolbar_->mapFromGlobal(QCursor::pos());
  if (at.x() < 0 || at.y() < 0 || at.x() >= shown_toolbar_->width() || at.y() >= shown_toolbar_->height()) return;
  const Point on_screen{shown_toolbar_->left + at.x(), shown_toolbar_->top + at.y()};
  if (!(desktop_.cursor_pos() == on_screen)) desktop_.set_cursor_pos(on_screen);
}

}  // namespace varnel::sandbox
