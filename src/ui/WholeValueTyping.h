#pragma once

class QDateTimeEdit;

namespace korvane {

// Lets `picker` take a whole value typed over its selected text, such as
// "08:00:00" after select-all. A date-time edit checks every keystroke as a
// change of one section and refuses the first character of a whole value,
// since "0" alone matches no section layout; so what is typed over the whole
// text is collected here and set as the edit's text as it grows, and the
// picker takes the value once the text reads as one in its display format.
// A text that never does is dropped when the picker is left, as any bad edit.
void AcceptWholeTypedValues(QDateTimeEdit& picker);

} // namespace korvane
