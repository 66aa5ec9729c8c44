// The GUI tests need a QApplication for their whole run. Listing them does not: ctest
// lists them before it runs anything, also where there is no display at all.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // only prints the names
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
