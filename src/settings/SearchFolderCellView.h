#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace tarvello {

class SettingsLabel;

// A row of the Search tab's lists, 40 points high: a 24-point icon, the title with a subtitle
// under it, and a detail text at the right ("No Access").
class SearchFolderCellView final : public QWidget {
public:
    static constexpr int rowHeight = 40;

    explicit SearchFolderCellView(QWidget* parent = nullptr);

    void configure(const QPixmap& icon, const std::string& title, const std::string& subtitle,
                   const std::string& detail);

    // The label colours for the appearance of the window the cell now lies in.
    void refreshColors();

    SettingsLabel& titleLabel() { return *titleLabel_; }
    SettingsLabel& subtitleLabel() { return *subtitleLabel_; }
    SettingsLabel& detailLabel() { return *detailLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();

    QLabel* iconView_ = nullptr;
    SettingsLabel* titleLabel_ = nullptr;
    SettingsLabel* subtitleLabel_ = nullptr;
    SettingsLabel* detailLabel_ = nullptr;
};

} // namespace tarvello
