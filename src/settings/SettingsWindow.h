#pragma once

#include "platform/ui/KeyInput.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace tarvello {

// The settings window: an optional toolbar over one content view, with the content's size
// fixed between a minimum and a maximum (the content size excludes the toolbar). It handles the
// settings keys before its controls: the views' key equivalents, text editing commands by key
// code, Command-W, then the tab shortcuts. Its delegate hears what the window does.
class SettingsWindow final : public QWidget {
public:
    struct Delegate {
        // Answers whether a close may hide the window.
        std::function<bool()> shouldClose;
        std::function<void()> didBecomeKey;
        std::function<void()> didResignKey;
        std::function<void()> willClose;
        std::function<void()> didMiniaturize;
        std::function<void()> didDeminiaturize;
    };

    SettingsWindow();
    ~SettingsWindow() override;

    Delegate delegate;
    // Answers whether it handled the key; installed by the controller.
    std::function<bool(const platform::KeyInput&)> performTabShortcut;

    // Shows `content` (and `toolbar` above it, or none) and hides the views shown before; every
    // view shown once stays a child of the window.
    void setContent(QWidget* content, QWidget* toolbar = nullptr);
    QWidget* content() const { return content_; }
    QWidget* toolbar() const { return toolbar_; }

    QSize contentSize() const;
    QSize contentMinSize() const { return contentMin_; }
    QSize contentMaxSize() const { return contentMax_; }
    void setContentMinSize(QSize size);
    void setContentMaxSize(QSize size);
    // Kept within the minimum and maximum; the top-left corner stays where it is.
    void setContentSize(QSize size);
    bool isResizable() const { return contentMin_ != contentMax_; }

    bool isMiniaturizable() const;
    void setMiniaturizable(bool miniaturizable);
    bool isMiniaturized() const { return isMinimized(); }
    void deminiaturize();
    // Horizontally centred on the main display, a little above its middle.
    void center();

    // The window's key handling; true when the key was used.
    bool performKeyEquivalent(const platform::KeyInput& key);
    // Command-A, -X, -C, -V, -Z and Shift-Command-Z in a text field being edited.
    bool performFieldEditorCommand(const platform::KeyInput& key);
    // What the close button does: asks the delegate, then hides the window.
    void performClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool performViewKeyEquivalent(const platform::KeyInput& key);
    void applySizeLimits();
    void layOutContent();
    int toolbarHeight() const;

    QPointer<QWidget> content_;
    QPointer<QWidget> toolbar_;
    QSize contentMin_{500, 536};
    QSize contentMax_{500, 536};
    bool wasMinimized_ = false;
    bool wasActive_ = false;
};

} // namespace tarvello
