/*
 * Writes speech calls as lines of text instead of speaking them. LineOutput turns each call into a
 * line for its path and hands it to a sink; the file sink appends it under a lock and flushes. The
 * sink is shared, so both paths can write to one file in call order.
 */
#include "speech/log_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace tesma {
namespace {

// CR LF, CR and LF each become the two characters \n, so one call stays one line.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // Skips the LF of a CR LF pair, so "a\r\nb" gets one \n mark and not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

class FileLineSink final : public SpeechLineSink {
 public:
  // Every announcement lands here, entry texts included, so a new log is the user's alone.
  explicit FileLineSink(const std::filesystem::path& file) : file_(OpenPrivate(file)) {
    if (file_ == nullptr) {
      std::fprintf(stderr, "tesma2: speech log %s cannot be opened (%s)\n", file.c_str(), std::strerror(errno));
    }
  }
  ~FileLineSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileLineSink(const FileLineSink&) = delete;
  FileLineSink& operator=(const FileLineSink&) = delete;

  static std::FILE* OpenPrivate(const std::filesystem::path& file) {
    // O_APPEND puts each write at the end of the file, keeping what is there. Mode 0600 applies
    // just when the file is created.
    int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, "ab");
    // A failed fdopen does not take over the descriptor. After a successful one, fclose closes
    // both.
    if (stream == nullptr) close(fd);
    return stream;
  }

  void Append(const std::string& line) override {
    if (file_ == nullptr) return;
    // Held for the text, its line break and the flush, so lines from two threads cannot mix.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
  std::mutex mutex_;
};

}  // namespace

std::string SpeakLine(SpeechPath path, std::string_view text) {
  return (path == SpeechPath::Primary ? "PRIMARY\t" : "SECOND\t") + Escaped(text);
}
std::string SpeakCharLine(std::string_view character) { return "CHAR\t" + Escaped(character); }
std::string StopLine(SpeechPath path) { return path == SpeechPath::Primary ? "STOP" : "PAUSE"; }

// The sink must not be null: the calls below use it unchecked.
LineOutput::LineOutput(std::shared_ptr<SpeechLineSink> sink, SpeechPath path) : sink_(std::move(sink)), path_(path) {}

void LineOutput::Speak(const std::string& text) { sink_->Append(SpeakLine(path_, text)); }
void LineOutput::SpeakChar(const std::string& character) { sink_->Append(SpeakCharLine(character)); }
bool LineOutput::Stop() {
  sink_->Append(StopLine(path_));
  // The line is written first, whatever the sink then answers.
  return sink_->StopSucceeds(path_);
}
bool LineOutput::Running() const { return sink_->ReaderRunning(path_); }

std::shared_ptr<SpeechLineSink> OpenSpeechLogFile(const std::filesystem::path& file) {
  return std::make_shared<FileLineSink>(file);
}

}  // namespace tesma
