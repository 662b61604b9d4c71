#include "delivery/delivery_log.h"

#include "delivery/app_state.h"

namespace varnel::delivery::log_line {
namespace {

std::string prefix(PassMode mode) { return mode == PassMode::resend ? "重发送卡密--" : "发送卡密--"; }

// A window's caption is another program's text: its control characters are shown as \xNN.
std::string what_the_chat_showed(const std::string& caption) {
  if (caption.empty()) return "(聊天窗口没有标题)";
  std::string shown = "(聊天窗口标题:";
  for (const char c : caption) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  }
  return shown + ")";
}

}  // namespace

std::string template_unreadable() { return start_refused(kMessageTemplateUnreadable); }

std::string start_refused(const std::string& reason) { return "开始自动发货--" + reason; }

std::string detected(const std::string& order_number) {
  return "自动检测--订单:" + order_number + "  买家已付款,等待发货...";
}

std::string order_refused(const PaidOrder& order, const OrderFault& fault) {
  const std::string named =
      fault.in_number ? "第" + std::to_string(order.position) + "个订单" : "订单:" + order.order_number;
  return "自动检测--" + named + "--" + fault.why + ",不自动发货,请手工处理!";
}

std::string blacklisted(const std::string& buyer_nick) {
  return "自动发货--" + buyer_nick + "--在黑名单中,停止对此人发货!";
}

std::string blacklist_unreadable(const std::string& order_number) {
  return "自动发货--订单:" + order_number + "--数据库读取出错,无法查询黑名单,订单等待下次发货!";
}

std::string sales_unreadable(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--数据库读取出错,无法查询出售记录,订单等待下次发货!";
}

std::string keys_unreadable(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--数据库读取出错,无法选取卡密,订单等待下次发货!";
}

std::string journal_unwritten(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--发货日志未能写入数据库,未发货,已暂停自动发货!";
}

std::string delivered(PassMode mode, const std::string& order_number) { return prefix(mode) + order_number + "--成功"; }

std::string no_stock(PassMode mode, const std::string& item_name) {
  return prefix(mode) + item_name + ":卡密库存不足!";
}

std::string verification_required(PassMode mode, const std::string& buyer_nick) {
  return prefix(mode) + buyer_nick + " 设置了验证,发送失败!";
}

std::string message_unsent(PassMode mode, const std::string& order_number, const std::string& buyer_nick) {
  return prefix(mode) + order_number + "--已发货,但卡密消息未能发送给" + buyer_nick + ",将自动补发!";
}

std::string not_recorded(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--卡密已发出,但出售记录未能保存,已暂停自动发货!";
}

std::string unsent_and_not_recorded(PassMode mode, const std::string& order_number, const std::string& buyer_nick) {
  return prefix(mode) + order_number + "--已发货,但卡密消息未能发送给" + buyer_nick +
         ",出售记录也未能保存,已暂停自动发货!";
}

std::string im_closed(PassMode mode) { return prefix(mode) + "旺旺窗口已关闭,请重新初始化旺旺!已暂停自动发货!"; }

std::string wrong_chat(PassMode mode, const std::string& order_number, const std::string& buyer_nick,
                       const std::string& caption) {
  return prefix(mode) + order_number + "--旺旺聊天窗口不是" + buyer_nick + ",未发送,稍后重试!" +
         what_the_chat_showed(caption);
}

std::string wrong_chat_to_operator(PassMode mode, const std::string& order_number, const std::string& buyer_nick) {
  return prefix(mode) + order_number + "--连续" + std::to_string(kWrongChatsBeforeResend) + "次未能确认旺旺聊天窗口是" +
         buyer_nick + "的,已移到待重发!" + kChatCheckHint;
}

std::string wrong_chat_reason(const std::string& buyer_nick, const std::string& caption) {
  return "旺旺聊天窗口不是" + buyer_nick + what_the_chat_showed(caption);
}

std::string order_gone(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--订单已不存在或已关闭,已移出队列!";
}

std::string consign_refused(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--连续" + std::to_string(kRefusalsBeforeResend) + "次发货失败,已移到待重发!";
}

std::string consign_unanswered(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--发货请求没有收到回应,将按订单页面核实是否已发货!";
}

std::string already_recorded(PassMode mode, const std::string& order_number) {
  return prefix(mode) + order_number + "--已有出售记录,不再发货!";
}

std::string settled_shipped(const std::string& order_number, bool message_owed) {
  return "发送卡密--" + order_number + "--上次未完成的发货已确认发货,出售记录已保存" +
         (message_owed ? ",卡密将自动补发!" : "!");
}

std::string settled_closed(const std::string& order_number) {
  return "发送卡密--" + order_number + "--上次未完成的发货未曾提交,订单已关闭,卡密已收回!";
}

std::string closed_after_posting(const std::string& order_number) {
  return "发送卡密--" + order_number + "--发货后订单已关闭,卡密未发出,已收回!";
}

std::string unsettled(const std::string& order_number) {
  return "发送卡密--" + order_number + "--未能查明订单是否已发货,卡密保留到查明为止!";
}

std::string owed_message_sent(const std::string& order_number) { return "补发卡密--" + order_number + "--成功"; }

std::string owed_message_failed(const std::string& order_number, int failures, const std::string& reason) {
  return "补发卡密--" + order_number + "--第" + std::to_string(failures) + "次失败," + reason;
}

std::string owed_message_unnoted(const std::string& order_number, bool sent) {
  return "补发卡密--" + order_number + (sent ? "--已发出" : "--发送失败") + ",但未能记入数据库,已暂停自动发货!";
}

std::string owed_message_to_operator(const std::string& order_number, const std::string& buyer_nick,
                                     bool chat_unconfirmed) {
  return "补发卡密--" + order_number + "--连续" + std::to_string(kMessageTriesBeforeOperator) +
         "次未能发送,请手工发送卡密给" + buyer_nick + "!(出售记录的详细记录中可重新发送)" +
         (chat_unconfirmed ? kChatCheckHint : "");
}

namespace {

const std::string kHealth = "店铺提醒--";

}  // namespace

std::string session_lost(int pages) {
  return kHealth + "连续" + std::to_string(pages) + "次未能读到已卖出的宝贝页面,淘宝登陆可能已失效,请重新登陆淘宝!";
}

std::string authorisation_lost(int listings, const std::string& app_key) {
  return kHealth + "连续" + std::to_string(listings) + "次未能读到开放平台的待发货订单," +
         open_api_authorisation_lost(app_key) + ",请重新授权!";
}

std::string open_api_authorisation_lost(const std::string& app_key) {
  return "开放平台授权可能已失效(App Key " + app_key + ")";
}

std::string session_back() { return kHealth + "已卖出的宝贝页面恢复正常"; }

std::string listing_cut(int pages) {
  return kHealth + "待发货订单超过" + std::to_string(pages) + "页,只读取了前" + std::to_string(pages) +
         "页,其余订单请手工处理!";
}

std::string listing_whole() { return kHealth + "待发货订单已全部读取"; }

std::string im_gone() { return kHealth + "旺旺窗口已关闭,请打开旺旺并重新初始化!"; }

std::string im_back() { return kHealth + "旺旺已重新初始化"; }

std::string low_stock(const std::string& item_name, int unused, int threshold) {
  return kHealth + item_name + "--库存只剩" + std::to_string(unused) + "个(提醒下限" + std::to_string(threshold) +
         "个),请及时补充卡密!";
}

std::string out_of_stock(const std::string& item_name, const std::string& order_number, int units) {
  const std::string shortage = units > 1 ? "--可用的卡密不足" + std::to_string(units) + "个" : "--没有可用的卡密";
  return kHealth + item_name + shortage + ",订单" + order_number + "等待发货,请补充卡密!";
}

std::string stock_refilled(const std::string& item_name, int unused) {
  return kHealth + item_name + "--库存已补充到" + std::to_string(unused) + "个";
}

std::string message_owed(const std::string& order_number, const std::string& buyer_nick) {
  return kHealth + "订单" + order_number + "的卡密消息未能发出,请手工发送给" + buyer_nick + "!";
}

std::string message_no_longer_owed(const std::string& order_number) {
  return kHealth + "订单" + order_number + "的卡密消息已发出";
}

std::string paused_itself(const std::string& reason) {
  return kHealth + "自动发货已自行暂停(" + reason + "),请处理后重新开始!";
}

std::string started_again() { return kHealth + "自动发货已重新开始"; }

}  // namespace varnel::delivery::log_line
