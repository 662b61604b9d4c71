#include "records/sale_resend.h"

#include <mutex>

#include "delivery/compose.h"
#include "delivery/delivery_log.h"
#include "delivery/key_message.h"

namespace varnel::records {
namespace {

constexpr const char* kImClosed = "旺旺窗口已关闭,请重新初始化旺旺!";
constexpr const char* kWrongChat = "旺旺聊天窗口不是";

}  // namespace

std::optional<ResendOutcome> resend_refusal(const SaleDetails& sale, const im::ImWindows& im,
                                            const delivery::AppState& state) {
  if (!sale.has_card_key) return ResendOutcome::no_card_key;
  if (!im.known()) return ResendOutcome::im_not_initialised;
  if (!state.message_template_readable()) return ResendOutcome::template_unreadable;
  return std::nullopt;
}

ResendOutcome resend_card_key(const ResendContext& with, const SaleDetails& sale) {
  if (const auto refused = resend_refusal(sale, with.im, with.state)) return *refused;
  std::lock_guard lock(with.state.delivery_lock);
  if (with.waits.cancelled()) return ResendOutcome::abandoned;
  const std::string text = delivery::compose_delivery_message(with.state.message_template(), sale.keys);
  const bool confirm = with.state.delivery_settings().value_or(delivery::DeliverySettings{}).confirm_chat;
  switch (delivery::send_key_message({with.ws, with.im, with.timing, with.waits, confirm}, sale.buyer, text).result) {
    case delivery::ChatResult::done:
      return ResendOutcome::sent;
    case delivery::ChatResult::verification_required:
      return ResendOutcome::verification_required;
    case delivery::ChatResult::wrong_chat:
      return ResendOutcome::wrong_chat;
    case delivery::ChatResult::im_closed:
      return ResendOutcome::im_closed;
    case delivery::ChatResult::abandoned:
      return ResendOutcome::abandoned;
  }
  return ResendOutcome::abandoned;
}

std::string resend_log_line(ResendOutcome outcome, const std::string& order_number, const std::string& buyer) {
  const std::string head = "重新发送卡密--" + order_number + "--";
  switch (outcome) {
    case ResendOutcome::sent:
      return head + "成功";
    case ResendOutcome::no_card_key:
      return head + "失败,该订单没有卡密!";
    case ResendOutcome::im_not_initialised:
      return head + "失败,旺旺未初始化!";
    case ResendOutcome::template_unreadable:
      return head + "失败," + delivery::kMessageTemplateUnreadable;
    case ResendOutcome::im_closed:
      return head + "失败," + kImClosed;
    case ResendOutcome::verification_required:
      return head + "失败," + buyer + " 设置了验证!";
    case ResendOutcome::wrong_chat:
      return head + "失败," + kWrongChat + buyer + "!" + delivery::log_line::kChatCheckHint;
    case ResendOutcome::abandoned:
      return head + "失败,程序正在退出!";
  }
  return head;
}

std::string resend_box_text(ResendOutcome outcome, const std::string& buyer) {
  switch (outcome) {
    case ResendOutcome::sent:
      return "重新发送卡密成功!";
    case ResendOutcome::no_card_key:
      return "该订单没有卡密,不能重新发送!";
    case ResendOutcome::im_not_initialised:
      return "请初始化旺旺!";
    case ResendOutcome::template_unreadable:
      return delivery::kMessageTemplateUnreadable;
    case ResendOutcome::im_closed:
      return kImClosed;
    case ResendOutcome::verification_required:
      return buyer + " 设置了验证,发送失败!";
    case ResendOutcome::wrong_chat:
      return kWrongChat + buyer + ",未发送!\n" + delivery::log_line::kChatCheckHint;
    case ResendOutcome::abandoned:
      return "程序正在退出,卡密未发送!";
  }
  return {};
}

}  // namespace varnel::records
