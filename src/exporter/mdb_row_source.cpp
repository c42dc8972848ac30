#include "exporter/mdb_row_source.h"

// glib first: the mdbtools header opens extern "C" before it includes glib, which C++ cannot take.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <cstdint>
#include <vector>

#include "common/tesma_error.h"

namespace tesma {
namespace {

// Large enough for any memo of the previous version; a value that fills it was cut.
constexpr std::size_t kBindSize = 1 << 20;

class MdbRowSource final : public RowSource {
 public:
  MdbRowSource(const std::filesystem::path& file, const std::string& tableName) {
    mdb_ = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb_) throw TesmaError(file.string() + " は Access のデータベースとして開けません");
    // libmdb reads Jet 3 Japanese as SHIFT-JIS (no NEC/IBM characters, ～ and \ wrong) and Jet 4 as
    // UCS-2 (no characters beyond the BMP); Windows wrote CP932 and UTF-16.
    iconv_t better = iconv_open("UTF-8", IS_JET3(mdb_) ? "CP932" : "UTF-16LE");
    if (better != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
      iconv_close(mdb_->iconv_in);
      mdb_->iconv_in = better;
    }
    mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
    // Never below the default: smaller buffers corrupt the heap while the catalog is read.
    mdb_set_bind_size(mdb_, kBindSize);
    std::vector<char> name(tableName.begin(), tableName.end());
    name.push_back('\0');
    table_ = mdb_read_table_by_name(mdb_, name.data(), MDB_TABLE);
    if (!table_) {
      mdb_close(mdb_);
      throw TesmaError(file.string() + " にテーブル " + tableName + " がないか、読めません");
    }
    mdb_read_columns(table_);
    buffers_.resize(table_->num_cols);
    lengths_.assign(table_->num_cols, 0);
    for (unsigned i = 0; i < table_->num_cols; ++i) {
      buffers_[i].assign(kBindSize, '\0');
      mdb_bind_column(table_, static_cast<int>(i + 1), buffers_[i].data(), &lengths_[i]);
    }
    mdb_rewind_table(table_);
  }
  ~MdbRowSource() override {
    mdb_free_tabledef(table_);
    mdb_close(mdb_);
  }
  MdbRowSource(const MdbRowSource&) = delete;
  MdbRowSource& operator=(const MdbRowSource&) = delete;

  std::vector<std::string> Columns() const override {
    std::vector<std::string> names;
    for (unsigned i = 0; i < table_->num_cols; ++i) names.emplace_back(Column(i)->name);
    return names;
  }

  bool Next(std::vector<SourceValue>& row) override {
    if (!mdb_fetch_row(table_)) {
      // libmdb gives no error for a page it could not read; the count of the table's header tells.
      if (fetched_ < table_->num_rows) {
        throw TesmaError("テーブル " + std::string(table_->name) + " の " + std::to_string(table_->num_rows) +
                         " 行のうち " + std::to_string(fetched_) + " 行しか読めませんでした");
      }
      return false;
    }
    ++fetched_;
    row.assign(table_->num_cols, SourceValue{});
    for (unsigned i = 0; i < table_->num_cols; ++i) {
      const MdbColumn* col = Column(i);
      SourceValue& v = row[i];
      const auto length = static_cast<std::size_t>(lengths_[i]);
      if (length + 1 >= kBindSize) {
        throw TesmaError(std::to_string(fetched_) + " 行目の " + col->name + " が長すぎて読めません");
      }
      // NULL and "" both come back empty; only a memo tells them apart (an empty memo has a header).
      v.isNull = length == 0 && (col->col_type != MDB_MEMO || col->cur_value_len == 0);
      v.text.assign(buffers_[i].data(), length);
      if (col->col_type == MDB_DATETIME && col->cur_value_len == 8) {
        v.isDate = true;
        v.isNull = false;
        // The stored double itself: libmdb's text turns dates before 1900 into "1900-01-00".
        v.days = mdb_get_double(mdb_->pg_buf, col->cur_value_start);
      }
    }
    return true;
  }

 private:
  const MdbColumn* Column(unsigned i) const {
    return static_cast<const MdbColumn*>(g_ptr_array_index(table_->columns, i));
  }

  MdbHandle* mdb_ = nullptr;
  MdbTableDef* table_ = nullptr;
  std::vector<std::vector<char>> buffers_;
  std::vector<int> lengths_;
  unsigned fetched_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> OpenMdbTable(const std::filesystem::path& file, const std::string& table) {
  return std::make_unique<MdbRowSource>(file, table);
}

}  // namespace tesma
