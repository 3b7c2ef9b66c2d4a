// The Qt tests' one gtest main lives in tests/support; test folders that
// still list this file get that main. New ones link zm_qt_test_main.
#include "../support/QtTestMain.cpp"
