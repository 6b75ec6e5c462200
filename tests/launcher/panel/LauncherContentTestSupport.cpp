#include "LauncherContentTestSupport.h"

#include <cerrno>

namespace tarvello::testing {

namespace {

std::shared_ptr<KeyboardLayerServices>
servicesWithTracker(std::shared_ptr<CountingFocusTracker> tracker) {
    auto services = std::make_shared<KeyboardLayerServices>();
    services->focusTracker = std::move(tracker);
    return services;
}

LauncherApplicationItem application(int number) {
    const auto name = "App " + std::to_string(100 + number);
    return {.name = name,
            .target =
                LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
}

} // namespace

ContentWorld::ContentWorld() : keyboardServices(servicesWithTracker(tracker)) {
    for (const char* name : {"Desktop", "Documents", "Downloads"}) {
        fileSystem->failOpen(home.makeFolder(name), EACCES);
    }
    env.process().setEnvironmentValue("HOME", home.path());
    LauncherPanelContentModel::Hooks hooks;
    hooks.restoreFirstResponder = [this] { interaction.restoreFirstResponder(); };
    hooks.closeQuickLookPreview = [this] { interaction.closeQuickLookPreview(); };
    hooks.reloadSidebar = [this] { host.reloadSidebar(); };
    model.setHooks(std::move(hooks));
}

void ContentWorld::present(int applications, int files) {
    std::vector<LauncherApplicationItem> apps;
    for (int index = 0; index < applications; ++index)
        apps.push_back(application(index));
    std::vector<LauncherRecentItem> recent;
    for (int index = 0; index < files; ++index)
        recent.push_back(recentFile(index));
    interaction.prepareForPresentation();
    model.applySnapshot(std::move(apps), std::move(recent), false);
    env.scheduler().runUntilIdle(); // the applications are prepared off the main thread
}

LauncherKeyEvent key(platform::VirtualKeyCode code, platform::ModifierFlags flags,
                     std::string characters) {
    LauncherKeyEvent event;
    event.keyCode = code;
    event.modifierFlags = flags;
    event.charactersIgnoringModifiers = characters;
    event.characters = std::move(characters);
    return event;
}

LauncherRecentItem recentFile(int number) {
    const auto name = "file" + std::to_string(100 + number);
    return {.title = name, .url = "/nonexistent/files/" + name + ".txt"};
}

} // namespace tarvello::testing
