#include <gtest/gtest.h>

#include <QMainWindow>

TEST(ShellSkeleton, WidgetsRunOffscreen) {
  QMainWindow window;
  window.setWindowTitle("Tarvo");
  window.show();
  EXPECT_EQ(window.windowTitle(), "Tarvo");
}
