#include "records/pages/card_key_window.h"

#include "records/card_key_stock.h"
#include "records/duplicate_keys.h"
#include "records/manual_card_key.h"
#include "records/pages/drop_down_combo.h"
#include "ui_card_key_window.h"

namespace varnel::records {
namespace {

constexpr const char* kWindowTitle = "添加卡密";

std::string text_of(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

CardKeyWindow::CardKeyWindow(PageContext& context, QWidget* parent)
    : QDialog(parent), context_(context), ui_(std::make_unique<Ui::CardKeyWindow>()) {
  ui_->setupUi(this);
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  import_rs_.attach(context_.db);
  // The box shows exactly the file the import reads; "浏览" is the way to choose one.
  ui_->卡密浏览编辑框->setReadOnly(true);
  connect(ui_->卡密宝贝名称组合框, &DropDownComboBox::dropping_down, this, &CardKeyWindow::fill_item_names);
  connect(ui_->卡密宝贝名称组合框, &QComboBox::activated, this,
          [this](int index) { ui_->卡密宝贝名称编辑框->setText(ui_->卡密宝贝名称组合框->itemText(index)); });
  connect(ui_->卡密浏览按钮, &QPushButton::clicked, this, &CardKeyWindow::browse);
  connect(ui_->卡密添加导入按钮, &QPushButton::clicked, this, &CardKeyWindow::start_import);
  connect(ui_->卡密添加取消按钮, &QPushButton::clicked, this, &CardKeyWindow::reject);
  connect(ui_->卡密添加手动按钮, &QPushButton::clicked, this, &CardKeyWindow::add_manually);
}

CardKeyWindow::~CardKeyWindow() {
  // Only the program's end takes the window away mid-import: a question still open is answered No, and the
  // import is let finish rather than cut off inside its transaction.
  {
    std::lock_guard lock(question_mutex_);
    closing_ = true;
  }
  answered_.notify_all();
  if (import_thread_.joinable()) import_thread_.join();
}

void CardKeyWindow::reject() {
  if (import_running_) {
    context_.dialogs.report(this, "卡密导入中,不能退出!");
    return;
  }
  QDialog::reject();
}

void CardKeyWindow::fill_item_names() {
  ui_->卡密宝贝名称组合框->clear();
  for (const std::string& name : item_names(import_rs_)) ui_->卡密宝贝名称组合框->addItem(QString::fromStdString(name));
}

void CardKeyWindow::browse() {
  auto path = context_.dialogs.open_file(this, "选择卡密文件", kCardKeyFileFilter);
  if (!path) return;
  import_file_path_ = *path;
  ui_->卡密浏览编辑框->setText(QString::fromStdString(*path));
}

void CardKeyWindow::start_import() {
  const ImportRequest request{context_.database_path, import_file_path_, text_of(ui_->卡密分割编辑框),
                              text_of(ui_->卡密宝贝名称编辑框)};
  const ImportOutcome check = check_import_request(request, text_of(ui_->卡密浏览编辑框));
  if (check != ImportOutcome::succeeded) {
    report(import_report({check}));
    if (check == ImportOutcome::field_empty) ui_->卡密分割编辑框->setFocus();
    return;
  }
  setWindowTitle(kImportingTitle);
  cover(true, true);
  import_running_ = true;
  context_.log(kImportStartedLogLine);
  import_thread_ = std::thread([this, request] {
    ImportCallbacks callbacks;
    callbacks.skip_duplicates = [this](size_t n) { return ask_from_import_thread(duplicates_question(n)); };
    // Widgets belong to the window thread: the import only posts to it.
    callbacks.progress = [this](size_t done, size_t total) {
      QMetaObject::invokeMethod(
          this, [this, done, total] { show_progress(done, total); }, Qt::QueuedConnection);
    };
    ImportResult result;
    {
      std::lock_guard importing(context_.state.import_lock);
      result = import_card_keys(request, callbacks);
    }
    QMetaObject::invokeMethod(
        this, [this, result] { finish_import(result); }, Qt::QueuedConnection);
  });
}

bool CardKeyWindow::ask_from_import_thread(const std::string& question) {
  std::unique_lock lock(question_mutex_);
  answer_.reset();
  QMetaObject::invokeMethod(
      this,
      [this, question] {
        const bool yes = context_.dialogs.ask(this, question);
        std::lock_guard answer_lock(question_mutex_);
        answer_ = yes;
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  answered_.wait(lock, [this] { return answer_.has_value() || closing_; });
  return answer_.value_or(false);
}

void CardKeyWindow::show_progress(size_t done, size_t total) {
  ui_->卡密导入进度条->setRange(0, static_cast<int>(total));
  ui_->卡密导入进度条->setValue(static_cast<int>(done));
}

void CardKeyWindow::finish_import(const ImportResult& result) {
  import_thread_.join();
  report(import_report(result));
  cover(false, false);
  import_running_ = false;
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  emit import_finished();
}

void CardKeyWindow::add_manually() {
  if (!context_.db.is_open()) context_.dialogs.report(this, kDatabaseNotConnected);
  const ManualKey key{text_of(ui_->卡密宝贝名称编辑框), text_of(ui_->卡密添加手动名称编辑框),
                      text_of(ui_->卡密添加手动密码编辑框)};
  if (!key.complete()) return;
  cover(true, false);
  ManualOutcome outcome = ManualOutcome::skipped_duplicate;
  if (!key_in_stock(context_.db, key.item_name, key.account, key.password) ||
      !context_.dialogs.ask(this, duplicates_question(1)))
    outcome = add_card_key_manually(context_.db, key);
  report(manual_report(outcome));
  cover(false, false);
}

void CardKeyWindow::cover(bool on, bool with_progress) {
  // The label lies over every control; disabling them as well keeps the keyboard out too.
  ui_->卡密添加区->setEnabled(!on);
  ui_->卡密导入进度条->setVisible(with_progress);
  // Until the file is read, the bar only shows that something is going on.
  ui_->卡密导入进度条->setRange(0, 0);
  ui_->卡密透明标签->setVisible(on);
  ui_->卡密透明标签->raise();
}

void CardKeyWindow::report(const ImportReport& report) {
  context_.dialogs.report(this, report.message);
  for (const std::string& line : report.log_lines) context_.log(line);
}

}  // namespace varnel::records
