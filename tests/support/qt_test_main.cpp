#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // Test listing runs the program outside ctest's environment too.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
