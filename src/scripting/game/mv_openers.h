#pragma once
// The game's free script functions: the openers that lay a level widget
// over the running level, the particle recolouring of a scene object and
// the two functions on the current player's profile. They are plain
// functions so that the game's own code calls them as scripts do; the
// script registration is mv_bind_functions.cpp.
//
// A script may pass nil for the level, the object or the application
// object. Every function checks its pointers first and throws
// std::runtime_error, which the script host turns into a script error,
// before it changes anything.

#include <string>

class MorvessaObject;
class MvBookPages;
class MvDialogData;
class MvGameObject;
class XeEntryDialog;
class XeGobj;
class XeLevelPlayData;
class XeThreeWayDialog;

namespace FrameworkX
{
class DialogListener;
}

// The info overlay over the level: the text of textId typed to the voice
// soundId; the level's Bools[key] is set when it closes. A missing emblem
// or strip picture throws before anything is made.
void AddInfoOverlayWidget(XeLevelPlayData* level, const std::string& key, const std::string& textId,
                          const std::string& soundId);
// The zoom frame around the object's close-up, at (x, y) and the size of
// the zoom box picture. The cursor stays as it is.
void MakeFrameWidget(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime,
                     int fadeOutTime, int x, int y);
// The object's close-up picture (its mBigImage) over the darkened level;
// the level's Bools[key] is set when it closes.
void AddShowWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key);
// A movie over the level: the cut scene with its fades, playing the file the
// property named by the movie id gives, in the movies folder.
void AddVideoWidget(XeLevelPlayData* level, const std::string& movieId);
// A conversation box showing a copy of the record; a speaker name gets ":".
void AddDialogWidget(XeLevelPlayData* level, MvGameObject* object, const MvDialogData& dialog,
                     bool closable);
// The same with the data tables' conversation of that id; an unknown id
// opens the box empty.
void AddDialogWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& dialogId,
                     bool closable);
// A book over the level: the data tables' book of that name (an unknown or
// empty name opens it empty), or a copy of the script's pages. Closing it
// remembers the page in the object's "LastPage" and sets the level's
// Bools[key].
void AddBookWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const std::string& bookName, const std::string& fontId);
void AddBookWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const MvBookPages& pages, const std::string& fontId);
// A single info sheet of the book of that name, on paper or wood when the
// object's Bools "Paper" or "Wood" says so.
void AddInfoWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const std::string& bookName, const std::string& fontId);
// The journal over the level. Not a script function: the level's journal
// button opens it through its application object.
void AddJournalWidget(XeLevelPlayData* level, XeGobj* app);

// The engine dialogs: modal, attached to the application (replacing a
// dialog of the same id) and answered through the listener when one is
// given, else through the application. A missing dialog picture or font
// throws the resource manager's error before anything is made.

// A message with one button, labelled with the "MV_INTF_OK" text, 440 wide
// and centred, the screen behind it darkening.
XeThreeWayDialog* MakeOkDlg(XeGobj* app, const std::string& header, const std::string& body,
                            int dialogId, FrameworkX::DialogListener* listener);
// The same question with yes and no buttons.
XeThreeWayDialog* MakeYesNoDlg(XeGobj* app, const std::string& header, const std::string& body,
                               int dialogId, FrameworkX::DialogListener* listener);
// A script's message: MakeOkDlg with id 0 and the application listening.
void MakeInfoDlg(XeGobj* app, const std::string& header, const std::string& body);
// A prompt for one line of text, centred, its field holding entryText
// (all selected) and focused. With backdrop the screen behind it darkens
// over backdropUpdates updates (at least one).
XeEntryDialog* MakeEntryDlg(XeGobj* app, const std::string& header, int dialogId,
                            FrameworkX::DialogListener* listener, const std::string& entryText,
                            bool backdrop, int backdropUpdates);

// Recolours the first emitter of the object's particle system emitterId
// from the object's custom ints "Red_s_<n>", "Green_s_<n>", ... "Blue_e_<n>"
// and rebuilds the system. An unknown id throws and leaves the object as
// it was.
void ChangeParticleSystemColor(XeLevelPlayData* level, MvGameObject* object,
                               const std::string& emitterId, int n);

// The current profile's key read as a flag (false without a profile).
bool GetCurrentProfileDataBool(XeGobj* gobj, const std::string& key);
// Writes the key into the current profile's document; a key that is not a
// proper element name throws.
void SetCurrentProfileData(XeGobj* gobj, const std::string& key, const std::string& value);
