/*
 * Builds the common frame of a window: a fixed-height toolbar strip above a client area that takes
 * the remaining height. The outer layout sizes the strip, but its three bands are placed by hand,
 * so an event filter repeats the placement whenever the strip is resized. Widgets added to the
 * tool bar go through a horizontal layout that keeps them to the left of a stretch.
 */
#include "TF_Global_Form5.h"

#include "ui/WindowLook.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setFont(ui::windowFont());
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button)); // the system's button face
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = ui::whitePanel(this, "Panel_ToolBar");
    Panel_ToolBar->setFrameShape(QFrame::NoFrame); // no bevel
    Panel_ToolBar->setFixedHeight(37);
    Panel_TopToolBar = ui::whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = ui::whitePanel(Panel_ToolBar, "ToolBar1");
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(0, 2, 0, 2);
    m_toolBarLayout->setSpacing(0);
    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    m_toolBarLayout->addWidget(Panel_Separator_1);
    m_toolBarLayout->addStretch(1);
    // The strip has no layout of its own, so without this filter its bands would keep their first
    // width. The direct call that follows gives them their starting geometry.
    Panel_ToolBar->installEventFilter(this);
    placeToolBarStrip();

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(m_client, 1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::addToToolBar(QWidget* widget)
{
    widget->setParent(ToolBar1);
    // The constructor leaves a separator and the stretch, a count of 2, so the first widget goes
    // in at index 1 and the next at 2, which keeps the order of the calls.
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, widget); // before the stretch
}

void TF_Global_Form5::placeToolBarStrip()
{
    // Top strip and tool bar from the top, the line at the bottom, as docked panels stack.
    const int w = Panel_ToolBar->width();
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 30);
    // At the height of 37 the line starts at 34, while the tool bar ends at 35, so they overlap by
    // one pixel row.
    Bevel_Panel->setGeometry(0, Panel_ToolBar->height() - 3, w, 3);
}

bool TF_Global_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel_ToolBar && event->type() == QEvent::Resize)
        placeToolBarStrip();
    // The resize is only observed, not consumed, so the strip still handles it.
    return QDialog::eventFilter(watched, event);
}
