#pragma once

#include <cstddef>
#include <functional>

class QListWidget;
class QWidget;

namespace tarvello {

class SearchFolderCellView;

// A settings list: one column without a header, 40-point rows, at most one row selected, no
// frame and no background of its own.
QListWidget* makeSettingsList(QWidget* parent);

// The rows anew, one cell each; the selected row stays selected while it still exists.
void reloadSettingsList(QListWidget& list, std::size_t count,
                        const std::function<void(SearchFolderCellView&, std::size_t)>& configure);

} // namespace tarvello
