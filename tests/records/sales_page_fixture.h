#pragma once
// The sales page over the test's database, with the helpers to add sales, search, and open "详细记录".

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "find_widget.h"
#include "page_fixture.h"
#include "records/pages/sales_page.h"

namespace varnel::testing {

class SalesPageTest : public varnel::testing::PageTest<records::SalesPage> {
 protected:
  void SetUp() override {
    context.clock = [] { return text::LocalTime{2026, 12, 11, 13, 5, 9}; };
    page_ = std::make_unique<records::SalesPage>(context);
    page_->resize(554, 345);
    page_->show();
    page_->entered();
    list_ = find<QTreeWidget>("出售超级列表框");
  }
  void TearDown() override {
    for (QDialog* d : page_->findChildren<QDialog*>()) delete d;
  }
  long long add_key(long long item, const std::string& account, const std::string& password) {
    EXPECT_TRUE(db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, ?, ?, '是')",
                           {store::db_text(account), store::db_text(password), store::db_int(item)}));
    return db.last_insert_id();
  }
  void add_sale(const std::string& order, const std::string& buyer, long long item, const std::string& day,
                const std::string& time = "13时5分9秒", std::optional<long long> key = std::nullopt) {
    ASSERT_TRUE(db.execute(
        "INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) VALUES (?, ?, "
        "'等待买家收货', ?, ?, ?, ?)",
        {store::db_text(buyer), store::db_text(order), store::db_int(item), store::db_text(day), store::db_text(time),
         key ? store::db_int(*key) : store::DbValue{}}));
  }
  void search(const char* column, const std::string& text, const char* from = nullptr, const char* to = nullptr) {
    find<QComboBox>("出售组合框")->setCurrentText(QString::fromUtf8(column));
    find<QLineEdit>("出售编辑框")->setText(QString::fromStdString(text));
    find<QCheckBox>("售后查询选择框")->setChecked(from != nullptr);
    if (from) {
      find<QDateEdit>("售后日期框")->setDate(QDate::fromString(from, Qt::ISODate));
      find<QDateEdit>("售后日期框1")->setDate(QDate::fromString(to, Qt::ISODate));
    }
    press("出售搜索按钮");
  }
  // "n|order|item|buyer" per row.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = list_->topLevelItem(i);
      out.push_back((it->text(0) + "|" + it->text(1) + "|" + it->text(2) + "|" + it->text(3)).toStdString());
    }
    return out;
  }
  std::string shown() {
    return (find<QLineEdit>("记录_当前页编辑框")->text() + "/" + find<QLabel>("记录_总页数标签")->text()).toStdString();
  }
  QDialog* open_details(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    list_->setCurrentItem(item);
    // A press first, as the mouse gives it, and then the double-click.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualItemRect(item).center());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->visualItemRect(item).center());
    return page_->findChild<QDialog*>();
  }
  static std::string label(QDialog* w, const char* name) { return find_widget<QLabel>(w, name)->text().toStdString(); }

  QTreeWidget* list_ = nullptr;
};

}  // namespace varnel::testing
