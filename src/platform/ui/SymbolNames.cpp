#include "platform/ui/SymbolNames.h"

#include <algorithm>
#include <array>

namespace tarvello::platform {

namespace {

constexpr auto byName = [](const SymbolName& a, const SymbolName& b) { return a.name < b.name; };

// Add new names in their sorted place.
constexpr std::array<SymbolName, 102> table{{
    {"airpods", 0xf003, "earbuds"},
    {"airpodspro", 0xf003, "earbuds"},
    {"airpodspro.chargingcase.wireless.fill", 0xf004, "earbuds_battery"},
    {"app", 0xe5c3, "apps"},
    {"app.fill", 0xe047, "stop"},
    {"arrow.triangle.2.circlepath", 0xe627, "sync"},
    {"arrow.up.and.down", 0xea16, "height"},
    {"arrow.up.arrow.down", 0xe0c3, "import_export"},
    {"arrow.up.doc.fill", 0xe9fc, "upload_file"},
    {"arrow.up.forward", 0xf1e1, "north_east"},
    {"arrow.up.forward.app", 0xe89e, "open_in_new"},
    {"arrow.up.left.and.arrow.down.right", 0xf1ce, "open_in_full"},
    {"arrow.up.right.square", 0xe89e, "open_in_new"},
    {"battery.0percent", 0xe19c, "battery_alert"},
    {"battery.100percent", 0xe1a4, "battery_full"},
    {"battery.25percent", 0xebd9, "battery_1_bar"},
    {"calendar", 0xe935, "calendar_today"},
    {"calendar.badge.clock", 0xf1bb, "pending_actions"},
    {"calendar.badge.exclamationmark", 0xe615, "event_busy"},
    {"camera.viewfinder", 0xe3b4, "center_focus_strong"},
    {"character.cursor.ibeam", 0xe262, "text_fields"},
    {"checklist", 0xe6b1, "checklist"},
    {"checklist.checked", 0xf0c5, "fact_check"},
    {"checkmark.square", 0xe834, "check_box"},
    {"chevron.down", 0xe5cf, "expand_more"},
    {"chevron.forward", 0xe5cc, "chevron_right"},
    {"chevron.left", 0xe5cb, "chevron_left"},
    {"chevron.right", 0xe5cc, "chevron_right"},
    {"circle.circle", 0xe837, "radio_button_checked"},
    {"circle.dashed", 0xe836, "radio_button_unchecked"},
    {"clock.arrow.circlepath", 0xe889, "history"},
    {"clock.fill", 0xe8b5, "schedule"},
    {"computermouse.fill", 0xe323, "mouse"},
    {"cpu.fill", 0xe322, "memory"},
    {"curlybraces.square.fill", 0xead3, "data_object"},
    {"cursorarrow.click", 0xe762, "ads_click"},
    {"display", 0xe30c, "desktop_windows"},
    {"doc", 0xe24d, "insert_drive_file"},
    {"doc.fill", 0xe24d, "insert_drive_file"},
    {"doc.on.clipboard", 0xe14f, "content_paste"},
    {"doc.on.doc.fill", 0xe173, "file_copy"},
    {"doc.richtext", 0xe873, "description"},
    {"doc.text.fill", 0xef42, "article"},
    {"document.on.document.fill", 0xe14d, "content_copy"},
    {"dot.radiowaves.left.and.right", 0xe1a7, "bluetooth"},
    {"envelope.fill", 0xe158, "mail"},
    {"exclamationmark.bubble", 0xe87f, "feedback"},
    {"exclamationmark.circle.fill", 0xe000, "error"},
    {"exclamationmark.triangle.fill", 0xe002, "warning"},
    {"externaldrive.badge.questionmark", 0xe339, "device_unknown"},
    {"externaldrive.fill", 0xe1e0, "usb"},
    {"eye.fill", 0xe8f4, "visibility"},
    {"eye.slash.fill", 0xe8f5, "visibility_off"},
    {"face.smiling", 0xe7f2, "mood"},
    {"flag.fill", 0xe153, "flag"},
    {"folder.badge.plus", 0xe2cc, "create_new_folder"},
    {"folder.fill", 0xe2c7, "folder"},
    {"gauge.with.dots.needle.67percent", 0xe9e4, "speed"},
    {"gearshape", 0xe8b8, "settings"},
    {"gearshape.fill", 0xe8b8, "settings"},
    {"headphones", 0xf01f, "headphones"},
    {"info.circle", 0xe88f, "info_outline"},
    {"info.circle.fill", 0xe88e, "info"},
    {"internaldrive.fill", 0xe1db, "storage"},
    {"keyboard", 0xe312, "keyboard"},
    {"keyboard.fill", 0xe312, "keyboard"},
    {"line.3.horizontal", 0xe5d2, "menu"},
    {"link", 0xe157, "link"},
    {"lock.fill", 0xe897, "lock"},
    {"lock.open", 0xe898, "lock_open"},
    {"lock.open.fill", 0xe898, "lock_open"},
    {"macwindow", 0xe069, "web_asset"},
    {"macwindow.badge.minus", 0xe067, "remove_from_queue"},
    {"magicmouse.fill", 0xe323, "mouse"},
    {"magnifyingglass", 0xe8b6, "search"},
    {"memorychip.fill", 0xe30d, "developer_board"},
    {"menubar.rectangle", 0xe051, "web"},
    {"minus", 0xe15b, "remove"},
    {"note.text", 0xe06f, "note"},
    {"photo.fill", 0xe410, "photo"},
    {"photo.on.rectangle.angled", 0xe413, "photo_library"},
    {"play.circle.fill", 0xe038, "play_circle_filled"},
    {"plus", 0xe145, "add"},
    {"plus.forwardslash.minus", 0xea5f, "calculate"},
    {"record.circle.fill", 0xe061, "fiber_manual_record"},
    {"rectangle.and.hand.point.up.left.fill", 0xe913, "touch_app"},
    {"slider.horizontal.3", 0xe429, "tune"},
    {"sparkles", 0xe65f, "auto_awesome"},
    {"square.grid.2x2", 0xe5c3, "apps"},
    {"square.grid.2x2.fill", 0xe5c3, "apps"},
    {"star.fill", 0xe838, "star"},
    {"sun.max", 0xe430, "wb_sunny"},
    {"terminal.fill", 0xeb8e, "terminal"},
    {"text.alignleft", 0xe236, "format_align_left"},
    {"text.below.photo", 0xe3f4, "image"},
    {"textformat", 0xe165, "text_format"},
    {"thermometer", 0xe1ff, "device_thermostat"},
    {"tray", 0xe168, "move_to_inbox"},
    {"tray.full", 0xe156, "inbox"},
    {"xmark.circle", 0xe888, "highlight_off"},
    {"xmark.circle.fill", 0xe5c9, "cancel"},
    {"xmark.octagon.fill", 0xe99a, "dangerous"},
}};

static_assert(std::is_sorted(table.begin(), table.end(), byName));
static_assert(std::adjacent_find(table.begin(), table.end(),
                                 [](auto& a, auto& b) { return a.name == b.name; }) == table.end());

} // namespace

std::span<const SymbolName> symbolNames() {
    return table;
}

std::optional<char16_t> symbolCodepoint(std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), SymbolName{name, 0, {}}, byName);
    if (it == table.end() || it->name != name) {
        return std::nullopt;
    }
    return it->codepoint;
}

} // namespace tarvello::platform
