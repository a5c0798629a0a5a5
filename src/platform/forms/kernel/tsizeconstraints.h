/*
 * Declares the size limits a control holds and the clamping of a width or height to them. The
 * setters share one path that stores a value and notifies through OnChange, while clamping changes
 * nothing and can be asked at any time.
 */
#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tpersistent.h"

namespace kiv {

class TControl;

// The size limits of a control; 0 means no limit. Every size the control takes, aligned or
// set, is clamped to them.
class TSizeConstraints : public TPersistent
{
    KIV_CLASS(TSizeConstraints, TPersistent)

public:
    static void describe(ClassBuilder<TSizeConstraints> &c);

    // Without a control the limits work the same, only GetOwner answers null.
    explicit TSizeConstraints(TControl *control = nullptr);

    int MaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(int value) { change(m_maxHeight, value); }
    int MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int value) { change(m_maxWidth, value); }
    int MinHeight() const { return m_minHeight; }
    void SetMinHeight(int value) { change(m_minHeight, value); }
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int value) { change(m_minWidth, value); }

    // A minimum of 0 still lifts a negative width to 0.
    int clampWidth(int width) const { return clamp(width, m_minWidth, m_maxWidth); }
    int clampHeight(int height) const { return clamp(height, m_minHeight, m_maxHeight); }

    void Assign(TPersistent *source) override;
    TPersistent *GetOwner() const override;

    // Fired after the new value is stored, so a handler can read the limits at once.
    TNotifyEvent OnChange;

private:
    static int clamp(int value, int minimum, int maximum);
    // Takes the member by reference, so one body serves all four setters.
    void change(int &member, int value);

    // Not owned; kept only to answer GetOwner.
    TControl *m_control;
    int m_maxHeight = 0;
    int m_maxWidth = 0;
    int m_minHeight = 0;
    int m_minWidth = 0;
};

} // namespace kiv
