#pragma once
#include <QString>
#include <exception>

class QTranslator;
class QWidget;

// What the host shows of a failure: the message in the user's words, with the original text (the
// server's or the engine's) under the box's details where it differs.
void showFailure(QWidget* parent, const QString& title, const std::exception& failure);

// Loads Qt's own texts (its command-line parser's messages, its boxes' buttons) for the host's
// language into `translator`: 1 Portuguese of Brazil, 2 Spanish; false for English or when the
// catalogue is missing.
bool loadQtTexts(QTranslator& translator, int language);
