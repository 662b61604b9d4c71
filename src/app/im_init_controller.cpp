#include "app/im_init_controller.h"

#include <QLabel>
#include <QPushButton>

#include "app/double_click_filter.h"
#include "app/im_guide_window.h"
#include "im/button_picture.h"

namespace varnel::app {

ImInitController::ImInitController(QPushButton* button, QLabel* status_label, im::WindowSystem& ws,
                                   MarketUserFn market_user, LogSink log, ui::Dialogs& dialogs, std::string run_dir,
                                   QObject* parent)
    : QObject(parent),
      button_(button),
      status_label_(status_label),
      ws_(ws),
      market_user_(std::move(market_user)),
      log_(std::move(log)),
      dialogs_(dialogs),
      run_dir_(std::move(run_dir)),
      calibration_(ws_, run_dir_, log_, dialogs_) {
  ignore_double_clicks(button_);
  connect(button_, &QPushButton::clicked, this, &ImInitController::initialise);
}

void ImInitController::initialise() {
  // Disabled while it runs: its boxes and the guide window run event loops of their own.
  button_->setEnabled(false);
  initialise_once();
  button_->setEnabled(true);
}

void ImInitController::initialise_once() {
  const std::string market_user = market_user_ ? market_user_() : std::string();
  // Read only past the login check, which searches nothing.
  const std::string picture = market_user.empty() ? std::string() : im::load_button_picture(run_dir_, log_);
  const auto outcome = im::initialise_im(
      ws_, windows_, market_user, log_, [this](im::ImInitOutcome o) { tell_operator(o); }, picture);
  if (outcome == im::ImInitOutcome::failed) status_label_->setText("旺旺初始化-失败");
  // Half-found windows would let delivery click where no button is and type into whatever chat is in front.
  if (outcome == im::ImInitOutcome::succeeded) emit windows_found(windows_);
}

void ImInitController::tell_operator(im::ImInitOutcome outcome) {
  QWidget* owner = button_->window();
  switch (outcome) {
    case im::ImInitOutcome::not_logged_in:
      dialogs_.report(owner, "请登陆淘宝和旺旺!");
      break;
    case im::ImInitOutcome::failed: {
      dialogs_.report(owner, "旺旺初始化失败,请重新初始化!");
      ImGuideWindow guide(owner, calibration_);
      guide.exec();
      break;
    }
    case im::ImInitOutcome::succeeded:
      status_label_->setText("旺旺初始化-成功");
      break;
  }
}

}  // namespace varnel::app
