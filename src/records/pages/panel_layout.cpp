#include "records/pages/panel_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace varnel::records {

void stack_panel(QWidget* panel, QFormLayout* form, QLabel* note, std::initializer_list<QPushButton*> buttons,
                 std::initializer_list<QWidget*> below) {
  auto* button_row = new QHBoxLayout;
  for (QPushButton* button : buttons) button_row->addWidget(button);
  button_row->addStretch();
  auto* layout = new QVBoxLayout(panel);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(button_row);
  for (QWidget* widget : below) layout->addWidget(widget);
  layout->addStretch();
}

}  // namespace varnel::records
