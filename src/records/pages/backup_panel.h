#pragma once
// Backup and restore of the database on the system management page: the two buttons, the label that tells
// an operation is running, and the list of the backups and restores made.

#include <QWidget>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/pages/page_context.h"
#include "text/date_text.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace varnel::records {

// Asked before a restore, which cannot be undone.
extern const char* const kRestoreQuestion;

class BackupPanel : public QWidget {
 public:
  explicit BackupPanel(PageContext& context, QWidget* parent = nullptr);
  // Waits for the operations still running.
  ~BackupPanel() override;

 private:
  void start_backup();
  void start_restore();
  // Runs `work` on a thread of its own; `finish` then runs on the window thread with its outcome texts.
  template <typename Work>
  void run_operation(const char* busy_text, Work work);
  void finish(const char* box, const char* log_line);
  void load_backup_log();

  PageContext& context_;
  QPushButton* backup_button_;
  QPushButton* restore_button_;
  QLabel* label_;
  QTreeWidget* list_;
  std::string backup_folder_;
  std::string restore_file_;
  std::mutex workers_mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace varnel::records
