#pragma once

#include <chrono>

namespace tesma {

// The program's only source of the current time, so tests can fix it.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
};

class SystemClock : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that shows what the test set and moves only when told.
class FixedClock : public Clock {
 public:
  explicit FixedClock(TimePoint now) : now_(now) {}
  TimePoint Now() const override { return now_; }
  void Set(TimePoint now) { now_ = now; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  TimePoint now_;
};

// The local civil date and time of a time point.
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday
};
LocalDateTime ToLocal(Clock::TimePoint t);
// The time point of a local civil date and time.
Clock::TimePoint FromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace tesma
