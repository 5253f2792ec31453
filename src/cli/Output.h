#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <vector>

namespace korvane {

// Writes `rows` to stdout, the first being the header: each column as wide
// as its widest cell (counted in characters of UTF-8 text), two blanks
// between columns, no padding after the last one. A row shorter than the
// header runs its last cell on over the columns it lacks, a note within the
// table: that cell widens no column.
void PrintTable(const std::vector<std::vector<std::string>>& rows);

// Writes one line of text to stdout.
void PrintLine(const std::string& text);

// Writes `object` to stdout as indented JSON. Numbers are written in the
// shortest form that reads back as the same binary64 value.
void PrintJson(const QJsonObject& object);

// Writes `elements`, each a JSON text of one line, to stdout as one JSON
// array, an element a line.
void PrintJsonArray(const std::vector<std::string>& elements);

// A text of the program (bytes, UTF-8 by convention) as a JSON string.
QJsonValue JsonText(const std::string& text);

} // namespace korvane
