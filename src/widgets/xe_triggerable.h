#pragma once
// What the screen coordinator asks of every screen it drives: it triggers a
// screen once, when the cross-fade into it has ended, and polls it until it
// reports itself finished. A screen derives from Widget first and from this
// interface after it. It sits with the widgets because the screens live in
// several libraries above them.

class XeTriggerable
{
public:
    virtual ~XeTriggerable() = default;
    // The screen has become the active one.
    virtual void Trigger() {}
    // The screen has ended and the coordinator may leave it.
    virtual bool IsFinished() { return false; }
};
