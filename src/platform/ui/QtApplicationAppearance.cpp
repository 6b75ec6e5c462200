#include "platform/ui/QtApplicationAppearance.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/SymbolFontFile.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace tarvello::platform {

namespace {

constexpr const char* appearanceProperty = "tarvelloAppearance";

QVariant propertyValue(std::optional<Appearance> appearance) {
    if (!appearance) {
        return {};
    }
    return QString(*appearance == Appearance::dark ? "dark" : "light");
}

std::optional<Appearance> appearanceFromProperty(const QVariant& value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString() == "dark" ? Appearance::dark : Appearance::light;
}

} // namespace

QtApplicationAppearance::QtApplicationAppearance() : lastSystem_(systemAppearance()) {
    qApp->installEventFilter(this);
}

QtApplicationAppearance::~QtApplicationAppearance() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

Appearance QtApplicationAppearance::effectiveAppearance() const {
    return forced_.value_or(systemAppearance());
}

bool QtApplicationAppearance::canProvide(Appearance) const {
    return true;
}

void QtApplicationAppearance::setForcedAppearance(std::optional<Appearance> appearance) {
    auto before = effectiveAppearance();
    forced_ = appearance;
    qApp->setProperty(appearanceProperty, propertyValue(appearance));
    for (auto* window : QApplication::topLevelWidgets()) {
        setWindowAppearance(*window, appearance);
    }
    postIfChanged(before);
}

std::optional<Appearance> QtApplicationAppearance::forcedAppearance() const {
    return forced_;
}

void QtApplicationAppearance::setWindowAppearance(QWidget& window,
                                                  std::optional<Appearance> appearance) {
    window.setProperty(appearanceProperty, propertyValue(appearance));
    // An empty palette drops the window's own colours, so it follows the application again.
    window.setPalette(appearance ? paletteFor(*appearance) : QPalette());
}

std::optional<Appearance> QtApplicationAppearance::windowAppearance(const QWidget& window) {
    return appearanceFromProperty(window.property(appearanceProperty));
}

bool QtApplicationAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
        auto before = forced_.value_or(lastSystem_);
        lastSystem_ = systemAppearance();
        postIfChanged(before);
    } else if (event->type() == QEvent::Polish && forced_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && !widget->property(appearanceProperty).isValid()) {
            setWindowAppearance(*widget, forced_);
        }
    }
    return false;
}

Appearance QtApplicationAppearance::systemAppearance() const {
    return appearanceOfPalette(QGuiApplication::palette());
}

void QtApplicationAppearance::postIfChanged(Appearance before) {
    auto after = effectiveAppearance();
    if (after != before) {
        const ApplicationAppearance* service = this;
        NotificationCenter::defaultCenter().post(effectiveAppearanceDidChangeNotification, service,
                                                 {{appearanceKey, after}});
    }
}

Appearance widgetAppearance(const QWidget& widget) {
    for (const QWidget* view = &widget; view != nullptr;
         view = view->isWindow() ? nullptr : view->parentWidget()) {
        // Asked on every paint: a widget without dynamic properties, as most are, is passed over
        // without looking the name up among every property its classes declare.
        if (view->dynamicPropertyNames().isEmpty()) {
            continue;
        }
        if (auto own = appearanceFromProperty(view->property(appearanceProperty))) {
            return *own;
        }
    }
    return ApplicationAppearance::current().effectiveAppearance();
}

std::shared_ptr<QtApplicationAppearance> installQtApplicationAppearance() {
    auto appearance = std::make_shared<QtApplicationAppearance>();
    ApplicationAppearance::serviceSlot().replace(appearance);
    // The bar's first paint draws symbols: their font is read from disk now, off this thread.
    static const DispatchQueue fontReading("symbol font reading", DispatchQueue::Kind::serial,
                                           QualityOfService::userInitiated);
    SymbolFontFile::installed().readInBackground(fontReading);
    return appearance;
}

} // namespace tarvello::platform
