#include "records/pages/backup_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "records/backup_restore.h"
#include "ui/list_view.h"

namespace varnel::records {

const char* const kRestoreQuestion = "恢复数据将用所选的备份替换正在使用的全部数据(卡密、出售记录、帐号),确定要恢复吗?";
namespace {

constexpr const char* kBoxCaption = "提示";

QPushButton* make_button(QWidget* parent, const char* name, const char* text, int x) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(x, 272, 80, 26);
  return button;
}

}  // namespace

BackupPanel::BackupPanel(PageContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      backup_button_(make_button(this, "系统管理备份按钮", "备 份 数 据", 356)),
      restore_button_(make_button(this, "系统管理恢复按钮", "恢 复 数 据", 452)),
      label_(new QLabel(this)),
      list_(new QTreeWidget(this)) {
  label_->setObjectName(QStringLiteral("系统管理标签"));
  label_->setGeometry(8, 276, 340, 20);
  list_->setObjectName(QStringLiteral("系统管理超级列表框"));
  list_->setGeometry(8, 8, 524, 256);
  // A report list like the others of the program: no tree indentation, one row selected at a time, read only.
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHeaderLabels({QStringLiteral("事 件"), QStringLiteral("日 期"), QStringLiteral("(备 份 / 恢 复)   地 址")});
  ui::set_columns(list_, {50, 175, 200});
  connect(backup_button_, &QPushButton::clicked, this, &BackupPanel::start_backup);
  connect(restore_button_, &QPushButton::clicked, this, &BackupPanel::start_restore);
}

BackupPanel::~BackupPanel() {
  std::lock_guard lock(workers_mutex_);
  for (auto& worker : workers_) worker.join();
}

void BackupPanel::start_backup() {
  // A cancelled dialog cancels the backup: no copy lands at the root of the drive.
  auto folder = context_.dialogs.choose_folder(this, "选择备份的地址");
  if (!folder) return;
  backup_folder_ = *folder;
  run_operation("正在备份数据，请稍等．．．",
                [run_dir = context_.run_dir, folder = backup_folder_, today = context_.clock()] {
                  return outcome_texts(run_backup(run_dir, folder, today));
                });
}

void BackupPanel::start_restore() {
  // A cancelled dialog cancels the restore rather than restoring the file chosen the time before.
  auto file = context_.dialogs.open_file(this, "", "数据库|*.mdb");
  if (!file) return;
  // It cannot be undone: every key, sale and account in use is replaced by the copy's.
  if (!context_.dialogs.ask(this, kRestoreQuestion)) return;
  restore_file_ = *file;
  run_operation("正在恢复数据，请稍等．．．",
                [run_dir = context_.run_dir, file = restore_file_, today = context_.clock(), &state = context_.state] {
                  return outcome_texts(run_restore(run_dir, file, today, state.delivery_lock, state.import_lock));
                });
}

template <typename Work>
void BackupPanel::run_operation(const char* busy_text, Work work) {
  label_->setText(QString::fromUtf8(busy_text));
  std::lock_guard lock(workers_mutex_);
  workers_.emplace_back([this, work] {
    const OutcomeTexts texts = work();
    QMetaObject::invokeMethod(
        this, [this, texts] { finish(texts.box, texts.log); }, Qt::QueuedConnection);
  });
}

void BackupPanel::finish(const char* box, const char* log_line) {
  label_->clear();
  context_.dialogs.report(this, box, kBoxCaption, ui::BoxIcon::information);
  context_.log(log_line);
  load_backup_log();
}

void BackupPanel::load_backup_log() {
  ui::set_rows(list_, records::load_backup_log(context_.run_dir));
  // A folder's path is mostly wider than its column: the whole path shows on hover.
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    item->setToolTip(2, item->text(2));
  }
}

}  // namespace varnel::records
