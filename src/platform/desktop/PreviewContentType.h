#pragma once

namespace tarvello::platform {

// What a file's content type conforms to, as far as previewing it goes; unknown when the type
// cannot be read.
enum class PreviewContentType { unknown, pdf, text, sourceCode, other };

} // namespace tarvello::platform
