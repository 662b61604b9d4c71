#pragma once
// Automatic delivery: the toggle, the passes on worker threads under one lock, and the order lists.
//
// Passes: detection (sold-items page -> queue), delivery (queue head -> buyer), resend (retry head -> buyer).
// Each runs on a worker thread of its own, holds state.delivery_lock for its whole work, and re-arms its
// timer through the TimersPort when it ends. Every delivery or resend pass first settles the deliveries left
// open in the journal and sends the messages owed to buyers of shipped orders. The engine never touches a
// widget.

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/timing.h"
#include "delivery/app_state.h"
#include "delivery/card_key_store.h"
#include "delivery/channel_choice.h"
#include "delivery/delivery_outcome.h"
#include "delivery/delivery_ports.h"
#include "delivery/delivery_step.h"
#include "delivery/market_channel.h"
#include "delivery/order_list.h"
#include "delivery/shop_health.h"
#include "delivery/worker_registry.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "market/endpoints.h"
#include "store/db_connection.h"
#include "text/date_text.h"

namespace varnel::im {
class WindowSystem;
}

namespace varnel::delivery {

enum class ToggleResult {
  not_logged_in,
  im_not_initialised,
  template_unreadable,
  settings_unreadable,
  paused,
  started
};

struct DeliveryResult;
struct DeliveryContext;
struct BuyerChat;

// A detection without a recognisable sold-items page this many times in a row means the session is lost.
inline constexpr int kUnrecognisedPagesBeforeAlert = 3;
inline constexpr const char* kSaleNotRecorded = "出售记录未能保存";
inline constexpr const char* kJournalNotWritten = "发货日志未能写入数据库";

// What the last detection pass saw.
struct DetectionSummary {
  text::LocalTime at;
  bool page_recognised = false;
  int paid = 0;  // paid orders on the page
};

struct EngineConfig {
  std::string database_path;  // <run dir>/data/data.mdb
  market::Endpoints endpoints;
  Timing timing;
  text::Clock clock;
  StepObserver on_step;  // none in the program
  // data/settings.ini, read at every start; empty: no file, the timing above stays in force (tests).
  std::filesystem::path settings_file;
  // data/endpoints.ini, whose open platform section is read again at every start (the page changes it while
  // the program runs); empty: the endpoints above.
  std::filesystem::path endpoints_file;
};

class DeliveryEngine {
 public:
  // `log` is called from worker threads too; it must not wait for the window thread (exit joins the
  // workers there).
  DeliveryEngine(AppState& state, im::WindowSystem& ws, TimersPort& timers, LogSink log, EngineConfig config);
  ~DeliveryEngine();  // shutdown()
  DeliveryEngine(const DeliveryEngine&) = delete;
  DeliveryEngine& operator=(const DeliveryEngine&) = delete;

  // The start and pause button (window thread). `market_logged_in`: the marketplace session has an account.
  // Start: flags set, one detection and one delivery worker started at once. Pause: flags cleared, timers
  // stopped; running passes finish and arm nothing. A refusal logs its line here; the caller shows the box
  // ("请登陆淘宝!", "请初始化旺旺!" or, for a start only, kMessageTemplateUnreadable or settings_error()).
  // A start reads the delivery settings file again, so a file mended by hand counts at once.
  ToggleResult toggle_delivery(bool market_logged_in);
  // What is wrong with the settings file, after a start refused for it.
  const std::string& settings_error() const { return settings_error_; }
  // A timer fired (window thread): starts one worker of its kind (resend: a delivery pass in resend mode).
  void timer_fired(TimerId timer);
  // Called (from a worker) when the engine itself paused delivery after a fault it cannot get past
  // (a sale that could not be recorded, the IM client gone); the app then shows the paused button.
  void set_on_paused(std::function<void()> on_paused);
  // Called (from a worker) with each order delivered: shipped, its key recorded as sold, its message sent or owed.
  void set_on_delivered(std::function<void(const std::string& order_number)> on_delivered);

  // The IM windows found by the last initialisation (window thread); read by the passes.
  void set_im(const im::ImWindows& windows);
  im::ImWindows im() const;

  // Exit: clears the flags and stops the timers, abandons passes that have not consigned yet (their waits
  // end at once), lets a pass that has consigned finish sending and recording, and joins every worker.
  // The log sink and the list callbacks may still be called until it returns, so they must not wait for
  // the window thread. No worker starts afterwards. Only this engine's waits are cut short.
  void shutdown();
  // Waits until every worker started so far has ended (tests; never on a worker).
  void wait_for_workers();

  OrderList& queue() { return queue_; }
  OrderList& retry_list() { return retry_list_; }
  OrderList& blacklist_records() { return blacklist_records_; }
  // Shipped orders whose message could not be sent after kMessageTriesBeforeOperator tries: the operator
  // sends it ("重新发送"). Rebuilt from the journal by every pass.
  OrderList& owed_messages() { return owed_messages_; }
  ShopHealth& health() { return health_; }
  // The last detection pass's view; none before the first.
  std::optional<DetectionSummary> last_detection() const;
  // The shop as the channel in use names it (for alerts); empty where the web login names it. Any thread.
  std::string shop_name() const;
  // Below this many keys an item is low on stock; 0 (until told): never. Any thread.
  void set_low_stock_threshold(int threshold) { low_stock_threshold_ = threshold; }
  int low_stock_threshold() const { return low_stock_threshold_; }

  // The passes themselves, run on the calling thread (workers run them; tests may call them directly).
  void detection_pass();
  void delivery_pass(PassMode mode);

 private:
  void start_worker(TimerId kind);
  // The waits and periods in force: the configured timing with the operator's settings, read as a pass starts.
  Timing timing() const;
  // At a start: the channel the settings name, handed to the passes; false, with settings_error_, when it
  // cannot be used (window thread).
  bool choose_channel_for_start();
  // The channel chosen at the last start replaces the one in use (under delivery_lock).
  void adopt_chosen_channel();
  // The channel says delivery cannot go on: it pauses with the channel's reason (under delivery_lock).
  void stop_if_channel_says();
  // The paid orders of the marketplace's listing, and of its pushes, into the queue; true when any came.
  bool queue_listing(const Timing& timing);
  bool queue_pushed(const Timing& timing);
  // Queues an order that passes its checks and is not waiting already; true when it was queued.
  bool queue_paid(const PaidOrder& order);
  // Pushed orders do not wait out a delivery period that no delivery used: the next pass comes a period
  // after the start of the last one that worked an order, at once when that is past.
  void deliver_soon(const Timing& timing);
  // Arms the next delivery pass. Back to back, an order worked is followed at once while the queue has
  // orders, and a queue just worked off brings a detection forward.
  void arm_next_delivery(const Timing& timing, bool worked, bool queue_emptied);
  // A detection as soon as the back-to-back cadence allows one.
  void detect_soon();
  void work_queue_head();
  // Settles the deliveries that a killed run (or a sale that could not be recorded) left open; true when it
  // worked an order through the IM client, which then counts as the pass's one order.
  bool settle_open_deliveries();
  void settle_gone(const Reservation& open);
  // The order was closed before its key could reach the buyer: its keys are free again.
  void settle_closed(const Reservation& open);
  // Sends what the journal says is owed; false when delivery cannot go on (the IM client gone, the journal
  // not written), which pauses it.
  bool send_owed_messages();
  // The order has a sale or an open delivery already: it leaves its list. Unknown counts as found.
  bool delivered_before(PassMode mode, const OrderRow& order, OrderList& list);
  void work_retry_head();
  void resend(const OrderRow& order);
  // Consecutive failures of one kind (a refused consignment, a chat window not the buyer's) of the order at
  // the head of a list (under delivery_lock).
  struct FailureStreak {
    std::string order_number;
    DeliveryOutcome outcome = DeliveryOutcome::consign_failed;
    int count = 0;
  };
  // Counts the failure; true once it has come `limit` times in a row, and the count starts again.
  static bool streak_reached(FailureStreak& streak, const OrderRow& order, DeliveryOutcome outcome, int limit);

  // Acts on the outcomes both modes share; false when the outcome is left to the caller.
  bool handle_fault(PassMode mode, const OrderRow& order, const DeliveryResult& result, OrderList& list);
  // The IM side of a delivery as this pass sees it: its windows, waits and the chat check in force.
  BuyerChat buyer_chat();
  DeliveryContext context();
  DeliveryResult deliver(const OrderRow& order);
  void file_for_retry(const OrderRow& order, RowStatus status, int attempts);
  // The head of `list` goes to the retry list with `status`, so that the orders behind it go on.
  void move_to_retry(PassMode mode, const OrderRow& order, OrderList& list, RowStatus status);
  void arm_resend();
  // The journal could not be written: `line` is logged, and delivery pauses. False, for the callers that end
  // there.
  bool stop_for_journal(const std::string& line);
  // `reason`, unless empty, is told to the operator as the shop's delivery_paused state.
  void pause_after_fault(const std::string& reason);
  // The IM windows are gone: delivery pauses until they are initialised again.
  void note_im_gone();
  // The IM client closed while there was nothing to send: told now rather than at the next order.
  bool im_gone_while_idle(PassMode mode);
  // The shop's health as the passes see it (under delivery_lock).
  void note_sold_items_page(bool recognised, int paid);
  // A listing cut short by the marketplace's size begins the listing_cut state; a whole one ends it.
  void note_listing_cut(int cut_after_pages);
  // A delivered order: its item's stock is counted and whoever listens hears of it.
  void note_delivered(const std::string& order_number, const std::string& item_name);
  void note_out_of_stock(const OrderRow& order);
  // Items refilled since they ran low are low no more.
  void recheck_low_stock();
  void note_messages_for_operator(const std::vector<OrderRow>& for_operator);
  bool im_ready() const;

  AppState& state_;
  im::WindowSystem& ws_;
  TimersPort& timers_;
  LogSink log_;
  const EngineConfig config_;
  std::unique_ptr<MarketChannel> market_;  // used under delivery_lock only
  std::mutex chosen_mutex_;
  std::unique_ptr<MarketChannel> chosen_market_;  // chosen at the last start, not yet adopted by a pass
  ChannelKind running_kind_ = ChannelKind::web;   // window thread
  std::atomic<bool> pushing_{false};              // the channel in use pushes payments
  std::atomic<long long> last_worked_ms_;         // the start of the last delivery pass that worked an order

  mutable std::mutex im_mutex_;
  im::ImWindows im_;
  std::mutex on_paused_mutex_;
  std::function<void()> on_paused_;
  std::function<void(const std::string&)> on_delivered_;  // under on_paused_mutex_
  std::atomic<bool> exiting_{false};
  im::CancelToken waits_;  // the waits of this engine's passes

  OrderList queue_;
  OrderList retry_list_;
  OrderList blacklist_records_;
  OrderList owed_messages_;
  FailureStreak queue_streak_;
  FailureStreak retry_streak_;
  Timing pass_timing_;          // the timing the delivery pass at work took when it started (under delivery_lock)
  std::string settings_error_;  // window thread
  std::atomic<long long> last_detection_ms_;     // the last listing of paid orders, on the timers' clock
  std::set<std::string> unsettled_logged_;       // orders whose open delivery could not be settled, told once
  std::map<std::string, long long> unanswered_;  // orders shipped without an answer in this run, and when
  std::set<std::string> refused_orders_;         // orders that failed their checks, told once (under delivery_lock)
  ShopHealth health_;
  std::atomic<int> low_stock_threshold_{0};
  int unrecognised_pages_ = 0;  // in a row, under delivery_lock
  mutable std::mutex detection_mutex_;
  std::optional<DetectionSummary> last_detection_;
  std::string shop_name_;   // under detection_mutex_
  CardKeyStore store_;      // used under delivery_lock only
  WorkerRegistry workers_;  // last: its destruction joins the workers before the rest goes
};

}  // namespace varnel::delivery
