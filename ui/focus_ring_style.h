#pragma once

#include <QProxyStyle>

namespace velmar {

// The application's style, except for the keyboard focus of buttons and check boxes: a solid
// two-pixel ring in the highlight colour, as the knob and the switches draw theirs. The style's
// own ring is a faint one-pixel line (about 2:1 against the button face); this one stands at
// about 3.9:1. Like the style's, it shows once the keyboard has moved the focus.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    FocusRingStyle() = default;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes the application's style a FocusRingStyle, once; the window calls it before it makes
// its controls, so every window and dialog of the program draws its focus this way.
void useFocusRingStyle();

}  // namespace velmar
