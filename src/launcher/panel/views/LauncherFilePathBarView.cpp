#include "launcher/panel/views/LauncherFilePathBarView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "launcher/panel/views/LauncherGridButton.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/desktop/FileIcons.h"
#include "platform/fs/Paths.h"
#include "platform/fs/URL.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtFileIconSource.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvello {

namespace P = TarvelloPalette;

namespace {

constexpr int segmentIconSide = 12;
constexpr double stackSpacing = 1;
// The stack reaches 2 pt past the bar on each side.
constexpr double stackOutset = 2;
constexpr double hoverAnimationDuration = 0.16;

std::string standardizedPath(const std::string& url) {
    if (url.starts_with('/')) {
        return platform::URL::fileURL(url).standardized().path();
    }
    const auto parsed = platform::URL::parse(url);
    return parsed && parsed->isFileURL() ? parsed->standardized().path() : std::string();
}

} // namespace

LauncherFilePathSegmentView::LauncherFilePathSegmentView(const std::string& path,
                                                         int compressionResistance, QWidget* parent)
    : QWidget(parent), icon_(new LauncherIconView(this)),
      label_(new LauncherTextLabel(platform::systemFont(10), Qt::AlignLeft,
                                   LauncherTextLabel::Truncation::middle, this)),
      labelCompressionResistance_(compressionResistance) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromStdString(path));
    label_->setText(QString::fromStdString(LauncherFilePathBarView::displayName(path)));
    label_->setTextColor(P::sharedSecondaryLabelColor());
    icon_->setImage(platform::iconQImage(
        platform::FileIconSource::current().iconForFile(path, segmentIconSide)));
}

int LauncherFilePathSegmentView::naturalWidth() const {
    return 2 + segmentIconSide + 3 + label_->sizeHint().width() + 2;
}

int LauncherFilePathSegmentView::minimumWidth() const {
    const QFontMetricsF metrics(label_->font());
    const int ellipsis = static_cast<int>(std::ceil(metrics.horizontalAdvance(QChar(0x2026))));
    return 2 + segmentIconSide + 3 + std::min(ellipsis, label_->sizeHint().width()) + 2;
}

void LauncherFilePathSegmentView::setHovered(bool hovered) {
    if (hovered == isHovered_) {
        return;
    }
    isHovered_ = hovered;
    refreshAppearance();
    if (onHoverChange) {
        onHoverChange();
    }
}

void LauncherFilePathSegmentView::refreshAppearance() {
    label_->setTextColor(P::sharedSecondaryLabelColor());
    background_ = isHovered_
                      ? std::optional(TarvelloSettings::resolvedCGColor(P::sharedFaintLabelColor()))
                      : std::nullopt;
    update();
}

void LauncherFilePathSegmentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLauncherLayer(painter, QRectF(rect()), 4, background_, 0, std::nullopt);
}

void LauncherFilePathSegmentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int top = (height() - segmentIconSide) / 2;
    icon_->setGeometry(2, top, segmentIconSide, segmentIconSide);
    const int labelLeft = 2 + segmentIconSide + 3;
    const int labelHeight = label_->sizeHint().height();
    label_->setGeometry(labelLeft, (height() - labelHeight) / 2,
                        std::max(width() - labelLeft - 2, 0), labelHeight);
}

void LauncherFilePathSegmentView::mousePressEvent(QMouseEvent* event) {
    event->accept(); // taken; the release decides
}

void LauncherFilePathSegmentView::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()) && onClick) {
        onClick();
    }
}

void LauncherFilePathSegmentView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void LauncherFilePathSegmentView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

LauncherFilePathBarView::LauncherFilePathBarView(QWidget* parent) : QWidget(parent) {}

int LauncherFilePathBarView::segmentPriority(int index, int count) {
    return index == count - 1 ? 400 : std::min(250 + index, 399);
}

std::string LauncherFilePathBarView::displayName(const std::string& path) {
    if (path == "/") {
        const QString label = QStorageInfo::root().name();
        return label.isEmpty() ? "Computer" : label.toStdString();
    }
    return platform::lastPathComponent(path);
}

void LauncherFilePathBarView::setURL(const std::optional<std::string>& url) {
    if (!url) {
        if (displayedPath_) {
            displayedPath_.reset();
            rebuildSegments(std::nullopt);
        }
        return;
    }
    const auto path = standardizedPath(*url);
    if (path == displayedPath_) {
        return;
    }
    displayedPath_ = path;
    rebuildSegments(path);
}

void LauncherFilePathBarView::rebuildSegments(const std::optional<std::string>& path) {
    for (auto* view : arrangedViews()) {
        delete view;
    }
    segments_.clear();
    chevrons_.clear();
    widths_.clear();
    if (!path || path->empty()) {
        updateGeometry();
        return;
    }
    const auto folders = ancestorFolderURLs(*path);
    const int count = static_cast<int>(folders.size());
    QPointer<LauncherFilePathBarView> bar(this);
    for (int index = 0; index < count; ++index) {
        if (index > 0) {
            auto* chevron = new LauncherIconView(this);
            chevron->setSymbol(
                platform::SymbolImage::named("chevron.forward", 7, platform::FontWeight::semibold),
                &P::sharedTertiaryLabelColor());
            chevron->show();
            chevrons_.push_back(chevron);
        }
        const auto& folder = folders[static_cast<std::size_t>(index)];
        auto* segment =
            new LauncherFilePathSegmentView(folder, segmentPriority(index, count), this);
        const bool isLast = index == count - 1;
        segment->onClick = [bar, folder, isLast] {
            if (bar && bar->onComponentClick) {
                bar->onComponentClick(folder, isLast);
            }
        };
        segment->onHoverChange = [bar] {
            if (bar) {
                bar->relayoutAnimated();
            }
        };
        segment->show();
        segments_.push_back(segment);
    }
    refreshAppearance();
    applyWidths(fittedWidths());
    updateGeometry();
}

std::vector<QWidget*> LauncherFilePathBarView::arrangedViews() const {
    std::vector<QWidget*> views;
    for (std::size_t index = 0; index < segments_.size(); ++index) {
        if (index > 0) {
            views.push_back(chevrons_[index - 1]);
        }
        views.push_back(segments_[index]);
    }
    return views;
}

namespace {

int chevronWidth(const LauncherIconView& chevron) {
    return chevron.symbol() ? static_cast<int>(std::ceil(chevron.symbol()->size().width())) : 0;
}

} // namespace

QSize LauncherFilePathBarView::sizeHint() const {
    double total = 0;
    for (std::size_t index = 0; index < segments_.size(); ++index) {
        total += segments_[index]->naturalWidth();
        if (index > 0) {
            total += chevronWidth(*chevrons_[index - 1]) + 2 * stackSpacing;
        }
    }
    return {static_cast<int>(std::max(total - 2 * stackOutset, 0.0)), 14};
}

// The natural widths, less what the line lacks, taken from the lowest priorities first.
std::vector<double> LauncherFilePathBarView::fittedWidths() const {
    std::vector<double> widths;
    std::vector<std::size_t> segmentSlots;
    for (std::size_t index = 0; index < segments_.size(); ++index) {
        if (index > 0) {
            widths.push_back(chevronWidth(*chevrons_[index - 1]));
        }
        segmentSlots.push_back(widths.size());
        widths.push_back(segments_[index]->naturalWidth());
    }
    if (widths.empty()) {
        return widths;
    }
    const double spacing = stackSpacing * static_cast<double>(widths.size() - 1);
    double lacking =
        std::accumulate(widths.begin(), widths.end(), spacing) - (width() + 2 * stackOutset);
    std::vector<std::size_t> order(segments_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return segments_[a]->currentCompressionResistance() <
               segments_[b]->currentCompressionResistance();
    });
    for (std::size_t index : order) {
        if (lacking <= 0) {
            break;
        }
        auto& slot = widths[segmentSlots[index]];
        const double give = std::min(lacking, slot - segments_[index]->minimumWidth());
        if (give > 0) {
            slot -= give;
            lacking -= give;
        }
    }
    return widths;
}

void LauncherFilePathBarView::applyWidths(const std::vector<double>& widths) {
    widths_ = widths;
    const auto views = arrangedViews();
    double x = -stackOutset;
    for (std::size_t index = 0; index < views.size() && index < widths.size(); ++index) {
        const int viewWidth = static_cast<int>(std::round(widths[index]));
        const bool isChevron = index % 2 == 1;
        const int viewHeight = isChevron ? viewWidth : height();
        views[index]->setGeometry(static_cast<int>(std::round(x)), (height() - viewHeight) / 2,
                                  viewWidth, viewHeight);
        x += widths[index] + stackSpacing;
    }
}

void LauncherFilePathBarView::relayoutAnimated() {
    const auto from = widths_;
    const auto to = fittedWidths();
    if (from.size() != to.size()) {
        applyWidths(to);
        return;
    }
    QPointer<LauncherFilePathBarView> bar(this);
    platform::Animation animation;
    animation.key = "segment-widths";
    animation.keyPath = "bounds.size.width";
    animation.duration = hoverAnimationDuration;
    animation.timingCurve = platform::TimingCurve::easeOut();
    animation.apply = [bar, from, to](double progress) {
        if (!bar) {
            return;
        }
        std::vector<double> widths(to.size());
        for (std::size_t index = 0; index < to.size(); ++index) {
            widths[index] = from[index] + (to[index] - from[index]) * progress;
        }
        bar->applyWidths(widths);
    };
    platform::Animator::shared().add(*this, std::move(animation));
}

void LauncherFilePathBarView::refreshAppearance() {
    for (auto* segment : segments_) {
        segment->refreshAppearance();
    }
    for (auto* chevron : chevrons_) {
        chevron->update();
    }
}

void LauncherFilePathBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidths(fittedWidths());
}

void LauncherFilePathBarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshAppearance();
    }
}

} // namespace tarvello
