/*
 * Keeps keys away from controls that their parent widgets clip out of sight, and swaps the
 * accessibility interface Qt gives a widget. keepOut() sorts each focusable, non-window widget
 * under a root once. A widget that is clipped at that moment loses focus for good and reports
 * itself to assistive technology as invisible, with no actions. The other widgets are stored with
 * their focus policy. follow() and the Show, Move and Resize events then judge each stored widget
 * again, taking its focus away while it is clipped and restoring its policy once it shows in full.
 */
#include "ui/keyboard_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QWidget>

namespace velmar {
namespace {

// What assistive technology sees of a control the operator cannot see: present in the tree
// (a program may still use it), but invisible, off screen and without an action to press.
class OutOfReachAccessible : public QAccessibleWidget {
public:
    explicit OutOfReachAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.offscreen = true;
        s.focusable = false;
        return s;
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}
};

}  // namespace

void replaceAccessible(QWidget* widget, QAccessibleInterface* accessible)
{
    // Any interface Qt already cached for the widget is deleted, so the new one replaces it rather
    // than sitting beside it.
    if (const QAccessible::Id old = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)))
        QAccessible::deleteAccessibleInterface(old);
    QAccessible::registerAccessibleInterface(accessible);
}

bool isClippedAway(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        // Geometry is in parent coordinates, so it is compared with the parent's own rect. For
        // example, Button4 at x 238 with width 75 ends at 312, past the 201-wide box, so it is
        // clipped.
        if (!parent->rect().contains(w->geometry()))
            return true;
    }
    return false;
}

void KeyboardReach::keepOut(QWidget* root)
{
    root_ = root;
    // The search is recursive, so controls inside group boxes are judged too.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || w->focusPolicy() == Qt::NoFocus)
            continue;
        w->installEventFilter(this);
        if (isClippedAway(w, root)) {
            // Once the policy is NoFocus, later follow() calls leave the widget alone, because it
            // is not stored in controls_.
            w->setFocusPolicy(Qt::NoFocus);
            replaceAccessible(w, new OutOfReachAccessible(w));
            outForGood_ << w;
        } else {
            controls_.push_back({w, w->focusPolicy()});
        }
    }
}

void KeyboardReach::apply(const Control& c) const
{
    if (!c.widget)
        return;
    // A hidden control is judged when it shows (its layout may place it only then).
    const bool clipped = c.widget->isVisibleTo(root_) && isClippedAway(c.widget, root_);
    // Setting the policy does not move focus the widget already holds, so the focus is cleared
    // first.
    if (clipped && c.widget->hasFocus())
        c.widget->clearFocus();
    c.widget->setFocusPolicy(clipped ? Qt::NoFocus : c.policy);
}

void KeyboardReach::follow()
{
    for (const Control& c : controls_)
        apply(c);
}

bool KeyboardReach::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        for (const Control& c : controls_)
            if (c.widget == widget)
                apply(c);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // Accepting ShortcutOverride and filtering the key events means neither the control nor a
        // shortcut acts on the key.
        if (outForGood_.contains(widget) || isClippedAway(widget, root_)) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    replaceAccessible(widget, new QAccessibleWidget(widget, role));
}

}  // namespace velmar
