#pragma once
// A double click on a button that acts at once would act twice (start then pause, two initialisations): the
// button is made to take the second press of a double click as nothing.

class QAbstractButton;

namespace varnel::app {

void ignore_double_clicks(QAbstractButton* button);

}  // namespace varnel::app
