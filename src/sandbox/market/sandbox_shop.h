#pragma once
// The seller's shop as the simulated marketplace keeps it: the account, the sessions of the login, the
// orders and what each request does to them. Thread-safe; no network here.

#include "sandbox/market/shop_pages.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace varnel::sandbox {

struct SellerAccount {
  std::string account = "瓦尼尔数码专营店";
  std::string password = "varnel-sandbox";
  std::string seller_id = "20240305";
};

struct NewOrder {
  std::string number;  // generated when empty
  std::string item;
  std::string nick;
  OrderState state = OrderState::paid;
  // The first consignment of this order is refused with "请选择有效的省市区".
  bool refuse_address_once = false;
  // Every consignment of this order is answered with an error page (a marketplace having trouble).
  bool refuse_consignment = false;
};

struct ShopOrder {
  std::string number;
  std::string item;
  std::string nick;
  OrderState state = OrderState::paid;
  bool refuse_address_once = false;
  bool refuse_consignment = false;
  int consign_attempts = 0;

  bool operator==(const ShopOrder&) const = default;
};

// One request as the shop needs it: the path without query, the raw query, the cookie header, the body.
struct ShopRequest {
  std::string method;
  std::string path;
  std::string query;
  std::string cookie;
  std::string body;
};

struct ShopResponse {
  int status = 200;
  std::string body;  // GB18030
  std::vector<std::pair<std::string, std::string>> headers;
};

// How fast the shop's paid orders were shipped, as the marketplace saw it.
struct ShippingReport {
  int shipped = 0;
  double span_s = 0;         // from the first payment to the last shipment
  double median_wait_s = 0;  // from payment to shipment
  double longest_wait_s = 0;
  int in_payment_order = 0;  // shipments that came after the shipment of an order paid earlier
};
// One shipment as the report counts it, in seconds on any one clock.
struct ShipmentTimes {
  double paid_s = 0;
  long long paid_sequence = 0;  // the order of payment, for payments in the same instant
  double shipped_s = 0;
};
// Of the shipments in the order they were made.
ShippingReport shipping_report(const std::vector<ShipmentTimes>& shipments);
// "100 orders shipped in 83.2 s (72.1 a minute); payment to shipping: median 41.0 s, longest 83.0 s; ..."
std::string report_text(const ShippingReport& report);

class SandboxShop {
 public:
  explicit SandboxShop(SellerAccount account);

  const SellerAccount& account() const { return account_; }
  // An order whose number exists already replaces it. Returns the order number.
  std::string add_order(NewOrder order);
  // Numbers orders on from the last number kept in `file`, and keeps each new one there before the order
  // exists: a shop started again on the same file never hands out a number twice.
  void keep_numbering_in(std::filesystem::path file);
  std::vector<ShopOrder> orders() const;
  std::optional<OrderState> order_state(const std::string& number) const;
  void set_state(const std::string& number, OrderState state);
  std::vector<std::string> shipped() const;
  // The sold-items page lists only the newest `orders` paid orders, as a real first page would; 0: every order.
  void set_first_page(size_t orders);
  ShippingReport shipping_report() const;
  // Every login ends, as when the marketplace expires its sessions: pages then answer with the login form.
  void end_sessions();

  ShopResponse handle(const ShopRequest& request);

 private:
  struct Session {
    std::string token;
  };
  ShopResponse login(const ShopRequest& request);
  ShopResponse login_result(const ShopRequest& request);
  ShopResponse logout(const ShopRequest& request);
  ShopResponse sold_items(const ShopRequest& request);
  ShopResponse consign_page(const ShopRequest& request);
  ShopResponse consign(const ShopRequest& request);

  // Called with the lock held.
  const Session* session_of(const ShopRequest& request) const;
  ShopOrder* find_order(const std::string& number);
  std::string random_hex(size_t digits);
  void keep_number();
  // The paid orders the sold-items page lists, newest first.
  std::vector<const ShopOrder*> listed_paid() const;

  const SellerAccount account_;
  mutable std::mutex mutex_;
  std::map<std::string, Session> sessions_;  // by the cookie value
  std::vector<ShopOrder> orders_;            // oldest first
  std::vector<std::string> shipped_;
  size_t first_page_ = 0;
  using Clock = std::chrono::steady_clock;
  struct Payment {
    Clock::time_point at;
    long long sequence;  // the order of payment, for payments in the same instant
  };
  std::map<std::string, Payment> paid_;
  long long payments_ = 0;
  struct Shipment {
    Payment paid;
    Clock::time_point shipped;
  };
  std::vector<Shipment> shipments_;
  std::mt19937_64 rng_;
  long long next_number_ = 0;
  std::filesystem::path numbering_file_;  // empty: numbers live as long as the shop
};

// The buyer's address that the consign page shows for an order, the same on every call.
Person receiver_of(const std::string& order_number);
// The seller's own address.
Person seller_address();

}  // namespace varnel::sandbox
