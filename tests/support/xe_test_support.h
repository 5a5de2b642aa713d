#pragma once
// Helpers shared by the test programs.

#include <cstdint>
#include <string>
#include <vector>

namespace xetest
{

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at a temporary
// folder for the object's lifetime, restoring the old values afterwards.
class ScopedUserFolders
{
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    const TempDir& Root() const { return mRoot; }

private:
    TempDir mRoot;
    std::string mOld[3];
    bool mHad[3] = {false, false, false};
};

// Whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes bytes, replacing the file; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// How many pixels of two frames of one size differ.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace xetest
