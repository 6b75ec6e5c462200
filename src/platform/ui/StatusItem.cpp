#include "platform/ui/StatusItem.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tarvello::platform {

namespace {

class QtStatusItem final : public StatusItem {
public:
    explicit QtStatusItem(const std::string& autosaveName) {
        icon_.setObjectName(QString::fromStdString(autosaveName));
        QObject::connect(&icon_, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger && action_) {
                                 action_();
                             }
                         });
    }
    void setImage(const QImage& image) override {
        image_ = image;
        refresh();
    }
    void setDimmed(bool dimmed) override {
        dimmed_ = dimmed;
        refresh();
    }
    void setToolTip(const std::string& text) override {
        icon_.setToolTip(QString::fromStdString(text));
    }
    void setAccessibility(const StatusItemAccessibility& texts) override { texts_ = texts; }
    void setAction(std::function<void()> action) override { action_ = std::move(action); }

private:
    void refresh() {
        if (image_.isNull()) {
            icon_.hide();
            return;
        }
        QImage shown = image_;
        if (dimmed_) {
            shown.fill(Qt::transparent);
            QPainter painter(&shown);
            painter.setOpacity(0.4);
            painter.drawImage(0, 0, image_);
        }
        icon_.setIcon(QIcon(QPixmap::fromImage(shown)));
        icon_.show();
    }

    QSystemTrayIcon icon_;
    QImage image_;
    bool dimmed_ = false;
    StatusItemAccessibility texts_;
    std::function<void()> action_;
};

class RecordedItem final : public StatusItem {
public:
    explicit RecordedItem(std::shared_ptr<RecordingStatusBar::Item> item)
        : item_(std::move(item)) {}
    ~RecordedItem() override {
        item_->removed = true;
        item_->action = nullptr;
    }
    void setImage(const QImage& image) override { item_->image = image; }
    void setDimmed(bool dimmed) override { item_->dimmed = dimmed; }
    void setToolTip(const std::string& text) override { item_->toolTip = text; }
    void setAccessibility(const StatusItemAccessibility& texts) override {
        item_->accessibility = texts;
    }
    void setAction(std::function<void()> action) override { item_->action = std::move(action); }

private:
    std::shared_ptr<RecordingStatusBar::Item> item_;
};

} // namespace

ServiceSlot<StatusBar>& StatusBar::serviceSlot() {
    static ServiceSlot<StatusBar> slot([] { return std::make_shared<QtStatusBar>(); });
    return slot;
}

std::unique_ptr<StatusItem> QtStatusBar::makeSquareItem(const std::string& autosaveName) {
    return std::make_unique<QtStatusItem>(autosaveName);
}

std::unique_ptr<StatusItem> RecordingStatusBar::makeSquareItem(const std::string& autosaveName) {
    auto item = std::make_shared<Item>();
    item->autosaveName = autosaveName;
    items_.push_back(item);
    return std::make_unique<RecordedItem>(item);
}

} // namespace tarvello::platform
