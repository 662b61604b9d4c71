#pragma once
// The stack the settings panels of the system page share: their form, its explanation, a row of buttons from the
// left, then the lines below them (results, what is wrong), and the rest of the panel empty.

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

namespace varnel::records {

void stack_panel(QWidget* panel, QFormLayout* form, QLabel* note, std::initializer_list<QPushButton*> buttons,
                 std::initializer_list<QWidget*> below);

}  // namespace varnel::records
