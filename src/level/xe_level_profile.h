#pragma once
// The current player's profile as the level reads and writes its progress
// keys. Without a current profile every key reads as its default and writes
// go nowhere, so a level can run before any player exists (tests, a first
// start with the developer's "LoadStage").

#include <string>

class TiXmlDocument;
class XeLevelHost;

class XeLevelProfile
{
public:
    explicit XeLevelProfile(XeLevelHost& host);

    TiXmlDocument* Document() const { return mDoc; }
    int GetInt(const std::string& key, int fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    // Adds to the key's int; a missing key counts as 0, and the sum saturates.
    void AddInt(const std::string& key, int amount);

private:
    TiXmlDocument* mDoc;
};
