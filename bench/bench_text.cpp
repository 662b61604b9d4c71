// Converting UTF-8 <-> GB18030 with the text layer's own converter against the system's iconv, as the text
// layer converted before (a converter opened for each text), on a short text and on a page-sized one. The old
// strict decoding used a table asked of iconv once and iconv itself only for four-byte sequences; the strict
// figures here are those of iconv alone.

#include "iconv_reference.h"
#include "text/encoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using varnel::testing::IconvReference;

// Lines of marketplace text of at least `size` bytes: numbers and ASCII among Chinese, and a character outside
// GBK.
std::string utf8_text(size_t size) {
  static const std::string kLine = "订单号:3000000123 游戏点卡 帐号：abc123 密码：xyz789 ￥100.00 买家𠀀\n";
  std::string text;
  while (text.size() < size) text += kLine;
  return text;
}

void set_bytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_Utf8ToGb(benchmark::State& state) {
  const std::string text = utf8_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(varnel::text::utf8_to_gb(text));
  set_bytes(state, text.size());
}

void BM_Utf8ToGb_Iconv(benchmark::State& state) {
  const std::string text = utf8_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IconvReference("GB18030", "UTF-8").replacing(text, "?"));
  set_bytes(state, text.size());
}

void BM_GbToUtf8(benchmark::State& state) {
  const std::string gb = *varnel::text::utf8_to_gb(utf8_text(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(varnel::text::gb_to_utf8(gb));
  set_bytes(state, gb.size());
}

void BM_GbToUtf8_Iconv(benchmark::State& state) {
  const std::string gb = *varnel::text::utf8_to_gb(utf8_text(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(IconvReference("UTF-8", "GB18030").replacing(gb, "\xEF\xBF\xBD"));
  set_bytes(state, gb.size());
}

void BM_GbToUtf8Strict(benchmark::State& state) {
  const std::string gb = *varnel::text::utf8_to_gb(utf8_text(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(varnel::text::gb_to_utf8_strict(gb));
  set_bytes(state, gb.size());
}

void BM_GbToUtf8Strict_Iconv(benchmark::State& state) {
  const std::string gb = *varnel::text::utf8_to_gb(utf8_text(static_cast<size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(IconvReference("UTF-8", "GB18030").strict(gb));
  set_bytes(state, gb.size());
}

// A short text (a card key line and an order line) and a page.
#define TEXT_SIZES Arg(64)->Arg(256 << 10)
BENCHMARK(BM_Utf8ToGb)->TEXT_SIZES;
BENCHMARK(BM_Utf8ToGb_Iconv)->TEXT_SIZES;
BENCHMARK(BM_GbToUtf8)->TEXT_SIZES;
BENCHMARK(BM_GbToUtf8_Iconv)->TEXT_SIZES;
BENCHMARK(BM_GbToUtf8Strict)->TEXT_SIZES;
BENCHMARK(BM_GbToUtf8Strict_Iconv)->TEXT_SIZES;

}  // namespace

BENCHMARK_MAIN();
