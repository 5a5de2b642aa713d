#pragma once
// The interfaces through which controls report to their owners, one per kind
// of control. The owner tells its controls apart by the id each was given at
// construction. Every operation does nothing unless noted. Nothing is ever
// deleted through these interfaces, so their destructors are protected.

#include <string>

namespace FrameworkX
{

class ButtonListener
{
public:
    // clickCount is 1, or 2 for a double click; the button used is not told.
    virtual void ButtonPressedWithCount(int id, int clickCount)
    {
        (void)clickCount;
        ButtonPressed(id);
    }
    virtual void ButtonPressed(int id) { (void)id; }
    // Released over the button while the application window is active.
    virtual void ButtonClicked(int id) { (void)id; }
    // Every update while the button is pressed and hovered.
    virtual void ButtonHeld(int id) { (void)id; }
    virtual void ButtonHoverStart(int id) { (void)id; }
    virtual void ButtonHoverEnd(int id) { (void)id; }
    // In the button's coordinates.
    virtual void ButtonHoverMove(int id, int x, int y)
    {
        (void)id;
        (void)x;
        (void)y;
    }

protected:
    ~ButtonListener() = default;
};

class DialogListener
{
public:
    virtual void DialogButtonPressed(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }
    virtual void DialogButtonClicked(int dialogId, int buttonId)
    {
        (void)dialogId;
        (void)buttonId;
    }

protected:
    ~DialogListener() = default;
};

class ListListener
{
public:
    virtual void ListItemClicked(int id, int index, int clickCount)
    {
        (void)id;
        (void)index;
        (void)clickCount;
    }
    // The list left the widget tree.
    virtual void ListRemoved(int id) { (void)id; }
    // The hovered line changed; -1 is none.
    virtual void ListHighlightChanged(int id, int oldIndex, int newIndex)
    {
        (void)id;
        (void)oldIndex;
        (void)newIndex;
    }

protected:
    ~ListListener() = default;
};

class EditListener
{
public:
    virtual void EditTextEntered(int id, const std::string& text)
    {
        (void)id;
        (void)text;
    }
    // The Allow operations may veto a key, a typed character or a new text;
    // they allow everything by default.
    virtual bool AllowEditKey(int id, int key)
    {
        (void)id;
        (void)key;
        return true;
    }
    virtual bool AllowEditChar(int id, char c)
    {
        (void)id;
        (void)c;
        return true;
    }
    virtual bool AllowEditText(int id, const std::string& text)
    {
        (void)id;
        (void)text;
        return true;
    }

protected:
    ~EditListener() = default;
};

class ScrollListener
{
public:
    virtual void ScrollPositionChanged(int id, double position)
    {
        (void)id;
        (void)position;
    }

protected:
    ~ScrollListener() = default;
};

class SliderListener
{
public:
    virtual void SliderValueChanged(int id, double value)
    {
        (void)id;
        (void)value;
    }

protected:
    ~SliderListener() = default;
};

class CheckboxListener
{
public:
    virtual void CheckboxToggled(int id, bool state)
    {
        (void)id;
        (void)state;
    }

protected:
    ~CheckboxListener() = default;
};

} // namespace FrameworkX
