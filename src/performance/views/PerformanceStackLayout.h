#pragma once

#include <initializer_list>

class QVBoxLayout;
class QWidget;

namespace tarvello {

// A column of views `spacing` apart, leading-aligned, centred vertically in the room it gets:
// the label stacks of the summary cards.
QVBoxLayout* makeCentredColumn(std::initializer_list<QWidget*> views, int spacing);

} // namespace tarvello
