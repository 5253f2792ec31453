#include "platform/FixedText.h"

namespace korvane {
namespace {

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `lead` begins, or 0 when it begins none.
std::size_t SequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

std::size_t FixedTextLength(std::string_view text, std::size_t width)
{
    if (text.size() <= width)
        return text.size();
    // Find the start of the sequence that the cut runs into; it has at most
    // three continuation bytes before the cut.
    std::size_t start = width;
    while (start > 0 && width - start < 3 && IsContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[start]));
    // Bytes that are not well-formed UTF-8 are cut where they fall.
    return start < width && length != 0 && start + length > width ? start : width;
}

} // namespace korvane
