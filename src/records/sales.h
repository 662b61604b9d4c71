#pragma once
// The sales records as the sales page searches them: one page of a search, the details of one sale, the
// sales per day for the chart, and the whole result of a search written out as CSV.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "delivery/card_key.h"
#include "records/list_pager.h"
#include "text/date_text.h"

namespace varnel::store {
class DbRecordset;
}

namespace varnel::records {

// The entries of the column combo, in their order; the entry's text names the column searched.
inline constexpr const char* kSearchByOrder = "订单编号";
inline constexpr const char* kSearchByBuyer = "买家旺旺";

struct SalesSearch {
  std::string column;  // kSearchByOrder or kSearchByBuyer; anything else finds nothing
  std::string text;    // matched whole; empty for every sale
  // Both days included, when set: ISO dates ("2026-12-01").
  std::optional<std::string> from;
  std::optional<std::string> to;
};

struct SaleRow {
  std::string order_number;
  std::string item_name;
  std::string buyer;
};

struct SalesListing {
  std::vector<SaleRow> rows;
  PageShown shown;  // 0 of 0 when the search failed
  int found = 0;    // every sale the search finds, over all pages
};

// One page of the sales that `search` finds, in the order they were recorded (a day range: by day, then in
// the order recorded), with the page size in force on `rs`. Sales whose item row is missing are left out. `rs` is
// closed afterwards.
SalesListing list_sales(store::DbRecordset& rs, const SalesSearch& search, int page);

inline constexpr const char* kNotDeliveredBySystem = "非系统发货";

struct SaleDetails {
  std::string item_name;
  std::string buyer;
  std::string state;
  // Every card key of the order, one per unit bought, in the order recorded: the accounts and the passwords
  // as shown, one a line.
  std::vector<delivery::CardKey> keys;
  std::string account;
  std::string password;
  std::string delivered;      // the date text followed directly by the time text
  bool has_card_key = false;  // the sale records a card key, and its account and password were read
};
// The first sale of `order_number` with its item, and the card keys of all its sales; a sale without a card
// key shows kNotDeliveredBySystem for the key and the delivery time. Fields that cannot be read stay empty.
SaleDetails sale_details(store::DbRecordset& rs, const std::string& order_number);

struct DayCount {
  std::string day;  // ISO date
  int sales = 0;
};
// The sales of each of the `days` days that end with `today`, oldest first, days without sales as 0.
std::optional<std::vector<DayCount>> sales_per_day(store::DbRecordset& rs, const text::LocalTime& today, int days = 30);

// Every sale `search` finds, as CSV (UTF-8 with a byte-order mark, RFC 4180 quoting, CR LF): a header row,
// then one row per sale in the order of the listing. The number of sales written, nothing when the statement
// failed or the stream went bad.
[[nodiscard]] std::optional<long long> export_sales(store::DbRecordset& rs, const SalesSearch& search,
                                                    std::ostream& out);

// "13时5分9秒" as "13:05:09"; a text of another form stays as it is.
std::string clock_time(const std::string& time_text);

}  // namespace varnel::records
