#pragma once

// The entries of the shown period as the main window holds them: the id of every row in view order and
// its check mark, and the entries themselves only for the rows that are asked for (the rows on screen,
// a row read aloud, an entry opened), read from the store a block at a time with their cell texts made
// once. A year of a large data set costs its ids, not its texts, however often it is refreshed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "main/view_logic.h"
#include "store/entry_record.h"

namespace tesma {

class Connection;

class ViewList {
 public:
  struct Row {
    ItiranType entry;
    // The grid texts of the entry's data columns, the first data column first.
    std::vector<std::string> cells;
  };
  // Rows read at a time. A desktop window shows a day's rows in one block, and a day step, the most
  // frequent read, costs a seek per row of it in a large data set, so a block is a screenful rather
  // than several.
  static constexpr int kBlockRows = 32;

  using CellsFn = std::function<std::vector<std::string>(const ItiranType&)>;
  using ReportFn = std::function<void(const std::string&)>;

  // How a row's cell texts are made; the rows held are made again with it.
  void SetCells(CellsFn cells);
  // Told when rows cannot be read while they are being shown; once per load.
  void SetFailureReport(ReportFn report) { report_ = std::move(report); }

  // The live rows of the period in the order of sortKeys, none marked. Throws TesmaError and keeps
  // the list as it was.
  void Load(Connection& db, const ViewRange& range, const std::string& sortKeys);
  void Clear();

  int Count() const { return static_cast<int>(ids_.size()); }
  // Indexes count from 0 and must be below Count().
  std::int32_t IdAt(int index) const { return ids_[static_cast<std::size_t>(index)]; }
  bool Marked(int index) const { return marks_[static_cast<std::size_t>(index)]; }
  void SetMarked(int index, bool mark);
  void MarkAll(bool mark);
  int MarkedCount() const { return markedCount_; }
  std::vector<std::int32_t> MarkedIds() const;
  // Every marked entry, in view order. Throws TesmaError.
  std::vector<ItiranType> MarkedEntries() const;

  // The row at index, read with its block when it is not held; valid until the next call. A row the
  // store cannot give (it failed, or the entry is gone) has its id alone and is asked for again the
  // next time.
  const Row& At(int index) const;
  // The rows held are read again when next asked for (an entry or the columns changed).
  void Forget() const;

 private:
  struct Block {
    int first = -1;
    std::uint64_t used = 0;
    std::vector<Row> rows;
  };
  // The entries of ids[first, first + n) in that order; an id the store lacks gives an entry of
  // idNo 0.
  std::vector<ItiranType> Read(int first, int n) const;

  Connection* db_ = nullptr;
  CellsFn cells_;
  ReportFn report_;
  std::vector<std::int32_t> ids_;
  std::vector<bool> marks_;
  int markedCount_ = 0;
  mutable std::vector<Block> blocks_;
  mutable std::uint64_t useCount_ = 0;
  mutable Row missing_;
  mutable bool reported_ = false;
};

// ViewList read as a list of entries (each one read when it is asked for, with its mark).
class ViewEntryList {
 public:
  class Iterator {
   public:
    using value_type = ItiranType;
    using difference_type = std::ptrdiff_t;
    Iterator(const ViewList& list, int index) : list_(&list), index_(index) {}
    ItiranType operator*() const;
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ViewList* list_;
    int index_;
  };

  explicit ViewEntryList(const ViewList& list) : list_(list) {}
  std::size_t size() const { return static_cast<std::size_t>(list_.Count()); }
  bool empty() const { return list_.Count() == 0; }
  ItiranType operator[](std::size_t index) const;
  // Throws std::out_of_range past the end.
  ItiranType at(std::size_t index) const;
  Iterator begin() const { return {list_, 0}; }
  Iterator end() const { return {list_, list_.Count()}; }

 private:
  const ViewList& list_;
};

}  // namespace tesma
