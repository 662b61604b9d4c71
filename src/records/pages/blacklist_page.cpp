#include "records/pages/blacklist_page.h"

#include <QMenu>

#include "records/blacklist.h"
#include "ui/list_view.h"
#include "ui_blacklist_page.h"

namespace varnel::records {
namespace {

constexpr int kNickColumn = 1;
constexpr const char* kDatabaseError = "数据库打开出错！";
constexpr const char* kLookupDatabaseErrorLog = "黑名单订单查询--数据库打开出错!";

}  // namespace

BlacklistPage::BlacklistPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::BlacklistPage>()) {
  ui_->setupUi(this);
  rs_.attach(context_.db);
  ui::set_columns(ui_->黑名单超级列表框, {50, 150, 200});
  menu_ = new QMenu(QStringLiteral("黑名单"), this);
  menu_->setObjectName(QStringLiteral("黑名单"));
  connect(menu_->addAction(QStringLiteral("删除")), &QAction::triggered, this, &BlacklistPage::remove_selected);
  QTreeWidget* list = ui_->黑名单超级列表框;
  connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
    if (list->currentItem() && list->currentItem()->isSelected()) menu_->popup(list->viewport()->mapToGlobal(at));
  });
  // A click and a move of the selection by keyboard both copy the nick of the row selected.
  connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ui_->黑名单编辑框->setText(item->text(kNickColumn));
  });
  connect(list, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ui_->黑名单编辑框->setText(item->text(kNickColumn)); });
  connect(ui_->黑名单订单查询按钮, &QPushButton::clicked, this, &BlacklistPage::look_up_order);
  connect(ui_->黑名单添加按钮, &QPushButton::clicked, this, &BlacklistPage::add);
  connect(ui_->黑名单查询按钮, &QPushButton::clicked, this, &BlacklistPage::query);
}

BlacklistPage::~BlacklistPage() = default;

void BlacklistPage::entered() { reload(); }

void BlacklistPage::reload() {
  std::vector<std::vector<std::string>> rows;
  const std::vector<BlacklistRow> entries = load_blacklist(rs_);
  rows.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    rows.push_back({std::to_string(i + 1), entries[i].nick, entries[i].added});
  ui_->黑名单超级列表框->clear();
  ui::set_rows(ui_->黑名单超级列表框, rows);
}

void BlacklistPage::report(const char* box, const std::string& log_line) {
  context_.dialogs.report(this, box);
  context_.log(log_line);
}

void BlacklistPage::look_up_order() {
  const std::string order = ui_->黑名单订单查询编辑框->text().toStdString();
  if (order.empty()) return;
  const OrderBuyer found = buyer_of_order(rs_, order);
  switch (found.outcome) {
    case OrderLookup::failed:
      report(kDatabaseError, kLookupDatabaseErrorLog);
      break;
    case OrderLookup::not_found:
      report("出售记录查询不到该订单!", "黑名单订单查询--出售记录查询不到该订单!");
      break;
    case OrderLookup::found:
      ui_->黑名单编辑框->setText(QString::fromStdString(found.nick));
      context_.log("黑名单订单查询--成功!");
      break;
  }
}

void BlacklistPage::add() {
  const std::string nick = ui_->黑名单编辑框->text().toStdString();
  if (nick.empty()) return;
  switch (add_to_blacklist(context_.db, rs_, nick, context_.clock())) {
    case BlacklistAdd::lookup_failed:
      report(kDatabaseError, kLookupDatabaseErrorLog);
      break;
    case BlacklistAdd::already_listed:
      report("该名称已经在黑名单里！", "添加黑名单--该名称已经在黑名单里！");
      break;
    case BlacklistAdd::added:
      report("添加成功！", "添加黑名单--成功！");
      break;
    case BlacklistAdd::insert_failed:
      report("添加失败！", "添加黑名单--失败！");
      break;
  }
  ui_->黑名单编辑框->clear();
  reload();
}

void BlacklistPage::query() {
  const std::string nick = ui_->黑名单查询编辑框->text().toStdString();
  if (nick.empty()) return;
  if (is_blacklisted(rs_, nick))
    report("该用户已经在黑名单!", "黑名单查询--成功");
  else
    report("该用户不在黑名单!", "黑名单查询--失败");
}

void BlacklistPage::remove_selected() {
  QTreeWidgetItem* item = ui_->黑名单超级列表框->currentItem();
  if (!item) return;
  const std::string nick = item->text(kNickColumn).toStdString();
  if (!context_.dialogs.ask(this, "确定将 " + nick + " 从黑名单中删除吗?")) return;
  if (remove_from_blacklist(context_.db, nick))
    report("删除成功!", "黑名单--删除-" + nick + "-成功!");
  else
    report("删除失败!", "黑名单--删除-" + nick + "-失败!");
  reload();
}

}  // namespace varnel::records
