#pragma once

#include "ui/RowState.h"

#include <QIcon>

namespace korvane {

// The pictures of the actions by their numbers: 0 Exit, 2 Views, 4 Delete
// Task, 6 Properties (also the notification-area icon), 8 New Task.
QIcon ActionPicture(int number);

// The picture of a row in `state`, in every view style: a calendar with a
// red dot while its line records continuously, with sound bars while it
// records by voice, with an empty ring while idle; greyed with a "no" sign
// when the event never records, with a red "!" when its record is damaged.
QIcon RowPicture(RowState state);

// Picture of a row whose event fights with another event over its line: the
// row picture with a warning sign.
QIcon OverlapPicture();

} // namespace korvane
