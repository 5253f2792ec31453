#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// How many bytes of `text` fit into a field of `width` bytes: the whole text
// when it fits, else `width` cut back to the start of a UTF-8 sequence that
// would otherwise be split.
std::size_t FixedTextLength(std::string_view text, std::size_t width);

// Stores `text` into a fixed-width text field: cut to the field, the rest
// zero-filled. A text that fills the field has no terminating zero.
template <std::size_t N>
void SetFixedText(std::array<char, N>& field, std::string_view text)
{
    const std::size_t length = FixedTextLength(text, N);
    field.fill('\0');
    text.copy(field.data(), length);
}

// The text of a fixed-width field: up to its first zero byte or its end,
// never further.
template <std::size_t N>
std::string GetFixedText(const std::array<char, N>& field)
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field.data(), length);
}

} // namespace korvane
