#pragma once

#include <QIcon>

namespace korvane {

// The pictures of the actions by their numbers: 0 Exit, 2 Views, 4 Delete
// Task, 6 Properties (also the notification-area icon), 8 New Task.
QIcon ActionPicture(int number);

// Picture 0 of the rows, shown by every row in every view style.
QIcon RowPicture();

// Picture of a row whose event fights with another event over its line: the
// row picture with a warning sign.
QIcon OverlapPicture();

} // namespace korvane
