#pragma once
// What the data tables need of the application object that owns them: the
// folder and file names among its properties, its music player (music files
// are loaded on their first request) and its log. The game's application
// object implements it; tests and the data tool use small owners of their own.

#include <string>

namespace FrameworkX
{
class MusicInterface;
}

class MvDataOwner
{
public:
    virtual ~MvDataOwner() = default;
    // The text of a string property; empty when it is not set.
    virtual std::string GetPropertyText(const std::string& id) = 0;
    // Null when the game has no music player.
    virtual FrameworkX::MusicInterface* GetMusicInterface() = 0;
    // One line of the run log (warnings about the data).
    virtual void LogLine(const std::string& line) = 0;
};
