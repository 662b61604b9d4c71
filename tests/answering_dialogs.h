#pragma once
// Answers the program's message boxes and file dialogs, so no test blocks on a modal window: every box is
// recorded, questions and dialogs take the next answer queued by the test.

#include <gtest/gtest.h>

#include <QImage>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace varnel::testing {

struct ReportedBox {
  std::string caption;
  std::string text;
  ui::BoxIcon icon = ui::BoxIcon::none;
};

class AnsweringDialogs : public ui::Dialogs {
 public:
  void report(QWidget*, const std::string& text, const std::string& caption = ui::kInfoCaption,
              ui::BoxIcon icon = ui::BoxIcon::none) override {
    boxes.push_back({caption, text, icon});
  }
  // A question is recorded as a box too; an unexpected one fails the test and is answered No.
  bool ask(QWidget*, const std::string& text, const std::string& caption = ui::kInfoCaption) override {
    boxes.push_back({caption, text});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // Answered as a question; the picture is kept for the test to look at.
  bool ask_with_picture(QWidget* parent, const std::string& text, const QImage& picture,
                        const std::string& caption = ui::kInfoCaption) override {
    pictures.push_back(picture);
    return ask(parent, text, caption);
  }
  std::optional<std::string> open_file(QWidget*, const std::string& title, const std::string& filter) override {
    dialogs.push_back({title, filter});
    return next_path();
  }
  std::optional<std::string> save_file(QWidget*, const std::string& title, const std::string& filter) override {
    dialogs.push_back({title, filter});
    return next_path();
  }
  std::optional<std::string> choose_folder(QWidget*, const std::string& title) override {
    dialogs.push_back({title, ""});
    return next_path();
  }

  // The texts shown since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> texts;
    for (auto& b : boxes) texts.push_back(b.text);
    boxes.clear();
    return texts;
  }

  std::vector<ReportedBox> boxes;
  std::deque<bool> answers;                      // next answers to ask(): true for Yes
  std::deque<std::optional<std::string>> paths;  // next answers to the file and folder dialogs; nothing = cancel
  std::vector<ReportedBox> dialogs;              // title and filter of each dialog shown
  std::vector<QImage> pictures;                  // the picture of each question that showed one

 private:
  std::optional<std::string> next_path() {
    if (paths.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return std::nullopt;
    }
    auto path = paths.front();
    paths.pop_front();
    return path;
  }
};

}  // namespace varnel::testing
