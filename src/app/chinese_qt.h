#pragma once
// Qt's own words (the buttons of message boxes, file dialogs, the calendar) in Chinese, and the Chinese
// locale for the dates Qt writes, whatever the system's language.

class QCoreApplication;

namespace varnel::app {

// False when Qt's Chinese translation is not installed: Qt's words then stay English.
bool use_chinese_qt(QCoreApplication& app);

}  // namespace varnel::app
