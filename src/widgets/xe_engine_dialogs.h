#pragma once
// The game's own dialogs on the framework dialog: a message box with one, two
// or three buttons, and a one-field text prompt with OK and Cancel. Both draw
// their box from a picture with a fixed 20-pixel middle column, take their
// colours and button texts from the game's data through XeDialogHost, and
// can darken the whole screen behind them while they are up.

#include "widgets/xe_auto_numc.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_listeners.h"

#include <string>

namespace FrameworkX
{
class EditWidget;
class Font;
class Graphics;
class Image;
class WidgetManager;
class Widget;
} // namespace FrameworkX

// What the dialogs need of the game's application: its palette, its string
// table, its screen size and its widget manager.
class XeDialogHost
{
public:
    // Entry n of the game's colour palette; white for an entry it lacks.
    virtual FrameworkX::Color DialogPaletteColor(int n) = 0;
    // The string table's text of the key (its answer for a missing key).
    virtual std::string DialogString(const std::string& key) = 0;
    virtual int DialogScreenWidth() = 0;
    virtual int DialogScreenHeight() = 0;
    virtual FrameworkX::WidgetManager* DialogWidgetManager() = 0;

protected:
    ~XeDialogHost() = default;
};

// A black fill over the whole screen whose alpha follows a value changer.
struct XeDialogBackdrop
{
    bool mOn = false;
    XeAutoNumChgr mAlpha;

    // Darkens from nothing to alpha 160 over the updates (at least one).
    void Start(int updates);
    void Update();
    void UpdateF(float factor);
    // The screen's top-left corner is at (-x, -y) in the dialog's coordinates.
    // Leaves the fill out once, and clears mInCopy, when it is set.
    void Draw(FrameworkX::Graphics* g, FrameworkX::Widget& dialog, XeDialogHost* host);
    // The fill's alpha: the changer's value cut to 0..255.
    int Alpha() const;
    // On and settled: the same fill every frame.
    bool Steady() const { return mOn && !mAlpha.IsChanging(); }
    // Set by whatever put the fill on the screen already this frame, from a
    // copy of what lies beneath the dialog.
    bool mInCopy = false;
};

class XeThreeWayDialog : public FrameworkX::Dialog
{
public:
    enum ButtonKind
    {
        KIND_TWO = 0,
        KIND_THREE = 1,
        KIND_ONE = 2, // and any other value
    };

    // First (1000), second (1001) and third (1002); null when the kind has
    // no such button. Children of the dialog.
    FrameworkX::DialogButton* mButtons[3] = {nullptr, nullptr, nullptr};
    XeDialogHost* mApp;
    int mButtonKind;
    XeDialogBackdrop mBackdrop;

    XeThreeWayDialog(FrameworkX::Image* componentImage, FrameworkX::Image* buttonImage,
                     FrameworkX::Font* titleFont, FrameworkX::Font* bodyFont,
                     FrameworkX::Font* buttonFont, XeDialogHost* app, int dialogId,
                     const std::string& header, const std::string& lines, int buttonKind);
    ~XeThreeWayDialog() override;

    // Each non-empty text relabels the existing button of its place.
    void SetButtonLabels(const std::string& yes, const std::string& no, const std::string& cancel);

    void Update() override;
    void UpdateF(float scaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    int MeasureHeight(int width) override;
    // Every id is an answer.
    void ButtonClicked(int id) override;
};

class XeEntryDialog : public FrameworkX::Dialog, public FrameworkX::EditListener
{
public:
    static constexpr int kFieldWidth = 300;
    static constexpr int kMaxChars = 16;

    XeDialogHost* mApp;
    FrameworkX::EditWidget* mEdit; // a child of the dialog
    XeDialogBackdrop mBackdrop;

    // Colours 1, 3 and 4 are the body text and the button labels (plain and
    // hovered). Without an edit listener the dialog hears the field itself:
    // Enter then answers as OK does.
    XeEntryDialog(XeDialogHost* app, FrameworkX::Image* componentImage,
                  FrameworkX::Image* buttonImage, FrameworkX::Font* titleFont,
                  FrameworkX::Font* bodyFont, FrameworkX::Font* buttonFont,
                  const FrameworkX::Color& color1, const FrameworkX::Color& color3,
                  const FrameworkX::Color& color4, const std::string& header,
                  const std::string& lines, int dialogId, FrameworkX::EditListener* listener);
    ~XeEntryDialog() override;

    // Sizes the dialog around the field and the buttons and centres it on
    // the screen.
    void LayoutDialog();
    // A non-empty text replaces the field's, all selected; the field gets
    // the focus either way.
    void SetEntryText(const std::string& text);
    std::string GetEntryText() const;

    void Update() override;
    void UpdateF(float scaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;

    void EditTextEntered(int id, const std::string& text) override;
};
