/*
 * Copies a folder tree to a new place and moves the result under its final name. CopyDataTree
 * counts the bytes when progress is wanted, then walks the tree: SQLite databases go through the
 * SQLite backup interface, other files through ShellCopy, and folders are synced once filled.
 * PutInPlace is meant to follow a finished copy, and RemoveLeftovers clears what interrupted runs
 * left under a prefix. A failure or a stop by the user is thrown as TesmaError and leaves the
 * partial copy for the caller to delete.
 */
#include "backup/data_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/tesma_error.h"

namespace tesma {
namespace fs = std::filesystem;
namespace {

// Progress is told and a stop noticed between steps, so this sets how coarse both are: with
// 4096-byte pages a step is 4 MiB.
constexpr int kPagesPerStep = 1024;
// The engine's own patience with a table another connection is writing: 15 tries, 100 ms apart.
constexpr int kBusyRetries = 15;
constexpr int kBusyWaitMs = 100;

[[noreturn]] void CannotCopy(const fs::path& file, const std::string& reason) {
  throw TesmaError(file.string() + " をコピーできません (" + reason + ")");
}

// Serves files and folders alike: syncing a folder makes the names in it durable, which syncing
// the files does not promise.
void SyncPath(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) CannotCopy(path, std::strerror(errno));
  int rc = ::fsync(fd);
  // Saved at once, because close may overwrite errno.
  int err = errno;
  ::close(fd);
  if (rc != 0) CannotCopy(path, std::strerror(err));
}

// A journal beside a database: the database copied through SQLite is whole without it, and a stale
// journal beside a fresh copy would be played back into it.
bool IsJournalOfDatabase(const fs::path& file) {
  const std::string name = file.filename().string();
  for (std::string_view suffix : {"-journal", "-wal", "-shm"}) {
    // "a.db-wal" is cut to "a.db", and that file's header decides. The size test keeps a file
    // named just "-wal" from being cut to nothing. With no database beside it, the file counts as
    // ordinary and is copied.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return IsDatabaseFile(file.parent_path() / name.substr(0, name.size() - suffix.size()));
    }
  }
  return false;
}

class Database {
 public:
  Database(const fs::path& file, int flags) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle, which carries the message and must be closed
      // here, since the destructor does not run after a throwing constructor. The text is copied
      // before the close frees it.
      std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      CannotCopy(file, message);
    }
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* Get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class TreeCopy {
 public:
  explicit TreeCopy(CopyProgress* progress) : progress_(progress) {}

  // Applies the same filter as CopyFolder, so that done_ ends at total_ when nothing changes
  // meanwhile. Errors are passed over, as the sum serves only the progress display; CopyFolder
  // reports them.
  void Count(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      fs::file_status st = entry.symlink_status(ec);
      if (fs::is_directory(st)) {
        Count(entry.path());
      } else if (fs::is_regular_file(st) && !IsJournalOfDatabase(entry.path())) {
        total_ += entry.file_size(ec);
      }
    }
  }

  void CopyFolder(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::file_status st = fs::status(source, ec);
    if (ec) CannotCopy(source, ec.message());
    // A folder that is already there gives false without an error, hence the two tests: the copy
    // must not mix with older content.
    if (!fs::create_directory(target, ec) || ec) CannotCopy(source, ec ? ec.message() : "既にあります");
    // The owner gets full rights whatever the source had; otherwise the copy of a read-only folder
    // could not be filled.
    fs::permissions(target, st.permissions() | fs::perms::owner_all, ec);
    fs::directory_iterator entries(source, ec);
    if (ec) CannotCopy(source, ec.message());
    for (const auto& entry : entries) {
      const fs::path& from = entry.path();
      // The entry itself is examined, so a link to a folder is handled as a link below and not
      // walked into.
      fs::file_status kind = entry.symlink_status(ec);
      if (ec) CannotCopy(from, ec.message());
      if (fs::is_directory(kind)) {
        CopyFolder(from, target / from.filename());
      } else if (fs::is_regular_file(kind)) {
        if (IsJournalOfDatabase(from)) continue;
        const std::uint64_t size = entry.file_size(ec);
        if (IsDatabaseFile(from)) {
          CopyDatabase(from, target / from.filename(), size);
        } else {
          // Names the file before its copy starts; the call after done_ has grown shows it as
          // finished.
          Tell(from, 0);
          if (int err = ShellCopy(from, target)) CannotCopy(from, std::strerror(err));
        }
        done_ += size;
        Tell(from, 0);
      } else if (fs::is_symlink(kind)) {
        if (int err = ShellCopy(from, target)) CannotCopy(from, std::strerror(err));
      }
      // Pipes, sockets and devices belong to the running system, not to the data.
    }
    // Comes after the last entry, so that the names of all of them are covered; subfolders have
    // synced themselves in their own calls.
    SyncPath(target);
  }

 private:
  // The one place where a stop by the user takes effect: Step returns false and the exception
  // unwinds the whole copy. partial is the share of the current file already copied, not yet in
  // done_. Without a progress object the copy cannot be stopped.
  void Tell(const fs::path& item, std::uint64_t partial) {
    if (progress_ != nullptr && !progress_->Step(item.string(), done_ + partial, total_)) {
      throw TesmaError("コピーを中止しました");
    }
  }

  void CopyDatabase(const fs::path& from, const fs::path& to, std::uint64_t size) {
    {
      // Read-write, so that a journal left by a crash is played back before the pages are read.
      std::unique_ptr<Database> in;
      // A database that cannot be opened for writing is tried once more read-only; if that fails
      // too, the second error goes to the caller.
      try {
        in = std::make_unique<Database>(from, SQLITE_OPEN_READWRITE);
      } catch (const TesmaError&) {
        in = std::make_unique<Database>(from, SQLITE_OPEN_READONLY);
      }
      Database out(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      // The copy is a fresh file that nobody reads before it is whole; it needs no journal of its own
      // and is synced once at the end.
      sqlite3_exec(out.Get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
      // The destination comes first in this call, and errors are recorded on its connection, so
      // the messages below are read from out.
      sqlite3_backup* backup = sqlite3_backup_init(out.Get(), "main", in->Get(), "main");
      if (backup == nullptr) CannotCopy(from, sqlite3_errmsg(out.Get()));
      int busy = 0;
      int rc = SQLITE_OK;
      while (true) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
          // Counts waits in a row, about 1.5 seconds in all; a successful step sets the count back
          // to 0, so a large database may be held up several times.
          if (++busy > kBusyRetries) break;
          sqlite3_sleep(kBusyWaitMs);
          continue;
        }
        if (rc != SQLITE_OK) break;
        busy = 0;
        const int pages = sqlite3_backup_pagecount(backup);
        const int remaining = sqlite3_backup_remaining(backup);
        try {
          // With size 8,000,000, 4096 pages and 3072 remaining, this is 8,000,000 * 1024 / 4096 =
          // 2,000,000. Multiplying first keeps the fraction, and the test of pages avoids dividing
          // by zero.
          Tell(from, pages > 0
                         ? size * static_cast<std::uint64_t>(pages - remaining) / static_cast<std::uint64_t>(pages)
                         : 0);
        } catch (...) {
          // An unfinished backup would keep the destination connection from closing, so it is
          // ended before the stop passes on.
          sqlite3_backup_finish(backup);
          throw;
        }
      }
      const int finish = sqlite3_backup_finish(backup);
      // rc needs its own test: sqlite3_backup_finish does not report a last step that was merely
      // busy or locked, and the copy would pass as complete.
      if (rc != SQLITE_DONE) CannotCopy(from, sqlite3_errstr(rc));
      if (finish != SQLITE_OK) CannotCopy(from, sqlite3_errmsg(out.Get()));
    }
    // Outside the block, so both connections are closed and the file has its final content.
    SyncPath(to);
  }

  CopyProgress* progress_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

bool IsDatabaseFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  // The literal has 15 characters and its closing zero makes 16, the length of the SQLite header.
  // An empty, short or unreadable file yields fewer bytes and counts as no database.
  return in.gcount() == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

void CopyDataTree(const fs::path& source, const fs::path& target, CopyProgress* progress) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) CannotCopy(source, "フォルダがありません");
  if (fs::exists(fs::symlink_status(target, ec))) CannotCopy(source, target.string() + " が既にあります");
  TreeCopy copy(progress);
  // The extra walk over the tree is made only when somebody will see the total.
  if (progress != nullptr) copy.Count(source);
  copy.CopyFolder(source, target);
  // Makes the new folder's own name durable; a bare relative name has no parent path, so the
  // current folder is synced.
  SyncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path());
}

// Both paths must be on one file system, as only renames are used. If to existed, its old content
// ends up under from, and deleting it is left to the caller.
void PutInPlace(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(to, ec))) {
    fs::rename(from, to, ec);
    if (ec) throw TesmaError(to.string() + " を置けません (" + ec.message() + ")");
  } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      throw TesmaError(to.string() + " を置き換えられません (" + std::strerror(errno) + ")");
    }
    // A file system that cannot exchange: two renames, the old folder set aside first.
    fs::path aside = from.parent_path() / (from.filename().string() + "-old");
    fs::rename(to, aside, ec);
    if (ec) throw TesmaError(to.string() + " を置き換えられません (" + ec.message() + ")");
    fs::rename(from, to, ec);
    if (ec) {
      std::error_code back;
      // Puts the old folder back under its name. A separate error code keeps ec, the reason the
      // message gives.
      fs::rename(aside, to, back);
      throw TesmaError(to.string() + " を置き換えられません (" + ec.message() + ")");
    }
    // Ends in the same state as the exchange, with the old folder under from.
    fs::rename(aside, from, ec);
  }
  SyncPath(to.parent_path().empty() ? fs::path(".") : to.parent_path());
}

void RemoveLeftovers(const fs::path& folder, std::string_view prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // rfind from position 0 matches only at the start of the name. An empty prefix would match
    // every entry, so callers must pass a real one; a folder that cannot be read yields no
    // entries.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ShellDelete(entry.path());
  }
}

}  // namespace tesma
