#pragma once
// What the end credits and the credits dialog need of the application: the
// credits table, pictures and fonts by id, the music, the cursor, the log and
// the screen size; the dialog also the colour and string tables, a sound
// effect and the deferred delete. The running game serves them from the
// level services of its application object (MakeHostCreditsServices); tests
// give their own.

#include "graphics/xe_color.h"

#include <memory>
#include <string>

class MvCreditsRecord;
class XeLevelHost;

namespace FrameworkX
{
class Font;
class Image;
class Widget;
} // namespace FrameworkX

class MvCreditsServices
{
public:
    virtual ~MvCreditsServices() = default;

    virtual int CreditsScreenWidth() = 0;
    virtual int CreditsScreenHeight() = 0;
    // Copies record n of the credits table; false, out untouched, past its
    // end.
    virtual bool CreditsRecord(int n, MvCreditsRecord& out) = 0;
    // The resource of that id, kept by the resources. An unknown id throws an
    // error naming it.
    virtual FrameworkX::Image* CreditsImage(const std::string& id) = 0;
    virtual FrameworkX::Font* CreditsFont(const std::string& id) = 0;
    virtual void CreditsPlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                                  bool loop) = 0;
    virtual void CreditsSetCursor(int cursor) = 0;
    // Appends the text to the run log as it is.
    virtual void CreditsLog(const std::string& text) = 0;
    // An entry of the colour table; white past its end.
    virtual FrameworkX::Color CreditsColor(unsigned index) = 0;
    // The string table's text of that id.
    virtual std::string CreditsString(const std::string& id) = 0;
    // Plays the effect once; an unknown id plays nothing.
    virtual void CreditsPlaySfx(const std::string& id) = 0;
    // Takes a widget already removed from its parent and deletes it after
    // the current update step.
    virtual void CreditsDeferDelete(FrameworkX::Widget* widget) = 0;
};

// The services of the game's application object, through its level services.
std::unique_ptr<MvCreditsServices> MakeHostCreditsServices(XeLevelHost& host);
