#pragma once
// The stage containers of the game data: a stage is a list of locations and a
// list of database objects (templates the level hands out by name), and a
// location is the list of objects a level shows. Both own what they hold, so
// they move but do not copy; a deep copy goes through a factory, because the
// level rebuilds every template as an object of its own kind.
//
// MvLoadStage reads one stage file: a document whose first node is its root
// element, holding the "GameStage" element.

#include "gamedata/xe_morvessa_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Makes the copy of one object that a deep copy holds.
using MvObjectCopier = std::function<std::unique_ptr<MorvessaObject>(const MorvessaObject&)>;

class MvLocation
{
public:
    int mState = 0;
    std::string mName;
    std::vector<std::unique_ptr<MorvessaObject>> mObjects;
    bool mVisited = false;

    explicit MvLocation(const std::string& name = std::string());
    MvLocation(MvLocation&&) = default;
    MvLocation& operator=(MvLocation&&) = default;

    // Deletes every object; mVisited false and mName empty.
    void Clear();
    // The scalars and name, and a copy of every object made by copyObject,
    // in the same order.
    std::unique_ptr<MvLocation> Copy(const MvObjectCopier& copyObject) const;
    // Sorts the objects into draw order (CompareLocationObjects), then draws
    // them in that order, so later ones cover earlier ones. The list keeps
    // the sorted order.
    void Draw(FrameworkX::Graphics* pG);
};

// The draw order of a location's objects: true when a is drawn before b. By
// mCurImg, then mZ, then the position's y * 800 + x, each ascending.
bool CompareLocationObjects(const MorvessaObject* a, const MorvessaObject* b);

class MvStage
{
public:
    int mState = 0;
    bool mLastStage = false;
    int mUniqueId = 0; // the next free object id
    int mStartLevel = 0;
    std::string mName;
    std::string mImageGrp; // resource group of the stage's images
    std::vector<std::unique_ptr<MvLocation>> mLocations;
    std::vector<std::unique_ptr<MorvessaObject>> mDbObjects;

    explicit MvStage(const std::string& name = std::string());
    MvStage(MvStage&&) = default;
    MvStage& operator=(MvStage&&) = default;

    // Deletes every location and database object; every field back to its
    // default and both names empty.
    void Clear();
    // Every field, and a deep copy of every location and database object
    // whose objects copyObject makes, in the same order.
    std::unique_ptr<MvStage> Copy(const MvObjectCopier& copyObject) const;
};

// The copier of the data files: a plain MorvessaObject copy.
std::unique_ptr<MorvessaObject> CopyPlainObject(const MorvessaObject& source);

// Reads the stage file at path. Throws std::runtime_error starting with
// "MvLoadStage(): Stage loading failed: " and ending with the file's path.
std::unique_ptr<MvStage> MvLoadStage(const std::string& path);
