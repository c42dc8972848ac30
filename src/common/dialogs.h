#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tesma {

// Shown while a file or folder tree is copied or deleted.
class CopyProgress {
 public:
  virtual ~CopyProgress() = default;
  // Returns false when the user asked to stop.
  virtual bool Step(const std::string& currentItem, std::uint64_t done, std::uint64_t total) = 0;
};

// Every message box and chooser of the program goes through here, so tests answer them from a queue.
class Dialogs {
 public:
  enum class Answer { Ok, Yes, No, Cancel };
  static constexpr const char* kDefaultTitle = "確認";
  static constexpr const char* kFolderTitle = "フォルダを選択してください。";

  virtual ~Dialogs() = default;
  virtual void Message(const std::string& text, const std::string& title = kDefaultTitle) = 0;
  virtual bool YesNo(const std::string& text, const std::string& title = kDefaultTitle) = 0;
  virtual Answer YesNoCancel(const std::string& text, const std::string& title = kDefaultTitle) = 0;
  // The folder chooser, opening at path and saying its title when it opens; on OK path becomes the
  // chosen folder and the result is true.
  virtual bool ChooseFolder(std::string& path, const std::string& title = kFolderTitle) = 0;
  // The file-open chooser; empty when cancelled. filter as Qt writes it ("テキスト (*.txt)").
  virtual std::string ChooseFile(const std::string& title, const std::string& startFolder,
                                 const std::string& filter) = 0;
  // A progress display for a long copy or delete; may return nullptr for none.
  virtual std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string& title) = 0;
};

}  // namespace tesma
