/*
 * Writes command output to stdout: text tables aligned by UTF-8 character counts, single lines, Qt
 * JSON objects, and JSON arrays assembled from element texts that are already serialized. All
 * output goes through the one fwrite helper.
 */
#include "cli/Output.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace korvane {
namespace {

std::size_t Characters(const std::string& text)
{
    // Continuation bytes of UTF-8 do not begin a character.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void Write(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

void PrintTable(const std::vector<std::vector<std::string>>& rows)
{
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        // A row shorter than the header leaves its last cell out of the width count. So a two-cell
        // row under a five-column header sizes only column 0.
        const std::size_t sized = !row.empty() && row.size() < columns ? row.size() - 1 : row.size();
        for (std::size_t column = 0; column < sized; ++column)
            widths[column] = std::max(widths[column], Characters(row[column]));
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            // Each cell but the last is padded to its column's width plus the two-blank gap; the
            // last cell gets no padding.
            if (column + 1 < row.size())
                line.append(widths[column] - Characters(row[column]) + 2, ' ');
        }
        // Empty trailing cells leave blanks, which are cut here. An all-blank line gives npos, and
        // npos + 1 wraps to 0, which empties the line.
        line.erase(line.find_last_not_of(' ') + 1);
        Write(line + '\n');
    }
}

void PrintLine(const std::string& text)
{
    Write(text + '\n');
}

void PrintJson(const QJsonObject& object)
{
    Write(QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString());
}

void PrintJsonArray(const std::vector<std::string>& elements)
{
    std::string text = "[";
    for (std::size_t index = 0; index < elements.size(); ++index)
        text += (index == 0 ? "\n" : ",\n") + elements[index];
    Write(text + (elements.empty() ? "]\n" : "\n]\n"));
}

QJsonValue JsonText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace korvane
