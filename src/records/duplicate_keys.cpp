#include "records/duplicate_keys.h"

#include <deque>
#include <functional>
#include <unordered_set>

#include "store/db_recordset.h"

namespace varnel::records {
namespace {

struct PairHash {
  size_t operator()(const KeyPair& p) const {
    const size_t a = std::hash<std::string_view>{}(p.account);
    return a ^ (std::hash<std::string_view>{}(p.password) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace

std::optional<Duplicates> find_duplicates(store::DbConnection& db, long long item_id,
                                          const std::vector<KeyPair>& pairs) {
  // The stock's texts are kept here while the set holds views of them; a deque never moves its elements.
  std::deque<std::string> stock_texts;
  std::unordered_set<KeyPair, PairHash> seen;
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
      seen.insert({a, stock_texts.back()});
    }
  }
  seen.reserve(seen.size() + pairs.size());
  Duplicates d;
  d.repeated.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!seen.insert(pairs[i]).second) {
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
