#pragma once
// The card-key adding window: a file of keys imported for an item on a thread of its own, or one key typed in.
// Opened modally over the main window: `CardKeyWindow window(context, parent); window.exec();`.

#include <QDialog>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "records/card_key_import.h"
#include "records/pages/page_context.h"
#include "store/db_recordset.h"

namespace Ui {
class CardKeyWindow;
}

namespace varnel::records {

inline constexpr const char* kImportingTitle = "正在导入中,请稍后....导入中请不要退出,否则可能导致数据出错!";
inline constexpr const char* kCardKeyFileFilter = "文本文件(*.txt)|*.txt";

class CardKeyWindow : public QDialog {
  Q_OBJECT
 public:
  explicit CardKeyWindow(PageContext& context, QWidget* parent = nullptr);
  ~CardKeyWindow() override;

  bool import_running() const { return import_running_; }

  // The close box, Esc and "取消" all end here; refused while an import runs.
  void reject() override;

 signals:
  void import_finished();

 private:
  void fill_item_names();
  void browse();
  void start_import();
  void finish_import(const ImportResult& result);
  void show_progress(size_t done, size_t total);
  void add_manually();
  void cover(bool on, bool with_progress);
  // Asks on the window thread and waits for the answer; called from the import thread.
  bool ask_from_import_thread(const std::string& question);
  void report(const ImportReport& report);

  PageContext& context_;
  store::DbRecordset import_rs_;  // on the window thread's connection
  std::unique_ptr<Ui::CardKeyWindow> ui_;
  std::string import_file_path_;
  bool import_running_ = false;
  std::thread import_thread_;

  std::mutex question_mutex_;
  std::condition_variable answered_;
  std::optional<bool> answer_;
  bool closing_ = false;  // the window goes away while the import waits for an answer
};

}  // namespace varnel::records
