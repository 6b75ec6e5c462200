#include "settings/SearchFolderCellView.h"

#include "foundation/TarvelloPalette.h"
#include "settings/SettingsControls.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace tarvello {

namespace {

constexpr int iconSide = 24;

void setElidedText(SettingsLabel& label, const std::string& text, Qt::TextElideMode mode,
                   int width) {
    auto full = QString::fromStdString(text);
    label.setText(QFontMetrics(label.font()).elidedText(full, mode, std::max(width, 0)));
    label.setToolTip(label.text() == full ? QString() : full);
    label.setProperty("fullText", full);
}

} // namespace

SearchFolderCellView::SearchFolderCellView(QWidget* parent) : QWidget(parent) {
    iconView_ = new QLabel(this);
    iconView_->setAlignment(Qt::AlignCenter);
    titleLabel_ = new SettingsLabel("", platform::systemFont(13), this);
    subtitleLabel_ = new SettingsLabel("", platform::systemFont(11), this);
    subtitleLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    detailLabel_ = new SettingsLabel("", platform::systemFont(11), this);
    detailLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    detailLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SearchFolderCellView::configure(const QPixmap& icon, const std::string& title,
                                     const std::string& subtitle, const std::string& detail) {
    iconView_->setPixmap(icon);
    titleLabel_->setProperty("fullText", QString::fromStdString(title));
    subtitleLabel_->setProperty("fullText", QString::fromStdString(subtitle));
    subtitleLabel_->setHidden(subtitle.empty());
    detailLabel_->setText(QString::fromStdString(detail));
    layoutSubviews();
}

void SearchFolderCellView::refreshColors() {
    for (auto* label : {titleLabel_, subtitleLabel_, detailLabel_}) {
        label->refreshColor();
    }
}

void SearchFolderCellView::resizeEvent(QResizeEvent*) {
    layoutSubviews();
}

void SearchFolderCellView::layoutSubviews() {
    const int height = this->height();
    iconView_->setGeometry(8, (height - iconSide) / 2, iconSide, iconSide);
    auto detail = preferredSize(*detailLabel_);
    detailLabel_->setGeometry(width() - 10 - detail.width(), (height - detail.height()) / 2,
                              detail.width(), detail.height());
    const int textLeft = 8 + iconSide + 8;
    const int textRight = detailLabel_->text().isEmpty() ? width() - 10 : detailLabel_->x() - 8;
    const int textWidth = textRight - textLeft;
    setElidedText(*titleLabel_, titleLabel_->property("fullText").toString().toStdString(),
                  Qt::ElideRight, textWidth);
    setElidedText(*subtitleLabel_, subtitleLabel_->property("fullText").toString().toStdString(),
                  Qt::ElideMiddle, textWidth);
    auto title = preferredSize(*titleLabel_);
    auto subtitle = preferredSize(*subtitleLabel_);
    // One line centred when there is no subtitle; otherwise title 4 points from the top.
    int titleTop = subtitleLabel_->isHidden() ? (height - title.height()) / 2 : 4;
    titleLabel_->setGeometry(textLeft, titleTop, std::min(title.width(), textWidth),
                             title.height());
    subtitleLabel_->setGeometry(textLeft, titleLabel_->geometry().bottom() + 1 + 1,
                                std::min(subtitle.width(), textWidth), subtitle.height());
}

} // namespace tarvello
