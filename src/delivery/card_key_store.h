#pragma once
// The passes' own view of the database: the blacklist check, the card-key pick, the reservation of the keys
// for the order in the delivery journal (one key per unit), and the record of its sales. Holds one connection,
// opened on first use; the passes never overlap, so one thread uses it at a time.

#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "delivery/card_key.h"
#include "delivery/delivery_step.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "text/date_text.h"

namespace varnel::delivery {

// Why the database gave no answer. "None" is an answer; these are not.
enum class StoreFault {
  unreadable,  // the database could not be opened or read
  unwritable,  // a write (or its transaction) failed: nothing of it was kept
};
template <class T>
using StoreResult = Expected<T, StoreFault>;

enum class BlacklistCheck {
  not_listed,
  listed,
  unreadable,  // the database could not be opened or read: the buyer is neither
};

// How far a delivery got, each step committed before the one it guards.
enum class Progress {
  reserved,      // the key is the order's; nothing was asked of the marketplace
  posting,       // the consignment is being posted or was posted: the order may be shipped
  shipped,       // shipped; the message with the key is owed to the buyer
  message_sent,  // the buyer has the message
};

// A delivery in the journal: the keys are this order's until its rows are closed or cancelled.
struct JournalDelivery {
  long long id = 0;  // the journal row of unit 0, which names the delivery
  std::string order_number;
  std::string item_name;
  std::string buyer_nick;
  std::vector<CardKey> keys;  // one per unit, unit 0 first
};

// A delivery that has not ended.
struct Reservation : JournalDelivery {
  Progress progress = Progress::reserved;
};

// A shipped order whose buyer is not known to have the message with its key.
struct OwedMessage : JournalDelivery {
  int failures = 0;  // failed tries in a row
};

class CardKeyStore {
 public:
  CardKeyStore(std::string database_path, StepObserver on_step)
      : path_(std::move(database_path)), on_step_(std::move(on_step)) {}

  [[nodiscard]] BlacklistCheck check_blacklist(const std::string& buyer_nick);
  // Whether the order has a sale already or a delivery that has not ended.
  StoreResult<bool> has_sale_or_reservation(const std::string& order_number);
  // The first `units` unused keys of the item named exactly so that no open delivery holds, in card-key ID
  // order; empty when the item is unknown or has fewer than that.
  StoreResult<std::vector<CardKey>> pick(const std::string& item_name, int units);
  // How many keys `pick` could still hand out for the item.
  StoreResult<int> unused_keys(const std::string& item_name);
  // Reserves the keys for the order, one row per unit, all committed in one transaction; the delivery's ID.
  StoreResult<long long> reserve(const std::vector<CardKey>& keys, const std::string& order_number,
                                 const std::string& item_name, const std::string& buyer_nick,
                                 const text::LocalTime& at);
  // Nothing was shipped: the delivery's keys are free again.
  [[nodiscard]] bool cancel(long long reservation);
  // Commits the delivery's next step, on each of its rows; false when it could not be written (the step must
  // not follow then).
  [[nodiscard]] bool set_progress(long long reservation, Progress progress);
  // The messages owed, oldest first.
  StoreResult<std::vector<OwedMessage>> owed_messages();
  // One more failed try of an owed message; the count in a row afterwards.
  StoreResult<int> note_message_failure(long long reservation);
  // The deliveries that have not ended, oldest first.
  StoreResult<std::vector<Reservation>> open_reservations();
  // Marks the keys used, inserts a sale for each and closes every row of the reservation in one transaction.
  // False, with nothing changed, unless each key was still unused, the reservation still open with a row for
  // each and the sales went in.
  [[nodiscard]] bool record_sale(const std::vector<CardKey>& keys, long long reservation,
                                 const std::string& order_number, const std::string& buyer_nick,
                                 const text::LocalTime& at);
  void close();

 private:
  bool ensure_open();
  [[nodiscard]] bool write_reservation(const std::vector<CardKey>& keys, const std::string& order_number,
                                       const std::string& item_name, const std::string& buyer_nick,
                                       const text::LocalTime& at);
  [[nodiscard]] bool write_sales(const std::vector<CardKey>& keys, long long reservation,
                                 const std::string& order_number, const std::string& buyer_nick,
                                 const text::LocalTime& at);
  template <typename Row>
  StoreResult<std::vector<Row>> read_deliveries(const std::string& sql, bool (*read_more)(store::DbRecordset&, Row&));

  std::string path_;
  StepObserver on_step_;
  store::DbConnection db_;
  store::DbRecordset rs_;
};

// The message of the order went out by hand ("重新发送"): nothing is owed to its buyer any more. False when
// that could not be written.
[[nodiscard]] bool note_message_sent_by_hand(store::DbConnection& db, const std::string& order_number);

}  // namespace varnel::delivery
