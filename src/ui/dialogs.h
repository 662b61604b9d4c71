#pragma once
// Every message box and file dialog of the program goes through one Dialogs object, handed to each window.
// The operator's program shows real boxes; a run without an operator writes them out; tests answer them.

#include <functional>
#include <optional>
#include <string>

class QImage;
class QWidget;

namespace varnel::ui {

inline constexpr const char* kInfoCaption = "信息：";
// The narrowest a message box is, so that a window manager has room for its title.
inline constexpr int kBoxMinimumWidth = 260;

enum class BoxIcon { none, information };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A task-modal box with one OK button, without an icon unless one is asked for.
  virtual void report(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption,
                      BoxIcon icon = BoxIcon::none) = 0;
  // A box with the buttons Yes and No; true for Yes.
  virtual bool ask(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption) = 0;
  // The same question beside a small picture that the operator must judge, shown enlarged. Without a way
  // to show it, the plain question.
  virtual bool ask_with_picture(QWidget* parent, const std::string& text, [[maybe_unused]] const QImage& picture,
                                const std::string& caption = kInfoCaption) {
    return ask(parent, text, caption);
  }
  // An open-file dialog; nothing when cancelled. `filter` in the form "文本文件(*.txt)|*.txt".
  virtual std::optional<std::string> open_file(QWidget* parent, const std::string& title,
                                               const std::string& filter) = 0;
  // A save-file dialog; nothing when cancelled. `filter` as for open_file.
  virtual std::optional<std::string> save_file(QWidget* parent, const std::string& title,
                                               const std::string& filter) = 0;
  // A folder dialog; nothing when cancelled.
  virtual std::optional<std::string> choose_folder(QWidget* parent, const std::string& title) = 0;
};

// Real modal boxes and dialogs for an operator.
class OperatorDialogs : public Dialogs {
 public:
  void report(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption,
              BoxIcon icon = BoxIcon::none) override;
  bool ask(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption) override;
  bool ask_with_picture(QWidget* parent, const std::string& text, const QImage& picture,
                        const std::string& caption = kInfoCaption) override;
  std::optional<std::string> open_file(QWidget* parent, const std::string& title, const std::string& filter) override;
  std::optional<std::string> save_file(QWidget* parent, const std::string& title, const std::string& filter) override;
  std::optional<std::string> choose_folder(QWidget* parent, const std::string& title) override;
};

// No operator is there to click: every box is written to standard error as "[caption] text", questions are
// answered No, dialogs are cancelled, and `on_report` learns of each box (a run without an operator treats
// any box as the end of the run).
class UnattendedDialogs : public Dialogs {
 public:
  explicit UnattendedDialogs(std::function<void(const std::string& text)> on_report = {});

  void report(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption,
              BoxIcon icon = BoxIcon::none) override;
  bool ask(QWidget* parent, const std::string& text, const std::string& caption = kInfoCaption) override;
  std::optional<std::string> open_file(QWidget* parent, const std::string& title, const std::string& filter) override;
  std::optional<std::string> save_file(QWidget* parent, const std::string& title, const std::string& filter) override;
  std::optional<std::string> choose_folder(QWidget* parent, const std::string& title) override;

 private:
  std::function<void(const std::string& text)> on_report_;
};

}  // namespace varnel::ui
