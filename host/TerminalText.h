#pragma once
#include <QString>

// Text as it may reach the terminal: every control character (an escape sequence's ESC, a carriage
// return, a backspace, a line feed...) written as a visible escape (\x1b, \r, \x08, \n), so that
// texts from input (arguments, file names, database texts) neither run on the terminal nor start
// lines of their own. The programs print their lines one by one, each through this.
QString terminalText(const QString& text);
