#pragma once

#include <string>

namespace tarvello::testing {

// Sanitizer options for a child program whose report must come out whole: a report names its
// frames through a symbolizer process, which is slow enough that a child ending meanwhile (its
// main thread leaving while another thread reports) cuts the report after its first line.
// Unnamed frames are written at once and named afterwards by `withNamedFrames`.
std::string withUnnamedFrames(std::string sanitizerOptions);

// The text with each unnamed frame "(module+0xoffset)" followed by its function and source
// line, as the symbolizer names them; the text as it was when no symbolizer is found.
std::string withNamedFrames(const std::string& text);

} // namespace tarvello::testing
