#include "launcher/catalog/LauncherSidebarTooltipText.h"

#include "platform/text/Trimming.h"

namespace tarvello {

std::optional<std::string> joinedDisplayLines(std::string_view title, std::string_view detail,
                                              bool isTitleTruncated) {
    const auto trimmedTitle = platform::trimmingWhitespaceAndNewlines(title);
    auto trimmedDetail = platform::trimmingWhitespaceAndNewlines(detail);
    if (isTitleTruncated && !trimmedTitle.empty()) {
        return trimmedDetail.empty() ? trimmedTitle : trimmedTitle + "\n" + trimmedDetail;
    }
    if (trimmedDetail.empty()) {
        return std::nullopt;
    }
    return trimmedDetail;
}

} // namespace tarvello
