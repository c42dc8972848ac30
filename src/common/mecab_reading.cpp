#include "common/mecab_reading.h"

#include <dlfcn.h>

#include "common/kana.h"

namespace tesma {
namespace {

// The few functions of MeCab's C interface this needs, as libmecab.so.2 exports them.
struct mecab_t;
using NewFunction = mecab_t* (*)(const char*);
using ParseFunction = const char* (*)(mecab_t*, const char*, std::size_t);
using DestroyFunction = void (*)(mecab_t*);
using ErrorFunction = const char* (*)(mecab_t*);

class MecabReading final : public ReadingSource {
 public:
  MecabReading(void* library, mecab_t* tagger, ParseFunction parse, DestroyFunction destroy)
      : library_(library), tagger_(tagger), parse_(parse), destroy_(destroy) {}
  ~MecabReading() override {
    destroy_(tagger_);
    dlclose(library_);
  }
  MecabReading(const MecabReading&) = delete;
  MecabReading& operator=(const MecabReading&) = delete;

  std::string ReadingOf(std::string_view text) override {
    if (text.empty()) return {};
    const char* result = parse_(tagger_, text.data(), text.size());
    if (!result) return {};
    std::string reading(result);
    // The yomi format ends the sentence with a line break.
    while (!reading.empty() && (reading.back() == '\n' || reading.back() == '\r')) reading.pop_back();
    // A word the dictionary does not know comes back as written, hiragana too.
    return KatakanaOf(reading);
  }

 private:
  void* library_;
  mecab_t* tagger_;
  ParseFunction parse_;
  DestroyFunction destroy_;
};

template <typename F>
F Symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

std::unique_ptr<ReadingSource> LoadMecabReading(const std::string& library, std::string* problem) {
  auto fail = [problem](std::string why) -> std::unique_ptr<ReadingSource> {
    if (problem) *problem = std::move(why);
    return nullptr;
  };
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(why ? why : library);
  }
  const auto create = Symbol<NewFunction>(handle, "mecab_new2");
  const auto parse = Symbol<ParseFunction>(handle, "mecab_sparse_tostr2");
  const auto destroy = Symbol<DestroyFunction>(handle, "mecab_destroy");
  const auto error = Symbol<ErrorFunction>(handle, "mecab_strerror");
  if (!create || !parse || !destroy) {
    dlclose(handle);
    return fail(library + ": MeCab の関数がありません");
  }
  // The dictionary's yomi format: each word's reading, a word without one as written.
  mecab_t* tagger = create("-Oyomi");
  if (!tagger) {
    std::string why = error ? error(nullptr) : "";
    dlclose(handle);
    return fail(why.empty() ? "MeCab の辞書がありません" : why);
  }
  return std::make_unique<MecabReading>(handle, tagger, parse, destroy);
}

}  // namespace tesma
