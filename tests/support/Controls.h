#pragma once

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

} // namespace korvane::test
