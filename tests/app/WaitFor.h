#pragma once
// Waits for a condition while the Qt event loop runs, and fails the
// GoogleTest test when it does not come true in time. (Qt's QTRY_* macros
// only record a Qt Test failure and return, which GoogleTest never sees.)
#include <gtest/gtest.h>

#include <QTest>

#define ZM_WAIT_FOR(condition, timeoutMs) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, (timeoutMs))) << "waited for: " #condition
