#include "main/view_list.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/tesma_error.h"
#include "common/text.h"
#include "store/data_module.h"
#include "store/engine.h"

namespace tesma {

namespace {

// Enough for the screen, the rows around it and a few rows read aloud elsewhere; the memory held stays
// the same whatever the period holds.
constexpr std::size_t kBlocksHeld = 8;

std::string BlockQuery() {
  std::string sql = "SELECT * FROM YoteiTable WHERE idNo IN (";
  for (int i = 0; i < ViewList::kBlockRows; ++i) sql += i == 0 ? "?" : ",?";
  return sql + ")";
}

}  // namespace

void ViewList::SetCells(CellsFn cells) {
  cells_ = std::move(cells);
  Forget();
}

void ViewList::Load(Connection& db, const ViewRange& range, const std::string& sortKeys) {
  // The same period, filter and order as the rows are shown in; the timeline index serves the ids of
  // the usual order without reading the table.
  const std::string sql =
      "SELECT idNo FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0 ORDER BY " +
      OrderByOf(sortKeys);
  std::vector<std::int32_t> ids;
  ids.reserve(ids_.size());
  db.ForEachRow(sql, {Value(range.first - 1), Value(range.last + 1)}, [&ids](const StatementRow& row) {
    ids.push_back(static_cast<std::int32_t>(VariantInt(row.At(0), 0)));
  });
  db_ = &db;
  ids_ = std::move(ids);
  ids_.shrink_to_fit();
  marks_.assign(ids_.size(), false);
  markedCount_ = 0;
  Forget();
}

void ViewList::Clear() {
  ids_.clear();
  ids_.shrink_to_fit();
  marks_.clear();
  marks_.shrink_to_fit();
  markedCount_ = 0;
  db_ = nullptr;
  Forget();
}

void ViewList::SetMarked(int index, bool mark) {
  const auto i = static_cast<std::size_t>(index);
  if (marks_[i] == mark) return;
  marks_[i] = mark;
  markedCount_ += mark ? 1 : -1;
}

void ViewList::MarkAll(bool mark) {
  marks_.assign(ids_.size(), mark);
  markedCount_ = mark ? Count() : 0;
}

std::vector<std::int32_t> ViewList::MarkedIds() const {
  std::vector<std::int32_t> out;
  out.reserve(static_cast<std::size_t>(markedCount_));
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (marks_[i]) out.push_back(ids_[i]);
  }
  return out;
}

std::vector<ItiranType> ViewList::MarkedEntries() const {
  std::vector<ItiranType> out;
  out.reserve(static_cast<std::size_t>(markedCount_));
  for (int first = 0; first < Count(); first += kBlockRows) {
    const int n = std::min(kBlockRows, Count() - first);
    bool any = false;
    for (int i = first; i < first + n && !any; ++i) any = Marked(i);
    if (!any) continue;
    std::vector<ItiranType> entries = Read(first, n);
    for (int i = 0; i < n; ++i) {
      if (!Marked(first + i)) continue;
      // An entry that went from the store meanwhile cannot be copied; saying so beats copying less.
      if (entries[static_cast<std::size_t>(i)].idNo == 0) throw TesmaError("データが見つかりません");
      out.push_back(std::move(entries[static_cast<std::size_t>(i)]));
      out.back().marked = true;
    }
  }
  return out;
}

std::vector<ItiranType> ViewList::Read(int first, int n) const {
  if (!db_) throw TesmaError("データが開かれていません");
  static const std::string query = BlockQuery();
  // The ids in id order with their place, to put each row the store gives back in its place.
  std::vector<std::pair<std::int32_t, int>> places;
  places.reserve(static_cast<std::size_t>(n));
  Params params(kBlockRows, Value(0));
  for (int i = 0; i < n; ++i) {
    const std::int32_t id = IdAt(first + i);
    places.emplace_back(id, i);
    params[static_cast<std::size_t>(i)] = Value(id);
  }
  std::sort(places.begin(), places.end());
  std::vector<ItiranType> entries(static_cast<std::size_t>(n));
  ForEachEntry(*db_, query, params, [&](ItiranType&& e) {
    auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(e.idNo, 0));
    if (it == places.end() || it->first != e.idNo) return;
    entries[static_cast<std::size_t>(it->second)] = std::move(e);
  });
  return entries;
}

const ViewList::Row& ViewList::At(int index) const {
  const int first = index / kBlockRows * kBlockRows;
  ++useCount_;
  for (Block& b : blocks_) {
    if (b.first == first) {
      b.used = useCount_;
      return b.rows[static_cast<std::size_t>(index - first)];
    }
  }
  const int n = std::min(kBlockRows, Count() - first);
  std::vector<ItiranType> entries;
  try {
    entries = Read(first, n);
  } catch (const TesmaError& e) {
    if (!reported_ && report_) report_(e.what());
    reported_ = true;
    missing_ = Row{};
    missing_.entry.idNo = IdAt(index);
    return missing_;
  }
  Block* block = nullptr;
  if (blocks_.size() < kBlocksHeld) {
    block = &blocks_.emplace_back();
  } else {
    block = &*std::min_element(blocks_.begin(), blocks_.end(),
                               [](const Block& a, const Block& b) { return a.used < b.used; });
  }
  block->first = first;
  block->used = useCount_;
  block->rows.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row& row = block->rows[static_cast<std::size_t>(i)];
    row.entry = std::move(entries[static_cast<std::size_t>(i)]);
    // The entry went from the store after the load: its row shows nothing but keeps its place.
    if (row.entry.idNo == 0) row.entry.idNo = IdAt(first + i);
    row.cells = cells_ ? cells_(row.entry) : std::vector<std::string>();
  }
  return block->rows[static_cast<std::size_t>(index - first)];
}

void ViewList::Forget() const {
  blocks_.clear();
  reported_ = false;
}

ItiranType ViewEntryList::Iterator::operator*() const {
  ItiranType e = list_->At(index_).entry;
  e.marked = list_->Marked(index_);
  return e;
}

ItiranType ViewEntryList::operator[](std::size_t index) const { return *Iterator(list_, static_cast<int>(index)); }

ItiranType ViewEntryList::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("ViewEntryList::at");
  return (*this)[index];
}

}  // namespace tesma
