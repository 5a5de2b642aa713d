#pragma once
// The level save file: the running level's state values, play state and
// statistics, its carried objects, the whole stage copy with every location
// and object, the inventory bar and the level's custom data, under the root
// XELEVELPLAYSTATE. Writers append an element named by the caller; the
// record readers answer 2 (read) or 1 (not read) as the object readers of
// gamedata/xe_object_xml.h do, while the level reader throws. Reading is not
// transactional: what was read before a failure stays in the level, which is
// why a resume that fails sets the file aside and starts the stage afresh.

#include "gamedata/xe_object_xml.h"
#include "level/mv_object_bar.h"

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MvObjCloseBtn;
class XeGobj;
class XeLevelPlayData;
struct XeLevelPlayState;
struct XeLevelPlayStats;

// Builds the document and writes it atomically to path; throws XeException
// when the write fails (the old file then stays whole). Queued, the document
// is handed to the save writer's thread (XeXmlData::queue_write) and a
// failure is kept there under XeXmlData::kLevelSaveWrite.
void WriteLevelPlayState(XeLevelPlayData* level, const std::string& path, bool queued = false);
// Waits for the save writer, then loads path and restores the level from
// the element "XeLevelPlayData" under the document's first node, whatever
// that node is called. Throws the load's std::runtime_error, or the texts of
// XeLevelPlayDataFromXml.
void ReadLevelPlayState(XeGobj* gobj, const std::string& path, XeLevelPlayData* level);

void XeLevelPlayDataToXml(TiXmlNode* parent, const std::string& name, XeLevelPlayData* level);
// 2, or throws std::runtime_error "XeLevelPlayDataFromXml(): Error loading
// LevelPlay State: " followed by the reason (the stage reader's own texts
// pass through unchanged). The carried objects are appended to the level's
// own list and a new stage replaces the level's, so the level must hold no
// stage yet. A save the level could not play on is refused the same way:
// its current location is not one of the stage's, or its bar holds more
// slots than fit.
int XeLevelPlayDataFromXml(const TiXmlNode* parent, const std::string& name, XeGobj* gobj,
                           XeLevelPlayData* level);

void XePstateToXml(const XeLevelPlayState& state, TiXmlNode* parent, const std::string& name);
// The result is that of mStageDone, the last field.
int XePstateFromXml(XeLevelPlayState& state, const TiXmlNode* parent, const std::string& name);

void XeLpStatsToXml(const XeLevelPlayStats& stats, TiXmlNode* parent, const std::string& name);
int XeLpStatsFromXml(XeLevelPlayStats& stats, const TiXmlNode* parent, const std::string& name);

void MvObjectBarToXml(const MvObjectBar& bar, TiXmlNode* parent, const std::string& name);
// Appends the slots "Slot0", "Slot1", ... up to the first that does not read.
int MvObjectBarFromXml(MvObjectBar& bar, const TiXmlNode* parent, const std::string& name);

void MvObjSlotToXml(const MvObjSlot& slot, TiXmlNode* parent, const std::string& name);
int MvObjSlotFromXml(MvObjSlot& slot, const TiXmlNode* parent, const std::string& name);

// The level-save form of the location and stage readers: their objects are
// game objects bound to the application object and the level, and a stage's
// start level is left as the level's stage was built.
MvStageXmlForm LevelSaveStageForm(XeGobj* gobj, XeLevelPlayData* level);

// The close button of a game object, the element "mCb" that closes the
// object's state element. Every field is optional on reading: 1 only when
// the element is missing.
void MvObjCloseBtnToXml(TiXmlNode* parent, const std::string& name, const MvObjCloseBtn& button);
int MvObjCloseBtnFromXml(MvObjCloseBtn& button, const TiXmlNode* parent, const std::string& name);

// Resuming a level from its save, once the save writer's queued writes are
// done. read restores the level from path and throws on any failure
// (ReadLevelPlayState also refuses a save the level could not play on). On a
// failure the reason is logged, the file is renamed to path + ".bad" (an
// older one of that name is replaced) and false is returned: the caller then
// clears what the read left in the level and starts the stage afresh. True
// when the save was read.
using LevelSaveReader = std::function<void(const std::string& path)>;
using LevelSaveLog = std::function<void(const std::string& line)>;
bool ResumeOrSetAside(const std::string& path, const LevelSaveReader& read,
                      const LevelSaveLog& log);

// The index among stages of the stage the level save at path was made on
// (by the stage's name), read once the save writer's queued writes are done,
// or -1 when there is no such save, it cannot be read or its stage is none of
// them.
int SavedStageIndex(const std::string& path, const std::vector<std::unique_ptr<MvStage>>& stages);

// Throws that refusal when the level's current location is not one of its
// stage's or its bar holds more slots than fit (the reader checks this too).
void CheckResumable(const XeLevelPlayData& level);
