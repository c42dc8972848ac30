// The startup password row of SelectTable (selectSyu 0, id 0). The password is kept as an Argon2id
// digest in a column of its own; SelectStr holds a marker so that "a password is set" reads the same
// for every reader. A row of an earlier release holds the password itself and still opens.

#include <sodium.h>

#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/data_module.h"
#include "store/error_log.h"

namespace tesma {
namespace {

// A copy of a secret that is wiped when it goes.
class SecretText {
 public:
  explicit SecretText(std::string_view text) : text_(Trim(text)) {}
  ~SecretText() { sodium_memzero(text_.data(), text_.size()); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

bool DataModule::LoadStartupPassword(const std::string& dataName) {
  passwordFolder_ = paths_.DataFolder(dataName);
  m1db_.PointAt(passwordFolder_);
  Rows rows = m1db_.Select("SELECT * FROM SelectTable WHERE selectSyu=0 AND id=0");
  passwordText_.clear();
  passwordDigest_.clear();
  if (!rows.Eof()) {
    passwordText_ = VariantText(rows.Field("SelectStr"), "");
    if (rows.HasField(kPasswordDigestColumn)) passwordDigest_ = VariantText(rows.Field(kPasswordDigestColumn), "");
  }
  return StartupPasswordSet();
}

bool DataModule::PasswordMatches(std::string_view typed) {
  if (!StartupPasswordSet()) return false;
  SecretText candidate(typed);
  if (!passwordDigest_.empty()) {
    return crypto_pwhash_str_verify(passwordDigest_.c_str(), candidate.Text().data(), candidate.Text().size()) == 0;
  }
  // A plain row of an earlier release: letter case and character width count.
  if (candidate.Text() != Trim(passwordText_)) return false;
  ReplacePlainPassword(candidate.Text());
  return true;
}

void DataModule::ReplacePlainPassword(std::string_view password) {
  // Only the data set whose row was read; m1db may have been pointed elsewhere since.
  if (m1db_.Folder() != passwordFolder_) return;
  try {
    // The old row's bytes are overwritten, not merely freed, so the password leaves the file.
    m1db_.Execute("PRAGMA secure_delete=ON");
    StorePassword(password);
    m1db_.Execute("PRAGMA secure_delete=OFF");
  } catch (const TesmaError& e) {
    // The password was right and the data set opens; the row stays as it was and is replaced next time.
    try {
      m1db_.Execute("PRAGMA secure_delete=OFF");
      AppendErrorLog(kErrorLabel,
                     passwordFolder_.string() + " のパスワードを暗号化して保存できませんでした: " + e.what());
    } catch (const TesmaError&) {
    }
  }
}

void DataModule::StorePassword(std::string_view text) {
  std::string digest;
  {
    SecretText password(text);
    if (!password.Text().empty()) {
      char out[crypto_pwhash_STRBYTES];
      if (crypto_pwhash_str_alg(out, password.Text().data(), password.Text().size(), passwordCost_.opsLimit,
                                passwordCost_.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw TesmaError("パスワードを保存できません (メモリが足りません)");
      }
      digest = out;
    }
  }
  // The digest column comes before the first digest is written.
  AddColumnIfMissing(kSelectTable, kPasswordDigestColumn, "TEXT");
  ScopedTable table(table1_, kSelectTable);
  if (table->Locate({{"selectSyu", Value(0)}, {"id", Value(0)}})) {
    table->Edit();
  } else {
    table->Append();
  }
  table->SetField("id", Value(0));
  table->SetField("selectSyu", Value(0));
  table->SetField("SelectStr", digest.empty() ? Value("") : Value(kPasswordMarker));
  table->SetField(kPasswordDigestColumn, digest.empty() ? Value() : Value(digest));
  table->SetField("SortNo", Value(0));
  table->Post();
  passwordText_ = digest.empty() ? "" : kPasswordMarker;
  passwordDigest_ = digest;
}

void DataModule::ForgetStartupPassword() {
  passwordText_.clear();
  passwordDigest_.clear();
}

}  // namespace tesma
