#pragma once
// What the shell demo tells about the widgets it hosts, without touching
// them: every button, check box and slider below a dialog it watches gets a
// relay as its listener, which traces the event and hands it on to the
// listener the control was built with; and every scan of the tree reports
// the watched dialogs that came and went. The widgets cannot tell the
// difference: they hear exactly what they would have heard.

#include "widgets/xe_button_widget.h"
#include "widgets/xe_checkbox.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_slider.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_container.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shelldemo
{

using TraceFn = std::function<void(const std::string&)>;

// A dialog worth telling about: what it is called when it opens and closes,
// the prefix of its controls' lines and their names by id. An empty name
// means the widget is no such dialog.
struct DialogKind
{
    std::string mName;
    std::string mPrefix;
    std::map<int, std::string> mControls;
};

using Classifier = std::function<DialogKind(FrameworkX::Widget*)>;

// Stands between one control and its listener.
class ControlRelay : public FrameworkX::ButtonListener,
                     public FrameworkX::CheckboxListener,
                     public FrameworkX::SliderListener
{
public:
    // after runs once an event has been handed on (the listener may have
    // opened something).
    ControlRelay(FrameworkX::Widget* control, std::string label, TraceFn trace,
                 std::function<void()> after)
        : mControl(control), mLabel(std::move(label)), mTrace(std::move(trace)),
          mAfter(std::move(after))
    {
        if (auto* b = dynamic_cast<FrameworkX::ButtonWidget*>(control))
        {
            mButton = b->mListener;
            b->mListener = this;
        }
        else if (auto* c = dynamic_cast<FrameworkX::Checkbox*>(control))
        {
            mCheckbox = c->mListener;
            c->mListener = this;
        }
        else if (auto* s = dynamic_cast<FrameworkX::Slider*>(control))
        {
            mSlider = s->mListener;
            s->mListener = this;
        }
    }
    ControlRelay(const ControlRelay&) = delete;
    ControlRelay& operator=(const ControlRelay&) = delete;
    virtual ~ControlRelay() = default;

    // The control still reports here (it was not replaced by another at the
    // same address).
    bool Holds() const
    {
        if (auto* b = dynamic_cast<FrameworkX::ButtonWidget*>(mControl))
            return b->mListener == this;
        if (auto* c = dynamic_cast<FrameworkX::Checkbox*>(mControl))
            return c->mListener == this;
        if (auto* s = dynamic_cast<FrameworkX::Slider*>(mControl))
            return s->mListener == this;
        return false;
    }

    // --- ButtonListener: every call handed on, the click told.
    void ButtonPressedWithCount(int id, int clickCount) override
    {
        if (mButton)
            mButton->ButtonPressedWithCount(id, clickCount);
    }
    void ButtonPressed(int id) override
    {
        if (mButton)
            mButton->ButtonPressed(id);
    }
    void ButtonClicked(int id) override
    {
        mTrace(mLabel + " clicked");
        if (mButton)
            mButton->ButtonClicked(id);
        mAfter();
    }
    void ButtonHeld(int id) override
    {
        if (mButton)
            mButton->ButtonHeld(id);
    }
    void ButtonHoverStart(int id) override
    {
        if (mButton)
            mButton->ButtonHoverStart(id);
    }
    void ButtonHoverEnd(int id) override
    {
        if (mButton)
            mButton->ButtonHoverEnd(id);
    }
    void ButtonHoverMove(int id, int x, int y) override
    {
        if (mButton)
            mButton->ButtonHoverMove(id, x, y);
    }

    // --- CheckboxListener
    void CheckboxToggled(int id, bool state) override
    {
        mTrace(mLabel + (state ? " on" : " off"));
        if (mCheckbox)
            mCheckbox->CheckboxToggled(id, state);
        mAfter();
    }

    // --- SliderListener: the value, and whether the thumb is still held
    // (the report that comes with the release says so).
    void SliderValueChanged(int id, double value) override
    {
        const auto* slider = static_cast<FrameworkX::Slider*>(mControl);
        char text[32];
        std::snprintf(text, sizeof text, " %.2f %s", value,
                      slider->mDragging ? "dragging" : "released");
        mTrace(mLabel + text);
        if (mSlider)
            mSlider->SliderValueChanged(id, value);
        mAfter();
    }

private:
    FrameworkX::Widget* mControl;
    std::string mLabel;
    TraceFn mTrace;
    std::function<void()> mAfter;
    FrameworkX::ButtonListener* mButton = nullptr;
    FrameworkX::CheckboxListener* mCheckbox = nullptr;
    FrameworkX::SliderListener* mSlider = nullptr;
};

// The watch over one widget tree.
class WidgetWatch
{
public:
    // rescan runs a scan of the whole tree (after every relayed event).
    WidgetWatch(Classifier classify, TraceFn trace, std::function<void()> rescan)
        : mClassify(std::move(classify)), mTrace(std::move(trace)), mRescan(std::move(rescan))
    {
    }

    // Relays the controls of watched dialogs that have none yet and tells
    // which dialogs opened (in tree order) and which closed since the last
    // scan.
    void Scan(FrameworkX::WidgetContainer& root)
    {
        std::vector<std::pair<FrameworkX::Widget*, DialogKind>> open;
        Walk(root, nullptr, open);
        for (const auto& was : mOpen)
            if (!Contains(open, was.first))
                mTrace(was.second.mName + " closed");
        for (const auto& now : open)
            if (!Contains(mOpen, now.first))
                mTrace(now.second.mName + " opened");
        mOpen = std::move(open);
    }

    // The watched dialog drawn on top; null when none is open.
    FrameworkX::Widget* Top() const { return mOpen.empty() ? nullptr : mOpen.back().first; }

    // The button, check box or slider of that id below the dialog, when it
    // and every widget above it up to the dialog are shown and enabled.
    static FrameworkX::Widget* FindUsableControl(FrameworkX::Widget* dialog, int id)
    {
        for (FrameworkX::Widget* w : dialog->mChildren)
        {
            if (!w->mVisible || w->mDisabled)
                continue;
            if (KindWord(w) && ControlId(w) == id)
                return w;
            if (FrameworkX::Widget* inner = FindUsableControl(w, id))
                return inner;
        }
        return nullptr;
    }

private:
    static bool Contains(const std::vector<std::pair<FrameworkX::Widget*, DialogKind>>& list,
                         FrameworkX::Widget* w)
    {
        for (const auto& e : list)
            if (e.first == w)
                return true;
        return false;
    }

    static const char* KindWord(FrameworkX::Widget* w)
    {
        if (dynamic_cast<FrameworkX::ButtonWidget*>(w))
            return "button";
        if (dynamic_cast<FrameworkX::Checkbox*>(w))
            return "check box";
        if (dynamic_cast<FrameworkX::Slider*>(w))
            return "slider";
        return nullptr;
    }

    static int ControlId(FrameworkX::Widget* w)
    {
        if (auto* b = dynamic_cast<FrameworkX::ButtonWidget*>(w))
            return b->mId;
        if (auto* c = dynamic_cast<FrameworkX::Checkbox*>(w))
            return c->mId;
        return static_cast<FrameworkX::Slider*>(w)->mId;
    }

    void Walk(FrameworkX::WidgetContainer& c, const DialogKind* owner,
              std::vector<std::pair<FrameworkX::Widget*, DialogKind>>& open)
    {
        for (FrameworkX::Widget* w : c.mChildren)
        {
            DialogKind kind = mClassify(w);
            const DialogKind* inside = owner;
            if (!kind.mName.empty())
            {
                open.emplace_back(w, std::move(kind));
                inside = &open.back().second;
            }
            else if (owner)
                Relay(w, *owner);
            // The vector may grow below: walk with a copy of the owner.
            if (inside)
            {
                const DialogKind copy = *inside;
                Walk(*w, &copy, open);
            }
            else
                Walk(*w, nullptr, open);
        }
    }

    void Relay(FrameworkX::Widget* w, const DialogKind& owner)
    {
        const char* word = KindWord(w);
        if (!word)
            return;
        auto it = mRelays.find(w);
        if (it != mRelays.end() && it->second->Holds())
            return;
        const int id = ControlId(w);
        std::string label = owner.mPrefix + ": " + word + " " + std::to_string(id);
        const auto name = owner.mControls.find(id);
        if (name != owner.mControls.end())
            label += " (" + name->second + ")";
        auto relay = std::make_unique<ControlRelay>(w, label, mTrace, mRescan);
        if (it != mRelays.end())
        {
            // A new control where a deleted one was: the old relay is kept
            // aside, never freed while a call might still be inside it.
            mRetired.push_back(std::move(it->second));
            it->second = std::move(relay);
        }
        else
            mRelays.emplace(w, std::move(relay));
    }

    Classifier mClassify;
    TraceFn mTrace;
    std::function<void()> mRescan;
    std::vector<std::pair<FrameworkX::Widget*, DialogKind>> mOpen;
    std::map<FrameworkX::Widget*, std::unique_ptr<ControlRelay>> mRelays;
    std::vector<std::unique_ptr<ControlRelay>> mRetired;
};

} // namespace shelldemo
