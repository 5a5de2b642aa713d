#pragma once
// What the end credits (and the credits dialog) need of the application:
// the credits table, pictures and fonts by id, the music, the cursor, the log
// and the screen size. The running game serves them from the level services of its
// application object (MakeHostCreditsServices); tests give their own.

#include <memory>
#include <string>

class MvCreditsRecord;
class XeLevelHost;

namespace FrameworkX
{
class Font;
class Image;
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
};

// The services of the game's application object, through its level services.
std::unique_ptr<MvCreditsServices> MakeHostCreditsServices(XeLevelHost& host);
