#pragma once
#include <QPixmap>

// The error window's two pictures, drawn for this module: the window's background and the icon
// above the message.
class ErrorPictures {
public:
    static QPixmap fundo(); // 479 by 209
    static QPixmap icone(); // 48 by 49
};
