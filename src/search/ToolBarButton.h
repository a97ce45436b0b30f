#pragma once
#include <QString>

class QToolButton;
class QWidget;

namespace search {

// A tool-bar button of the search dialogs: named, captioned, never taking the focus.
QToolButton* toolBarButton(QWidget* parent, const QString& name, const QString& caption);

} // namespace search
