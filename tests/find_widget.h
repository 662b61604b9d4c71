#pragma once
// Finding a control by the object name its window gives it, as the GUI tests do everywhere.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace varnel::testing {

// The child of `parent` of type T named `name`; the test fails (and gets null) when there is none.
template <typename T>
T* find_widget(const QObject* parent, const char* name) {
  T* w = parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace varnel::testing
