// A window whose timer slot loses a block, run under LeakSanitizer with the project's suppressions:
// the leak must be reported although Qt's event loop lies below the slot on the stack. A suppression
// of a whole Qt library would hide it.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstddef>

namespace {

constexpr std::size_t kLostBytes = 4321;

// Written and cleared, so that the block is neither optimised away nor left reachable.
void* volatile lastBlock = nullptr;

class LeakingWindow : public QWidget {
 public:
  LeakingWindow() {
    QTimer::singleShot(0, this, &LeakingWindow::LeakInSlot);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  void LeakInSlot() {
    lastBlock = new char[kLostBytes];
    lastBlock = nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  LeakingWindow window;
  window.show();
  return app.exec();
}
