#pragma once
// "模拟旺旺": a window that shows the simulated IM client as it runs: the front chat window's toolbar as the
// simulated screen shows it, the chat partner, the input's text, the open dialogs and the transcript.
// The real pointer over the shown toolbar is the simulated desktop's pointer over the toolbar, so that the
// operator can point at the simulated button as at a real one.

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <optional>

#include "sandbox/im/sim_desktop.h"
#include "sandbox/im/sim_im_client.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace varnel::sandbox {

class SimImView : public QWidget {
  Q_OBJECT

 public:
  SimImView(SimDesktop& desktop, SimImClient& client, QWidget* parent = nullptr);
  ~SimImView() override;

 signals:
  // The operator closed the window: the client it shows is to end, as the real one would.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void refresh();
  // Moves the simulated pointer where the real one is, when it is over the shown toolbar.
  void follow_pointer();

 private:
  SimDesktop& desktop_;
  SimImClient& client_;
  int listener_ = 0;
  std::atomic<bool> refresh_queued_{false};  // one redraw for all the changes made until it runs
  std::optional<Rect> shown_toolbar_;        // on the simulated screen
  QTimer pointer_poll_;
  QLabel* toolbar_ = nullptr;
  QLabel* partner_ = nullptr;
  QPlainTextEdit* input_ = nullptr;
  QLabel* dialogs_ = nullptr;
  QListWidget* transcript_ = nullptr;
};

}  // namespace varnel::sandbox
