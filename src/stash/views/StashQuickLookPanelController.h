#pragma once

#include "platform/fs/URL.h"
#include "platform/text/UUID.h"
#include "stash/StashQuickLookPreview.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPushButton;

namespace tarvello {

namespace platform {
class PreviewView;
}

// A Stash row the panel can walk from: moves the keyboard focus by `step` rows and previews the
// newly focused item; false when the focus did not move.
class StashQuickLookSource {
public:
    virtual ~StashQuickLookSource() = default;
    virtual bool moveFocusAndPreview(int step) = 0;
};

// A view that shows a web page; none exists here, so links beep unless a test gives one.
class StashWebView {
public:
    virtual ~StashWebView() = default;
    virtual QWidget& widget() = 0;
    virtual void load(const platform::URL& url) = 0;
    virtual void stopLoading() = 0;
};

// The panel's content: the hosted preview fills it below the header with the "Open" button.
class StashQuickLookContainerView final : public QWidget {
public:
    explicit StashQuickLookContainerView(QWidget* parent = nullptr);

    QWidget& contentContainerView() { return *content_; }
    QWidget* hostedView() const { return hosted_; }
    void host(QWidget* view);
    void clearHostedView();
    QPushButton& openButton() { return *openButton_; }
    // "Open with <name>", or "Open" without one; 112 to 220 points wide.
    void setDefaultApplicationName(const std::optional<std::string>& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_ = nullptr;
    QPointer<QWidget> hosted_;
    QPushButton* openButton_ = nullptr;
};

// The one floating Quick Look panel of the Stash: a preview of one item at a time, made on
// first use and thrown away on every close. Escape closes it; Up and Down walk the list that
// asked. Main thread.
class StashQuickLookPanelController final : public QObject {
public:
    static StashQuickLookPanelController& shared();
    // Makes the web view of links; empty or answering null: links beep.
    static std::function<std::unique_ptr<StashWebView>()>& webViewFactory();

    void show(const StashQuickLookPreview& preview, QWidget* sourceView);
    void closeIfShowing(const platform::UUID& itemID, const platform::URL& url);
    void close();
    void openCurrentURL();

    QWidget* panel() const { return panel_; }
    StashQuickLookContainerView* containerView() const { return container_; }
    platform::PreviewView* previewView() const { return previewView_.get(); }
    StashWebView* webView() const { return webView_.get(); }
    const std::optional<platform::UUID>& currentItemID() const { return currentItemID_; }
    const std::optional<platform::URL>& currentOpenURL() const { return currentOpenURL_; }

    // The panel's size on a screen with this visible size.
    static QSize panelSize(QSize visibleSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensurePanel();
    platform::PreviewView* ensurePreviewView(const platform::URL& url,
                                             const std::optional<std::string>& shownText);
    StashWebView* ensureWebView();
    void removePreviewView();
    void removeWebView();
    void placePanel(QWidget* sourceView);
    void tearDown();
    void beep() const;

    QPointer<QWidget> panel_;
    StashQuickLookContainerView* container_ = nullptr;
    std::unique_ptr<platform::PreviewView> previewView_;
    std::unique_ptr<StashWebView> webView_;
    std::optional<platform::UUID> currentItemID_;
    std::optional<platform::URL> currentOpenURL_;
    QPointer<QWidget> sourceItemView_;
    bool isTearingDown_ = false;
};

} // namespace tarvello
