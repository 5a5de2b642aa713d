#pragma once
// The XML forms of the scene objects and what they are made of (movers,
// number changers, click polygons, custom data), of the locations and stages
// that hold them, and of the emitter descriptions of the game data. Writers
// append a new element named by the caller as the last child of the parent
// and fill it in a fixed order; readers find the element by name and read its
// children by name, so their order in a file does not matter.
//
// Readers answer 2 (read) or 1 (not read). A required field that is missing
// or does not parse ends a reader with 1 at once: the fields before it keep
// their new values, the ones after it are not read. A missing optional field
// leaves its target as it was.

#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_morvessa_object.h"
#include "gamedata/xe_stage.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_particle_init_info.h"

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// --- Animators and click polygons ------------------------------------------------

void XeAutoMoverToXml(TiXmlNode* parent, const XeAutoMover& mover, const std::string& name);
int XeAutoMoverFromXml(XeAutoMover& mover, const TiXmlNode* parent, const std::string& name);

void XeAutoNumChgrToXml(const XeAutoNumChgr& changer, TiXmlNode* parent, const std::string& name);
int XeAutoNumChgrFromXml(XeAutoNumChgr& changer, const TiXmlNode* parent, const std::string& name);

void MvClickPolyToXml(const MvClickPoly& poly, TiXmlNode* parent, const std::string& name);
// Appends the corners to poly.mPoly; 1 when "mPoly" is missing.
int MvClickPolyFromXml(MvClickPoly& poly, const TiXmlNode* parent, const std::string& name);

// --- Custom data -----------------------------------------------------------------

// Walks the store with its own cursors, so callers hand it a copy. A key that
// is no XML name is written as <_k Key="..." Value="..."/> in its section.
void MvCustomDataToXml(TiXmlNode* parent, MvCustomData& data, const std::string& name);
// Adds the entries to the store (it is not cleared). An entry whose value
// does not parse is skipped with a log line and the rest still read; the
// result is then 1.
int MvCustomDataFromXml(const std::string& name, MvCustomData& data, const TiXmlNode* parent);

// --- Locations and stages ----------------------------------------------------------

// Makes the empty object a reader fills. The data files hold plain objects;
// the level's save reader gives a maker of its own game objects.
using MvObjectMaker = std::function<std::unique_ptr<MorvessaObject>()>;

// How a location or stage reader builds what it reads.
struct MvStageXmlForm
{
    MvObjectMaker makeObject;   // unset: a plain MorvessaObject
    bool readStartLevel = true; // only the data files set a stage's start level

    // The data-file form.
    static MvStageXmlForm DataFile() { return MvStageXmlForm(); }
};

void MvLocationToXml(TiXmlNode* parent, const MvLocation& location, const std::string& name);
// Appends the objects; on a failing object the ones before it stay.
int MvLocationFromXml(const std::string& name, MvLocation& location, const TiXmlNode* parent,
                      const MvStageXmlForm& form = MvStageXmlForm::DataFile());

void mvStageToXml(TiXmlNode* parent, const MvStage& stage, const std::string& name);
// Appends the locations and database objects (a stage read twice holds them
// twice). Throws std::runtime_error "mvStageFromXml(): Loading failed: ..."
// when the element is missing, "mLastStage" does not read, or a location or
// object fails.
void mvStageFromXml(const TiXmlNode* parent, MvStage& stage, const std::string& name,
                    const MvStageXmlForm& form = MvStageXmlForm::DataFile());

// --- Emitter descriptions ----------------------------------------------------------

// Every field optional. False when the element is missing; throws
// std::runtime_error when the name belongs to something that is not an element.
bool XeParticleInfoFromXml(const std::string& name, XeParticleInitInfo& info,
                           const TiXmlNode* parent);
// Appends the descriptions "XeParticleInitInfo0", "XeParticleInitInfo1", ...
// under the file's root, up to the first one missing. The document loader's
// failures pass through with the file's name appended (LoadDataFile).
void XeParticleInitInfoListFromXml(const std::string& fileName,
                                   std::vector<XeParticleInitInfo>& out);
