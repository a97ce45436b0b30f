#pragma once
#include <QDialog>

class QFrame;
class QHBoxLayout;

// Layout of the single-grid windows: a white toolbar strip at the top (a 5-pixel white top
// strip, the 30-pixel tool bar and a 3-pixel bottom line) over a grey client area.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // Where descendants put their controls: everything below the toolbar strip.
    QWidget* clientArea() const { return m_client; }

protected:
    // Buttons and dividers go into ToolBar1 from left to right.
    void addToToolBar(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeToolBarStrip();

    QHBoxLayout* m_toolBarLayout = nullptr;
    QWidget* m_client = nullptr;
};
