#include "records/duplicate_keys.h"

#include <cstdint>
#include <deque>
#include <functional>

#include "store/db_recordset.h"

namespace varnel::records {
namespace {

// The pairs seen so far, by their number, in an open-addressing table: a million lines cost two vectors
// instead of a node allocation each.
template <typename PairAt>
class PairSet {
 public:
  PairSet(size_t capacity, PairAt pair_at) : pair_at_(pair_at) {
    size_t slots = 16;
    while (slots < capacity * 2) slots *= 2;
    slots_.resize(slots);
  }

  // False when an equal pair was there already.
  bool insert(std::uint32_t number) {
    const KeyPair pair = pair_at_(number);
    const size_t h = hash(pair);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.number == 0) {
        slot = {number + 1, tag};
        return true;
      }
      if (slot.tag == tag && pair_at_(slot.number - 1) == pair) return false;
    }
  }

 private:
  struct Slot {
    std::uint32_t number = 0;  // the pair's number + 1; 0 is empty
    std::uint32_t tag = 0;     // the high half of the hash, to skip most comparisons
  };

  static size_t hash(const KeyPair& p) {
    const size_t a = std::hash<std::string_view>{}(p.account);
    return a ^ (std::hash<std::string_view>{}(p.password) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }

  PairAt pair_at_;
  std::vector<Slot> slots_;
};

}  // namespace

std::optional<Duplicates> find_duplicates(store::DbConnection& db, long long item_id,
                                          const std::vector<KeyPair>& pairs) {
  // The stock's texts are kept here while the set holds views of them; a deque never moves its elements.
  std::deque<std::string> stock_texts;
  std::vector<KeyPair> stock;
  if (item_id != 0) {
    store::DbRecordset rs;
    rs.attach(db);
    if (!rs.open("SELECT 帐号, 密码 FROM 卡密表 WHERE 商品名ID = ?", {store::db_int(item_id)})) return std::nullopt;
    for (; !rs.at_end(); rs.move_next()) {
      std::string account, password;
      rs.read_text("帐号", account);
      rs.read_text("密码", password);
      stock_texts.push_back(std::move(account));
      const std::string_view a = stock_texts.back();
      stock_texts.push_back(std::move(password));
      stock.push_back({a, stock_texts.back()});
    }
    // A stock read only in part would hide duplicates.
    if (rs.failed()) return std::nullopt;
  }
  // The stock's pairs are numbered first, then the file's.
  const size_t n = stock.size();
  PairSet seen(n + pairs.size(), [&](size_t i) { return i < n ? stock[i] : pairs[i - n]; });
  for (size_t i = 0; i < n; ++i) seen.insert(static_cast<std::uint32_t>(i));
  Duplicates d;
  d.repeated.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!seen.insert(static_cast<std::uint32_t>(n + i))) {
      d.repeated[i] = true;
      ++d.count;
    }
  }
  return d;
}

bool key_in_stock(store::DbConnection& db, const std::string& item_name, const std::string& account,
                  const std::string& password) {
  store::DbRecordset rs;
  rs.attach(db);
  return rs.open(
             "SELECT 卡密表.ID FROM 卡密表, 商品名表 WHERE 商品名表.商品名称 = ? AND 卡密表.商品名ID = 商品名表.ID "
             "AND 卡密表.帐号 = ? AND 卡密表.密码 = ? LIMIT 1",
             {store::db_text(item_name), store::db_text(account), store::db_text(password)}) &&
         !rs.at_end();
}

}  // namespace varnel::records
