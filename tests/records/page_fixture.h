#pragma once
// The records fixture with a page context over it, and a page or panel under test found by its controls' names.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "answering_dialogs.h"
#include "find_widget.h"
#include "records/pages/page_context.h"
#include "records_fixture.h"

namespace varnel::testing {

// A page context whose log and boxes the test reads; no IM client, no alerts (a test that needs them
// gives them).
template <typename Base>
class WithPageContext : public Base {
 protected:
  AnsweringDialogs dialogs;
  records::PageContext context{this->db,
                               this->run_dir.database(),
                               this->state,
                               [this](const std::string& line) { this->log.push_back(line); },
                               this->run_dir.str(),
                               dialogs,
                               text::system_clock(),
                               std::nullopt,
                               [] { return 0; },
                               {[] { return nullptr; }, [](const alerts::AlertSettings&) {}}};
};

using PageContextTest = WithPageContext<RecordsTest>;

// A page or panel of PageType under test (the test makes `page_`), its controls found by name.
template <typename PageType>
class PageTest : public PageContextTest {
 protected:
  template <typename T>
  T* find(const char* name) {
    return find_widget<T>(page_.get(), name);
  }
  void press(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
  void type(const char* box, const std::string& text) { find<QLineEdit>(box)->setText(QString::fromStdString(text)); }

  std::unique_ptr<PageType> page_;
};

}  // namespace varnel::testing
