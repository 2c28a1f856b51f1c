#include "ui/focus_ring_style.h"

#include "widgets/dials/dial_painters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace velmar {

namespace {

bool showsKeyboardFocus(const QStyleOption* option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

}  // namespace

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // Check boxes and radio buttons: the style asks for a focus frame around the caption.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget)) {
        if (!qobject_cast<const QPushButton*>(widget) && (option->state & State_KeyboardFocusChange))
            drawFocusFrame(*painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Push buttons: the style marks the focus in the bevel's outline only (Fusion asks for no
    // focus frame), so the ring goes inside the outline, over the face.
    if (element == CE_PushButton && showsKeyboardFocus(option))
        drawFocusFrame(*painter, option->rect.adjusted(2, 2, -2, -2));
}

void useFocusRingStyle()
{
    if (!qobject_cast<FocusRingStyle*>(QApplication::style()))
        QApplication::setStyle(new FocusRingStyle);
}

}  // namespace velmar
