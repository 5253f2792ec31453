#pragma once

#include <QPushButton>
#include <QWidget>

namespace korvane::test {

// The child control `name` of a dialog; a missing one ends the test run.
template <typename T>
T* Control(QWidget& dialog, const char* name)
{
    T* control = dialog.findChild<T*>(name);
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// Clicks the push button `name` of a dialog.
inline void Click(QWidget& dialog, const char* name)
{
    Control<QPushButton>(dialog, name)->click();
}

} // namespace korvane::test
