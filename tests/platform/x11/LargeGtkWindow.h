#pragma once

#include "support/TestDesktop.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace tarvello::testing {

// A GTK 3 window with a huge accessibility tree: a scrolled list of `rows` rows of ten buttons
// and ten labels each (2,375 rows: about 50,000 objects), of which only the first rows show.
// The toolkit's own builder tool shows it from a generated interface file, so nothing is
// compiled against the toolkit.
struct LargeGtkWindow {
    int processIdentifier = 0;
    std::uint32_t window = 0;
    static constexpr int columns = 10;

    // With `tallFirstRow` the rows differ in height: the first stands 400 pixels tall.
    static std::string interfaceFile(int rows, bool tallFirstRow = false) {
        std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="window">
    <property name="title">Many Controls</property>
    <property name="default-width">1000</property>
    <property name="default-height">640</property>
    <child><object class="GtkScrolledWindow">
      <property name="visible">True</property>
      <child><object class="GtkViewport">
        <property name="visible">True</property>
        <child><object class="GtkBox">
          <property name="visible">True</property>
          <property name="orientation">vertical</property>
)";
        for (int row = 0; row < rows; ++row) {
            text += "<child><object class=\"GtkBox\"><property name=\"visible\">True</property>";
            if (row == 0 && tallFirstRow) {
                text += "<property name=\"height-request\">400</property>";
            }
            for (int column = 0; column < columns; ++column) {
                char cell[512];
                std::snprintf(cell, sizeof cell,
                              "<child><object class=\"GtkButton\"><property name=\"label\">b%d.%d"
                              "</property><property name=\"visible\">True</property></object>"
                              "</child><child><object class=\"GtkLabel\"><property name=\"label\">"
                              "l%d.%d</property><property name=\"visible\">True</property>"
                              "</object></child>",
                              row, column, row, column);
                text += cell;
            }
            text += "</object></child>\n";
        }
        text += "</object></child></object></child></object></child></object></interface>\n";
        return text;
    }

    // Shows the window on the desktop; none, with a test failure, when it does not map.
    static std::optional<LargeGtkWindow> show(TestDesktop& desktop, const std::string& folder,
                                              int rows, bool tallFirstRow = false) {
        auto path = folder + "/many-controls-" + std::to_string(rows) +
                    (tallFirstRow ? "-tall" : "") + ".ui";
        std::ofstream(path) << interfaceFile(rows, tallFirstRow);
        auto pid = desktop.launch("gtk-builder-tool", {"preview", "--id=window", path});
        auto window = pid ? desktop.waitForWindow(*pid) : std::nullopt;
        if (!window) {
            return std::nullopt;
        }
        return LargeGtkWindow{*pid, *window};
    }
};

} // namespace tarvello::testing
