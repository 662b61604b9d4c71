#pragma once
// The system management page: its inner tabs for the message template ("旺旺消息"), the rating text
// ("评价"), the operator's account ("系统帐号管理"), the backups of the database ("数据备份"), the
// delivery cadence ("发货设置"), where alerts go ("提醒设置") and delivery through the open platform ("开放平台").

#include <memory>
#include <string>

#include "records/pages/page.h"
#include "records/pages/page_context.h"
#include "records/templates.h"

namespace Ui {
class SystemPage;
}

namespace varnel::records {

class AccountsPanel;
class AlertSettingsPanel;
class DeliverySettingsPanel;
class OpenApiPanel;

class SystemPage : public Page {
  Q_OBJECT
 public:
  explicit SystemPage(PageContext& context, QWidget* parent = nullptr);
  ~SystemPage() override;

  // Both boxes show the texts in force again; unsaved edits are dropped.
  void entered() override;

 private:
  void inner_tab_changed(int index);
  void append_to_preview(const std::string& piece);
  void save(TemplateKind kind, const std::string& box_text);

  PageContext& context_;
  std::unique_ptr<Ui::SystemPage> ui_;
  AccountsPanel* accounts_ = nullptr;
  DeliverySettingsPanel* delivery_settings_ = nullptr;
  AlertSettingsPanel* alert_settings_ = nullptr;
  OpenApiPanel* open_api_ = nullptr;
  // The template being built: the preview box is read-only and shows exactly this text.
  std::string preview_;
};

}  // namespace varnel::records
