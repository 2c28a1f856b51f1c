/*
 * Implements a multi-pointer linear gauge whose scale runs along the widget's height.
 * LinearScaleRows converts between values and pixel rows, and every pointer is drawn from the
 * outline built on that row. Pointer setters call back into the gauge, which either rebuilds the
 * static layer (border, spine, ticks, labels) when geometry changes or repaints the pointers.
 * Pointer 0 is tied to the base component's Position through storePosition and positionStored,
 * while every other pointer keeps its own position. A mouse press picks the hit pointers and a
 * drag pointer, dragging moves that pointer by a value delta, and the release emits clicks; keys
 * move the selected pointer only when allowFocus is set.
 */
#include "widgets/dials/tilineargauge.h"

#include "platform/named_colours.h"
#include "widgets/dials/dial_painters.h"
#include "widgets/property_assign.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmar {

// ---- geometry ---------------------------------------------------------------------------------

int LinearScaleRows::rowOf(double value) const
{
    // With a zero span every value sits on the middle row: top 0 and bottom 100 give row 50.
    if (max == min)
        return int(std::lround((top + bottom) / 2.0));
    const double f = positionFraction(value, min, max);
    // Unreversed, min lies at the bottom. With top 10, bottom 110 and f 0.25 the row is 85;
    // reversed, it is 35.
    const double row = reverse ? top + f * (bottom - top) : bottom - f * (bottom - top);
    return int(std::lround(row));
}

double LinearScaleRows::valueAt(double row) const
{
    // This is the inverse of rowOf. With no span of value or of rows there is nothing to
    // interpolate, so it returns min.
    if (max == min || bottom == top)
        return min;
    const double f = (row - top) / double(bottom - top);
    // With top 10, bottom 110, min 0 and max 100, row 85 gives f 0.75, which reads as 25
    // unreversed and 75 reversed.
    return reverse ? min + f * (max - min) : max - f * (max - min);
}

// The pointer is size tall and 2*size long, with a tip of size/2. On the scale side its flat end
// lies at bandRight-margin and its tip points left; otherwise its flat end lies at bandLeft+margin
// and its tip points right. With size 10 on row 50 it spans rows 45.5 to 55.5 and is 20 wide.
QPolygonF linearGaugePointerOutline(int row, int size, int margin, bool scaleSide, int bandLeft,
                                    int bandRight)
{
    // Pixel rows are addressed by their centres, so the outline sits symmetrically on the row.
    const double centre = row + 0.5;
    const double top = centre - size / 2.0;
    const double bottom = centre + size / 2.0;
    const double length = 2.0 * size;
    const double tip = size / 2.0;
    QPolygonF outline;
    if (scaleSide) {
        const double right = bandRight - margin;
        const double left = right - length;
        outline << QPointF(left, centre) << QPointF(left + tip, top) << QPointF(right, top)
                << QPointF(right, bottom) << QPointF(left + tip, bottom);
    } else {
        const double left = bandLeft + margin;
        const double right = left + length;
        outline << QPointF(left, top) << QPointF(right - tip, top) << QPointF(right, centre)
                << QPointF(right - tip, bottom) << QPointF(left, bottom);
    }
    return outline;
}

namespace {

// The pointer shape: flat fill with a darker rim, or with a bevel when `style3D`.
void drawPointerShape(QPainter& painter, const QPolygonF& outline, const QColor& fill, bool style3D)
{
    // The brush and pen stay set on the painter after return, so a caller drawing next sets its
    // own.
    painter.setBrush(fill);
    QPen rim(fill.darker(220));
    rim.setWidthF(1.0);
    rim.setJoinStyle(Qt::MiterJoin);
    painter.setPen(rim);
    painter.drawPolygon(outline);
    // Both shapes from linearGaugePointerOutline have five points, so each of them gets the bevel
    // when style3D is set.
    if (!style3D || outline.size() < 5)
        return;
    // Light along the upper edges, shadow along the lower ones.
    const QRectF box = outline.boundingRect();
    QPen light(fill.lighter(170));
    light.setWidthF(1.0);
    painter.setPen(light);
    painter.drawLine(QPointF(box.left() + 1, box.top() + 1), QPointF(box.right() - 1, box.top() + 1));
    QPen shadow(fill.darker(170));
    shadow.setWidthF(1.0);
    painter.setPen(shadow);
    painter.drawLine(QPointF(box.left() + 1, box.bottom() - 1),
                     QPointF(box.right() - 1, box.bottom() - 1));
}

}  // namespace

// ---- pointers ---------------------------------------------------------------------------------

void TiLinearGaugePointer::setPosition(double value)
{
    // This goes through the gauge so that pointer 0 also reaches the stored Position, and the
    // signals fire with byOperator false.
    gauge_.changePointerPosition(index_, value, false);
}

void TiLinearGaugePointer::changed(bool geometry) { gauge_.pointerLookChanged(geometry); }

// Each setter reacts only when assign reports a change, so setting the same value again repaints
// nothing.
void TiLinearGaugePointer::setVisible(bool value) { if (assign(visible_, value)) changed(false); }
void TiLinearGaugePointer::setEnabled(bool value) { if (assign(enabled_, value)) changed(false); }
void TiLinearGaugePointer::setColor(const QColor& value) { if (assign(color_, value)) changed(false); }
void TiLinearGaugePointer::setDisabledColor(const QColor& value) { if (assign(disabledColor_, value)) changed(false); }
void TiLinearGaugePointer::setUseDisabledColor(bool value) { if (assign(useDisabledColor_, value)) changed(false); }
void TiLinearGaugePointer::setStyle(int value) { if (assign(style_, value)) changed(false); }
void TiLinearGaugePointer::setStyle3D(bool value) { if (assign(style3D_, value)) changed(false); }
void TiLinearGaugePointer::setDrawScaleSide(bool value) { if (assign(drawScaleSide_, value)) changed(false); }
void TiLinearGaugePointer::setUserCanMove(bool value) { if (assign(userCanMove_, value)) changed(false); }
// The largest margin offsets the tick band, so margins move the scale.
void TiLinearGaugePointer::setMargin(int value) { if (assign(margin_, value)) changed(true); }

void TiLinearGaugePointer::setSize(int value)
{
    // The size is held at 1 or more, so the outline always has some height.
    value = std::max(1, value);
    if (assign(size_, value))
        changed(false);
}

// ---- the gauge --------------------------------------------------------------------------------

TiLinearGauge::TiLinearGauge(QWidget* parent) : TiPositionComponent(parent)
{
    setTickMajorCount(5);
    setTickMajorLength(20);
    setTickMinorCount(4);
    setTickMinorLength(7);
    setTickMargin(0);
    setTickLabelMargin(5);
    setTickLabelPrecision(0);
    setFocusPolicy(Qt::NoFocus);
    // The cursor shows whether the pointer under the mouse can be dragged, button or not.
    setMouseTracking(true);
    // Pointer 0 exists from construction, because setPosition and positionStored reach it through
    // pointers_.front().
    addPointer();
    resize(sizeHint());
}

TiLinearGauge::~TiLinearGauge() = default;

TiLinearGaugePointer& TiLinearGauge::pointer(int index)
{
    // An index outside the list throws std::out_of_range; the const overload reuses this check.
    if (index < 0 || index >= pointerCount())
        throw std::out_of_range("Pointer index out of range: " + std::to_string(index));
    return *pointers_[size_t(index)];
}

const TiLinearGaugePointer& TiLinearGauge::pointer(int index) const
{
    return const_cast<TiLinearGauge*>(this)->pointer(index);
}

TiLinearGaugePointer& TiLinearGauge::addPointer()
{
    // The pointer's index is the count before the push, so it equals its slot in pointers_.
    pointers_.push_back(std::unique_ptr<TiLinearGaugePointer>(
        new TiLinearGaugePointer(*this, pointerCount())));
    update();
    return *pointers_.back();
}

void TiLinearGauge::setPointers(const std::vector<LinearGaugePointerSpec>& specs)
{
    // Clearing destroys the old pointer objects, so references got from pointer() or addPointer()
    // no longer hold. The drag is reset so that a drag in progress cannot index a removed pointer.
    pointers_.clear();
    dragPointer_ = -1;
    storePosition(0);
    invalidateStaticLayer();
    for (const LinearGaugePointerSpec& spec : specs) {
        TiLinearGaugePointer& p = addPointer();
        const int index = p.index();
        p.setVisible(spec.visible);
        p.setSize(spec.size);
        p.setColor(spec.color);
        p.setDrawScaleSide(spec.drawScaleSide);
        p.setUserCanMove(spec.userCanMove);
        // Last, and through the pointer's own setter: a handler may look at the pointer.
        changePointerPosition(index, spec.position, false);
    }
    // An empty spec list still leaves pointer 0 in place.
    if (pointers_.empty())
        addPointer();  // the gauge's Position always has a pointer behind it
}

void TiLinearGauge::setPosition(double value)
{
    // While loading, a NaN is ignored and the value goes straight into pointer 0 and the model,
    // with no signal and no markChanged.
    if (isLoading()) {
        if (std::isnan(value))
            return;
        pointers_.front()->position_ = value;
        storePosition(value);
        return;
    }
    // Outside loading the base's changePosition handles the value; positionStored then copies the
    // stored result into pointer 0.
    changePosition(value, false);
}

void TiLinearGauge::positionStored(bool)
{
    // The model has stored the clamped value; pointer 0 is where the gauge keeps it.
    pointers_.front()->position_ = position();
    emit OnPointerPositionChanged(0);
}

void TiLinearGauge::changePointerPosition(int index, double value, bool byOperator)
{
    TiLinearGaugePointer& p = pointer(index);
    // Positions are not limited to the range, but a NaN or an infinity would reach whoever
    // turns the position into motor steps; they are refused and the pointer stays.
    if (!std::isfinite(value) || value == p.position_)
        return;
    p.position_ = value;
    // Only pointer 0 mirrors Position, and it marks the gauge changed only outside loading.
    if (index == 0) {
        storePosition(value);
        if (!isLoading())
            markChanged();
    }
    update();
    emit OnPointerPositionChanged(index);
    // During loading only OnPointerPositionChanged fires; the position-change signals are held
    // back.
    if (isLoading())
        return;
    emit OnPositionChange();
    if (byOperator)
        emit OnPositionChangeUser();
}

// Pointer 0 is restored through changePosition, and the others are clamped with clampPosition:
// with min 0 and max 100, a pointer at 130 moves to 100.
void TiLinearGauge::pullIntoRange()
{
    changePosition(position(), false);
    for (int i = 1; i < pointerCount(); ++i)
        changePointerPosition(i, clampPosition(pointer(i).position(), positionMin(), positionMax()),
                              false);
}

// A geometry change such as a margin moves the ticks, so the static layer is rebuilt; any other
// change only repaints.
void TiLinearGauge::pointerLookChanged(bool geometry)
{
    if (geometry)
        invalidateStaticLayer();
    else
        update();
}

void TiLinearGauge::setOrientation(TOrientation value) { if (assign(orientation_, value)) invalidateStaticLayer(); }
void TiLinearGauge::setOrientationTickMarks(TOrientationSide value) { if (assign(orientationTickMarks_, value)) invalidateStaticLayer(); }
void TiLinearGauge::setReverseScale(bool value) { if (assign(reverseScale_, value)) invalidateStaticLayer(); }
void TiLinearGauge::setBorderStyle(TBorderStyle value) { if (assign(borderStyle_, value)) invalidateStaticLayer(); }

void TiLinearGauge::setEndsMargin(int value)
{
    value = std::max(0, value);
    if (assign(endsMargin_, value))
        invalidateStaticLayer();
}

void TiLinearGauge::setAllowFocus(bool value)
{
    allowFocus_ = value;
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

// Any border style other than ibsNone takes 2 pixels.
int TiLinearGauge::borderWidth() const { return borderStyle_ == ibsNone ? 0 : 2; }

// The largest margin among all pointers sets the band: a border of 2 with margins 3 and 8 gives
// 10.
int TiLinearGauge::bandLeft() const
{
    int margin = 0;
    for (const auto& p : pointers_)
        margin = std::max(margin, p->margin());
    return borderWidth() + margin;
}

LinearScaleRows TiLinearGauge::scaleRows() const
{
    LinearScaleRows rows;
    rows.top = endsMargin_;
    // A height of 200 with endsMargin 10 spans rows 10 to 189.
    rows.bottom = height() - 1 - endsMargin_;
    rows.min = positionMin();
    rows.max = positionMax();
    rows.reverse = reverseScale_;
    return rows;
}

QPolygonF TiLinearGauge::pointerOutline(int index) const
{
    const TiLinearGaugePointer& p = pointer(index);
    // Drawn pinned at the nearer end; the stored value is left as it is.
    const double shown = clampPosition(p.position(), positionMin(), positionMax());
    return linearGaugePointerOutline(scaleRows().rowOf(shown), p.size(), p.margin(),
                                     p.drawScaleSide(), bandLeft(), bandRight());
}

std::vector<int> TiLinearGauge::pointersAt(const QPointF& point) const
{
    // Mouse points name pixels; test the pixel's centre against the outlines.
    const QPointF centre = QPointF(std::floor(point.x()), std::floor(point.y())) + QPointF(0.5, 0.5);
    std::vector<int> hits;
    for (int i = 0; i < pointerCount(); ++i) {
        const TiLinearGaugePointer& p = *pointers_[size_t(i)];
        // Hidden or disabled pointers never hit, and the hits come out in ascending index order.
        if (p.visible() && p.enabled() && pointerOutline(i).containsPoint(centre, Qt::OddEvenFill))
            hits.push_back(i);
    }
    return hits;
}

void TiLinearGauge::paintStatic(QPainter& painter)
{
    if (borderStyle_ != ibsNone)
        qDrawWinPanel(&painter, rect(), designPalette(), borderStyle_ == ibsLowered);

    const LinearScaleRows rows = scaleRows();
    // The tick roots lie at the band's left edge plus the tick margin, and every tick runs
    // rightwards from there.
    const int x0 = bandLeft() + tickMargin();
    const int majorCount = tickMajorCount();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The scale's spine along the ticks' roots.
    painter.setPen(tickMajorColor());
    painter.drawLine(x0, rows.top, x0, rows.bottom);

    // Minor ticks split each gap between majors into tickMinorCount+1 parts: majors at 0 and 25
    // with 4 minors give 5, 10, 15 and 20.
    if (showTicksMinor() && tickMinorCount() > 0 && majorCount > 1) {
        painter.setPen(tickMinorColor());
        for (int i = 0; i + 1 < majorCount; ++i) {
            const double from = tickValue(positionMin(), positionMax(), majorCount, i);
            const double to = tickValue(positionMin(), positionMax(), majorCount, i + 1);
            for (int j = 1; j <= tickMinorCount(); ++j) {
                const int row = rows.rowOf(from + j * (to - from) / (tickMinorCount() + 1));
                painter.drawLine(x0, row, x0 + tickMinorLength() - 1, row);
            }
        }
    }
    for (int i = 0; i < majorCount; ++i) {
        const int row = rows.rowOf(tickValue(positionMin(), positionMax(), majorCount, i));
        if (showTicksMajor()) {
            painter.setPen(tickMajorColor());
            painter.drawLine(x0, row, x0 + tickMajorLength() - 1, row);
        }
        if (showTickLabels()) {
            painter.setPen(colours::WindowText);
            // A label starts past the major tick and the label margin, is centred on the tick's
            // row and may run to the widget's right edge.
            const int x = x0 + tickMajorLength() + tickLabelMargin();
            const int h = painter.fontMetrics().height();
            painter.drawText(QRect(x, row - h / 2, width() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                             tickLabel(i));
        }
    }
}

void TiLinearGauge::paintDynamic(QPainter& painter)
{
    // Index order, so a higher index lies on top where pointers overlap.
    for (int i = 0; i < pointerCount(); ++i) {
        const TiLinearGaugePointer& p = *pointers_[size_t(i)];
        if (!p.visible())
            continue;
        // A disabled pointer keeps its normal colour unless useDisabledColor is set.
        const QColor fill = !p.enabled() && p.useDisabledColor() ? p.disabledColor() : p.color();
        drawPointerShape(painter, pointerOutline(i), fill, p.style3D());
    }
    // With the focus: the pointer the keys move, framed as a focused control is.
    if (hasFocus()) {
        if (const int chosen = keyPointer(); chosen >= 0)
            drawFocusFrame(painter, pointerOutline(chosen).boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

bool TiLinearGauge::pressStartsDrag(const QPointF& point)
{
    const std::vector<int> hits = pointersAt(point);
    dragPointer_ = -1;
    if (hits.empty())
        return false;
    // Each hit pointer in turn, from the top of the stack down, becomes the one selected, so
    // the lowest index wins; all of them are flagged for the click test at the release.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        for (auto& p : pointers_)
            p->selected_ = false;
        pointers_[size_t(*it)]->selected_ = true;
    }
    // The drag goes to the lowest-index hit that userCanMove, which need not be the selected one
    // when a lower pointer is fixed.
    for (int i : hits) {
        pointers_[size_t(i)]->dragging_ = true;
        if (dragPointer_ < 0 && pointers_[size_t(i)]->userCanMove())
            dragPointer_ = i;
    }
    // The press value is kept so that dragging moves the pointer by the difference and it does not
    // jump to the mouse.
    pressValue_ = scaleRows().valueAt(std::floor(point.y()));
    if (dragPointer_ >= 0)
        dragStartValue_ = pointer(dragPointer_).position();
    return true;
}

void TiLinearGauge::dragTo(const QPointF& point)
{
    if (dragPointer_ < 0)
        return;
    // Pressing at value 40 on a pointer at 42 and moving to 50 sets 52. The value is not clamped
    // here; only its drawing is pinned.
    const double value = dragStartValue_ + (scaleRows().valueAt(std::floor(point.y())) - pressValue_);
    changePointerPosition(dragPointer_, value, true);
}

int TiLinearGauge::keyPointer() const
{
    // Only the first selected pointer counts; if it may not move, the result is -1 and no further
    // pointer is looked at.
    for (int i = 0; i < pointerCount(); ++i) {
        const TiLinearGaugePointer& p = *pointers_[size_t(i)];
        if (p.selected())
            return p.visible() && p.enabled() && p.userCanMove() ? i : -1;
    }
    return -1;
}

void TiLinearGauge::chooseNextKeyPointer()
{
    // The search starts after the last selected pointer, or at index 0 when none is selected.
    int from = -1;
    for (int i = 0; i < pointerCount(); ++i)
        if (pointers_[size_t(i)]->selected())
            from = i;
    for (int step = 1; step <= pointerCount(); ++step) {
        // With 3 pointers and from at 2, the candidates are 0, 1 and then 2.
        const int i = (from + step + pointerCount()) % pointerCount();
        const TiLinearGaugePointer& p = *pointers_[size_t(i)];
        if (p.visible() && p.enabled() && p.userCanMove()) {
            for (auto& other : pointers_)
                other->selected_ = false;
            pointers_[size_t(i)]->selected_ = true;
            update();
            return;
        }
    }
}

void TiLinearGauge::keyPressEvent(QKeyEvent* event)
{
    // Space without modifiers moves to the next movable pointer; a repeat is accepted but ignored,
    // so holding the key does not cycle.
    if (allowFocus_ && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            chooseNextKeyPointer();
        event->accept();
        return;
    }
    TiPositionComponent::keyPressEvent(event);
}

void TiLinearGauge::keyReleaseEvent(QKeyEvent* event)
{
    TiPositionComponent::keyReleaseEvent(event);
    // OnKeyUp fires once, on a real release after stepByKey moved a pointer.
    if (event->isAutoRepeat() || !keyMoved_)
        return;
    keyMoved_ = false;
    emit OnKeyUp();
}

void TiLinearGauge::focusInEvent(QFocusEvent* event)
{
    TiPositionComponent::focusInEvent(event);
    // Arriving by Tab, the keys move a pointer at once: the first one they may move.
    if (allowFocus_ && keyPointer() < 0)
        chooseNextKeyPointer();
    update();
}

void TiLinearGauge::focusOutEvent(QFocusEvent* event)
{
    TiPositionComponent::focusOutEvent(event);
    // A key held while the focus leaves is never let go here: its move is due now.
    if (std::exchange(keyMoved_, false))
        emit OnKeyUp();
    update();
}

bool TiLinearGauge::stepByKey(int key)
{
    // Keys act only on a gauge that may take the focus; otherwise they are not ours even when
    // sent straight to the control. Only a pointer the operator may drag moves by key.
    if (!allowFocus_)
        return false;
    const int selected = keyPointer();
    if (selected < 0)
        return false;
    // The arrows move the pointer the way they point: on a reversed scale down is up the
    // numbers.
    if (reverseScale_) {
        switch (key) {
        case Qt::Key_Up: key = Qt::Key_Down; break;
        case Qt::Key_Down: key = Qt::Key_Up; break;
        case Qt::Key_PageUp: key = Qt::Key_PageDown; break;
        case Qt::Key_PageDown: key = Qt::Key_PageUp; break;
        default: break;
        }
    }
    // When keyStepTarget yields no value the key is reported as unhandled.
    const std::optional<double> value = keyStepTarget(key, pointer(selected).position(), keyArrowStepSize_,
                                                      keyPageStepSize_, positionMin(), positionMax());
    if (!value)
        return false;
    // Pointer 0 goes through changePosition, like the base's Position; the others change directly,
    // and both count as operator changes.
    if (selected == 0)
        changePosition(*value, true);
    else
        changePointerPosition(selected, *value, true);
    keyMoved_ = true;
    return true;
}

void TiLinearGauge::updateCursor(const QPointF& point)
{
    const std::vector<int> hits = pointersAt(point);
    if (hits.empty()) {
        if (testAttribute(Qt::WA_SetCursor))
            unsetCursor();
        return;
    }
    const Qt::CursorShape shape =
        pointers_[size_t(hits.front())]->userCanMove() ? Qt::PointingHandCursor : Qt::ArrowCursor;
    // The cursor is set only when it differs, so mouse moves do not reset it each time.
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}

void TiLinearGauge::mouseMoveEvent(QMouseEvent* event)
{
    updateCursor(event->position());
    TiPositionComponent::mouseMoveEvent(event);
}

void TiLinearGauge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const std::vector<int> under = pointersAt(event->position());
        std::vector<int> clicked;
        for (int i = 0; i < pointerCount(); ++i) {
            TiLinearGaugePointer& p = *pointers_[size_t(i)];
            // A click is a pointer that was pressed and is still under the mouse at release; every
            // pointer's press flag is cleared.
            if (p.dragging_ && std::find(under.begin(), under.end(), i) != under.end())
                clicked.push_back(i);
            p.dragging_ = false;
        }
        dragPointer_ = -1;
        for (int i : clicked)
            emit OnClickPointer(i);
    }
    TiPositionComponent::mouseReleaseEvent(event);
    event->accept();
    // Last: a listener acting on the pointers' final positions sees every change of the drag.
    emit OnMouseUp(event->button(), event->modifiers(), qRound(event->position().x()),
                   qRound(event->position().y()));
}

}  // namespace velmar
