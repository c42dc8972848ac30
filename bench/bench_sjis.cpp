// CP932 conversion and byte arithmetic over Japanese text as the program meets it: entry texts mixing
// kanji, kana, half-width katakana, ASCII digits and punctuation.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/text.h"

namespace {

// Twenty characters each, all of them CP932.
const char* const kSamples[] = {
    "明日の会議は午後三時から第二会議室です。", "ﾃｽﾏの予定表を2012年1月5日に更新",
    "田中さんへ連絡：資料①と②を送付すること",   "定期健診　９時３０分　市民病院の内科へ。",
    "山田様と10:30に本社で打ち合わせ予定",      "ｶﾚﾝﾀﾞｰ確認～来週の出張予定（大阪）",
};

std::vector<std::string> ShortTexts(std::size_t count) {
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.emplace_back(kSamples[i % std::size(kSamples)]);
  return texts;
}

std::string MixedText(std::size_t utf8Bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < utf8Bytes; ++i) {
    text += kSamples[i % std::size(kSamples)];
    text += "\r\n";
  }
  return text;
}

const std::string& TenMegabytesOfCp932() {
  static const std::string bytes = tesma::Cp932Encode(MixedText(10u << 20));
  return bytes;
}

void BM_Cp932Decode10MB(benchmark::State& state) {
  const std::string& bytes = TenMegabytesOfCp932();
  for (auto _ : state) benchmark::DoNotOptimize(tesma::Cp932Decode(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel("CP932 bytes in");
}
BENCHMARK(BM_Cp932Decode10MB)->Unit(benchmark::kMillisecond);

void BM_Cp932Encode10MB(benchmark::State& state) {
  const std::string text = tesma::Cp932Decode(TenMegabytesOfCp932());
  for (auto _ : state) benchmark::DoNotOptimize(tesma::Cp932Encode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TenMegabytesOfCp932().size()));
  state.SetLabel("CP932 bytes out");
}
BENCHMARK(BM_Cp932Encode10MB)->Unit(benchmark::kMillisecond);

// A million short strings per iteration; items/s gives the cost of one string.
void BM_Cp932LengthMillion(benchmark::State& state) {
  const auto texts = ShortTexts(1'000'000);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& t : texts) total += tesma::Cp932Length(t);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_Cp932LengthMillion)->Unit(benchmark::kMillisecond);

void BM_CutToBytesMillion(benchmark::State& state) {
  const auto texts = ShortTexts(1'000'000);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& t : texts) total += tesma::CutToBytes(t, 25).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_CutToBytesMillion)->Unit(benchmark::kMillisecond);

// One twenty-character Japanese string per call: the time shown is the time of one call.
void BM_Cp932Length20Chars(benchmark::State& state) {
  const std::string text = kSamples[0];
  for (auto _ : state) benchmark::DoNotOptimize(tesma::Cp932Length(text));
}
BENCHMARK(BM_Cp932Length20Chars);

void BM_CutToBytes20Chars(benchmark::State& state) {
  const std::string text = kSamples[0];
  for (auto _ : state) benchmark::DoNotOptimize(tesma::CutToBytes(text, 25));
}
BENCHMARK(BM_CutToBytes20Chars);

}  // namespace
