#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("テスマ2"));
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
