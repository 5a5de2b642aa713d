-- Stage 0, level 0: the Hall, played by the mouse. The first visit opens
-- with the intro overlay; once it is read the level's journal text greets
-- the player with its voice. Brass Tobb talks and asks his riddle; once it
-- is answered right and thanked for ("TobbTrusts"), the portrait swings
-- aside and the wall safe behind it takes clicks: its six bolts set, the
-- brass key goes into the bar. The first tide coin lies in the coat
-- cabinet's close-up (the other two are the Workshop's and the
-- Observatory's); Ysolde's note lies in the writing desk; the tile box's
-- puzzle gives up the projector's glass slide and the card that came with
-- it, and the projector then throws its movie over the Hall; the notice on
-- the wall is a sheet of house rules and the bookshelf holds the Tide
-- Almanac, which reopens at the page it was closed on and hints at the
-- stair gate's code; the workshop door's bronze knocker asks a riddle to be
-- typed, and the door opens onto the Workshop only once the knocker knows
-- the player and the brass key is held.

-- Screen shake of the locked door, and how long its line stays fully
-- shown (updates: 4 s, long enough to read while the door shakes).
local SHAKE_AMPLITUDE = 6
local SHAKE_FRAMES = 30
local LOCKED_LINE_TIME = 400
-- How long the knocker's line stays once it is answered, and its
-- question's line of what to do.
local KNOCKER_LINE_TIME = 400
local KNOCKER_HOW_TIME = 500

-- Level changes through the door: the long tunnel the first time, the
-- short one afterwards.
local FIRST_PASS = 3
local LATER_PASS = 4

HallDirector = ObjectTable({})

-- Flags of the level the director reports once each, as they appear.
local WATCHED = { "IntroSeen", "AskedYsolde", "TobbTrusts", "NoteRead", "NoticeRead",
                  "AlmanacRead", "SlideCardRead" }
local reported = {}

-- The first item to reach the bar in a game brings a help box that points
-- down at the bar and says how items are used; the level's flag keeps it to
-- one showing (the level's data goes with the save and starts afresh with a
-- new game).
local BAR_HINT_AT = XeVector2d(200, 700)
local HALL_ITEMS = { "inv_key", "inv_coin" }

function HallDirector.ShowBarHint(level)
  if Demo.Flag(level.mCsData, "BarHintShown") then
    return
  end
  for _, name in ipairs(HALL_ITEMS) do
    local item = level:FindGameObjectWset(name)
    if item and Demo.Flag(item.mCsData, "InBar") and not Demo.Flag(item.mCsData, "MovingToSlot") then
      level.mCsData:SetVal("BarHintShown", true)
      level:ShowHelp(Demo.Text("MV_TXT_HELP_BAR"), BAR_HINT_AT, false, false)
      Demo.Log("help", "bar")
      return
    end
  end
end

function HallDirector.OnLevelLoad(obj)
  local level = obj.mPdata
  obj:SetupParticleSystem("MV_PSYS_CANDLE_FLAME")
  obj:StartParticleEmission()
  Demo.Log("level", "0.0 enter")
  if not Demo.Flag(level.mCsData, "HallSeen") then
    level.mCsData:SetVal("HallSeen", true)
    gGobj.mSoundPlayer:PlayMusic("MarrowHouse")
    AddInfoOverlayWidget(level, "IntroSeen", "MV_TXT_INTRO", "MvSFX_VO_Intro")
    Demo.Log("hall", "overlay")
  end
end

-- The level's journal text follows the overlay once it has been read.
function HallDirector.OnUpdate(obj)
  local level = obj.mPdata
  for _, flag in ipairs(WATCHED) do
    if not reported[flag] and Demo.Flag(level.mCsData, flag) then
      reported[flag] = true
      Demo.Log("flag", flag)
    end
  end
  Tobb.ReportRiddle(level)
  HallDirector.ShowBarHint(level)
  if Demo.Flag(level.mCsData, "IntroSeen") and not Demo.Flag(level.mCsData, "HallInfoShown") then
    level.mCsData:SetVal("HallInfoShown", true)
    level:ShowCurLevelInfo("MvSFX_VO_Hall")
    Demo.Log("hall", "info")
  end
end

-- Brass Tobb, drawn by his own script: he bobs on his spring at sub-pixel
-- positions and his arms move through the three cels. A click opens his
-- conversation; once his riddle is answered right, the closing one. A wrong
-- answer leaves the test on offer.
Tobb = ObjectTable({})

function Tobb.OnDraw(obj, g)
  -- Looked up at every draw: the picture goes with the stage's group, so
  -- a handle kept from an earlier visit would name one since unloaded.
  local tobbImage = XeImageWrap("MV_IMG_S0_TOBB")
  local pos = obj.mMover:GetPos()
  local t = obj.mUpdateCount
  local bob = math.sin(t * 0.05) * 3
  local cel = math.floor(t / 40) % 3
  g:SetLinearBlend(true)
  g:DrawImageF(tobbImage:GetImage(), pos.x, pos.y + bob, tobbImage:GetCelRect(cel))
end

function Tobb.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_TOBB", 80)
end

function Tobb.OnClick(obj, heldName, held, poly, x, y)
  local talk = "DLG_TOBB_1"
  if Tobb.RiddleResult(obj.mPdata) == 1 then
    talk = "DLG_TOBB_3"
  end
  AddDialogWidget(obj.mPdata, obj, talk, true)
  Demo.Log("dialog", talk)
  return true
end

-- "Who are you?" stops the clocks: the Hall holds still (a pause without
-- the pause screen) while Tobb speaks of himself. The level's objects do not
-- update while it is paused, so the conversation itself restarts them: his
-- answer's options do, and the asking option leaves a late action that runs
-- however the conversation closes (its close button too).
function Tobb.StopClocks(obj)
  if Demo.Flag(obj.mCsData, "ClocksStopped") then
    return
  end
  obj.mCsData:SetVal("ClocksStopped", true)
  obj.mPdata:PauseLevel(false)
  Demo.Log("tobb", "clocks stopped playing=" .. tostring(obj.mPdata:IsPlaying()))
end

function Tobb.StartClocks(obj)
  if not Demo.Flag(obj.mCsData, "ClocksStopped") then
    return
  end
  obj.mCsData:SetVal("ClocksStopped", false)
  obj.mPdata:UnpauseLevel()
  Demo.Log("tobb", "clocks run playing=" .. tostring(obj.mPdata:IsPlaying()))
end

-- The riddle's result in the level: 1 answered right, -1 not, 0 while
-- it is open (or nil before the first asking).
function Tobb.RiddleResult(level)
  if level.mCsData:IfExistsInt("TobbRiddle") then
    return level.mCsData:GetInt("TobbRiddle")
  end
  return nil
end

-- The conversation's late action once the player asked for the test: the
-- riddle over the level. The key is cleared to 0 first, so that each
-- asking's result is reported once, even the same as the last.
local riddleReported = nil
function Tobb.StartRiddle(obj)
  obj.mPdata.mCsData:SetVal("TobbRiddle", 0)
  riddleReported = 0
  AddRiddleWidget(obj.mPdata, "TobbRiddle", "", 0)
  Demo.Log("riddle", "open")
end

-- A right answer is thanked for at once: Tobb's closing conversation opens
-- as the riddle goes, so the player need not think to speak to him again.
function Tobb.ReportRiddle(level)
  local result = Tobb.RiddleResult(level)
  if result ~= nil and result ~= 0 and riddleReported == 0 then
    riddleReported = result
    Demo.Log("riddle", "TobbRiddle=" .. result)
    if result == 1 then
      local tobb = level:FindGameObjectWset("tobb")
      if tobb then
        AddDialogWidget(level, tobb, "DLG_TOBB_3", true)
        Demo.Log("dialog", "DLG_TOBB_3")
      end
    end
  end
end

-- The help box hanging below the portrait's lower edge, its pointer up at
-- the frame (the late action of Tobb's closing conversation, and a click on
-- the portrait): before Tobb trusts the player the frame will not move.
local PORTRAIT_HELP_AT = XeVector2d(520, 330)

function Tobb.ShowPortraitHelp(obj)
  local level = obj.mPdata
  local text = "MV_TXT_HELP_PORTRAIT_FAST"
  if Demo.Flag(level.mCsData, "TobbTrusts") then
    text = "MV_TXT_HELP_PORTRAIT"
  end
  level:ShowHelp(Demo.Text(text), PORTRAIT_HELP_AT, false, true)
  Demo.Log("help", "portrait")
end

-- "Where is Ysolde?" marks Tobb at once (an action run at the click) and
-- calls this at once too: a help box, flipped, points at the workshop
-- door's edge and shows the way she went (the 400-pixel box reaches 200
-- pixels either side of its point, so the point stays that far from the
-- screen's edge).
local YSOLDE_HELP_AT = XeVector2d(822, 330)

function Tobb.ShowYsoldeHelp(obj)
  obj.mPdata:ShowHelp(Demo.Text("MV_TXT_HELP_YSOLDE"), YSOLDE_HELP_AT, true, false)
  Demo.Log("help", "ysolde asked=" .. tostring(Demo.Flag(obj.mCsData, "AskedWhere")))
end

-- The coat cabinet's close-up: the big picture fades in over the scene in
-- the zoom frame, whose close button sits at the frame's top-left over the
-- object's own. Its zoom polygon is the tide coin on the shelf (big cel 0);
-- taken, the cabinet shows its empty cel. The frame's close button calls
-- NormalSize.
CoatCabinet = ObjectTable({})

local COIN_IN_CABINET = 0
local FRAME_X = 232
local FRAME_Y = 140
local FRAME_FADE = 20

function CoatCabinet.OnMouseEnter(obj, held)
  if obj.mCurImg == 0 then
    Demo.ShowName(obj, "MV_OBJ_CABINET", 60)
  end
end

function CoatCabinet.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function CoatCabinet.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if obj.mCurImg == 0 then
    CoatCabinet.Open(obj)
    return true
  end
  if poly == COIN_IN_CABINET and not Demo.Flag(obj.mCsData, "CoinTaken") then
    obj.mCsData:SetVal("CoinTaken", true)
    obj.mCurCell = 1
    obj:SetActive(1, COIN_IN_CABINET, false)
    -- The first tide coin (its item starts a stack of one), or one more
    -- on the Workshop's.
    Demo.Give(level, "inv_coin", x, y)
    return true
  end
  return false
end

function CoatCabinet.Open(obj)
  obj.mCurImg = 1
  obj.mAlpha:SetupChange(0, 255, 30, XeAutoNumChgr.XE_ANCM_LINEAR)
  obj.mCb:SetImage("MV_IMG_CMN_ZOOM_BOX_CLOSE")
  obj.mCb:SetPos(XeVector2d(0, 0))
  obj.mCb:StartAppearing(20, 30)
  MakeFrameWidget(obj.mPdata, obj, FRAME_FADE, FRAME_FADE, FRAME_X, FRAME_Y)
  Demo.Log("cabinet", "open")
end

function CoatCabinet.NormalSize(obj)
  obj.mCurImg = 0
  obj.mCb:Disappear()
  obj.mAlpha:SetupChange(255, 255, 1, XeAutoNumChgr.XE_ANCM_LINEAR)
  Demo.Log("cabinet", "shut")
end

-- The portrait's eyes follow the visitor (its cel cycle is set in the
-- stage file) and it hangs in front of the wall safe (a higher mZ), whose
-- polygon is off. Once Tobb trusts the player it swings aside: the drawer
-- becomes a fade from the eyes to the swung cel, its own polygon goes off
-- and the safe's comes on; the view gives a small settling zoom. When the
-- fade is over the portrait drops behind the safe.
Portrait = ObjectTable({})

local SWUNG_CEL = 4
local SWING_FADE = 30
local SWING_ZOOM_FROM = 1.04
local SWING_ZOOM_TIME = 40

function Portrait.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_PORTRAIT", 90)
end

function Portrait.OnClick(obj, heldName, held, poly, x, y)
  Tobb.ShowPortraitHelp(obj)
  return true
end

function Portrait.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "Swung") then
    if obj.mZ ~= 0 and not Demo.Flag(obj.mCsData, "FadingToNext") then
      obj.mZ = 0
    end
    return
  end
  if not Demo.Flag(level.mCsData, "TobbTrusts") then
    return
  end
  obj.mCsData:SetVal("Swung", true)
  obj.mDrawer = "DrawFadeMulti"
  -- The fade starts from the cel shown now, so it goes first.
  obj:StartFadeRects(SWING_FADE)
  obj.mCurCell = SWUNG_CEL
  obj:DisablePolys()
  local safe = level:FindObjectByName("wall_safe")
  safe:SetActive(0, 0, true)
  level:SetupZoom(SWING_ZOOM_FROM, 1, XeAutoNumChgr.XE_ANCM_LINEAR, SWING_ZOOM_TIME, true)
  Demo.Log("portrait", "swung safe=" .. tostring(safe:IsPolyActive(0, 0)))
end

-- The wall safe behind the portrait: six bolts set by four buttons. Its
-- polygon stays off until the portrait swings aside (the stage file starts
-- it inactive). Solved, its door stands open and the brass key goes into
-- the bar.
WallSafe = ObjectTable({})

local SAFE_EMPTY_LINE_TIME = 350

function WallSafe.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_SAFE", 20)
end

function WallSafe.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function WallSafe.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "SafeOpen") then
    level:ShowInfo(Demo.Text("MV_TXT_SAFE_EMPTY"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   SAFE_EMPTY_LINE_TIME)
    return true
  end
  AddSafeSliderWidget(level, obj, "SafeOpen")
  Demo.Log("safe", "puzzle")
  return true
end

-- The puzzle writes the level's "SafeOpen" when solved and nothing when
-- closed unsolved; the safe keeps its own flag so the key is given once.
function WallSafe.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "SafeOpen") or not Demo.Flag(level.mCsData, "SafeOpen") then
    return
  end
  obj.mCsData:SetVal("SafeOpen", true)
  obj.mCurCell = 1
  Demo.Log("safe", "open level=" .. tostring(Demo.Flag(level.mCsData, "SafeOpen")))
  local pos = obj.mMover:GetPos()
  Demo.Give(level, "inv_key", pos.x + 60, pos.y + 70)
end

-- The writing desk: its code lock (the desk's "Answer"), then its lid lifts
-- (a fade to cel 1) and Ysolde's note is shown close up; the level learns
-- "NoteRead" when the note is put down.
WritingDesk = ObjectTable({})

function WritingDesk.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_DESK", 120)
end

function WritingDesk.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function WritingDesk.OnClick(obj, heldName, held, poly, x, y)
  -- Locked until the code lock is solved; then it shows Ysolde's note.
  if not Demo.Flag(obj.mCsData, "DeskOpen") then
    AddCnBLockWidget(obj.mPdata, obj, "DeskOpen")
    Demo.Log("desk", "lock")
    return true
  end
  AddShowWidget(obj.mPdata, obj, "NoteRead")
  Demo.Log("desk", "note")
  return true
end

-- The lock writes the level's "DeskOpen" when solved and nothing when
-- closed unsolved; the desk keeps its own flag so the drawer stays open.
function WritingDesk.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  if Demo.Flag(obj.mCsData, "DeskOpen") or not Demo.Flag(level, "DeskOpen") then
    return
  end
  obj.mCsData:SetVal("DeskOpen", true)
  -- The fade starts from the cel shown now, so it goes first.
  obj:StartFadeRects(30)
  obj.mCurCell = 1
  Demo.Log("desk", "unlocked level=" .. tostring(Demo.Flag(level, "DeskOpen")) ..
           " obj=" .. tostring(Demo.Flag(obj.mCsData, "DeskOpen")))
end

-- The magic-lantern projector: without the glass slide from the tile box
-- it has nothing to show; with it, a click throws its movie over the Hall,
-- and the bar slides out of the picture's way.
Projector = ObjectTable({})

local NO_SLIDE_LINE_TIME = 400
local BAR_HIDE_TIME = 20

function Projector.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_PROJECTOR", 20)
end

function Projector.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

function Projector.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if not Demo.Flag(level.mCsData, "SlideFound") then
    level:ShowInfo(Demo.Text("MV_TXT_NO_SLIDE"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   NO_SLIDE_LINE_TIME)
    Demo.Log("projector", "no slide")
    return true
  end
  obj.mCurCell = 1
  level.mBar:HideBar(BAR_HIDE_TIME, false)
  AddVideoWidget(level, "CsTv")
  local bar = "shown"
  if not level:ObjectBarState() then
    bar = "hidden"
  end
  Demo.Log("projector", "movie bar=" .. bar)
  return true
end

-- The tile box: its lid is a fifteen puzzle, shuffled anew at every
-- opening by the box's "InitialSlides"; 3 x 3 with the skip button while
-- the player's hints are on. Solved, the box opens on the projector's
-- glass slide; the card that lay with it then reads on a plain sheet (the
-- box has neither "Paper" nor "Wood").
TileBox = ObjectTable({})

function TileBox.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_TILEBOX", 60)
end

function TileBox.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function TileBox.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "BoxOpen") then
    AddInfoWidget(level, obj, "SlideCardRead", "SlideCard", "MV_FONT_TEXT")
    Demo.Log("tilebox", "card")
    return true
  end
  local easy = GetCurrentProfileDataBool(gGobj, "ShowHints")
  obj.mCsData:SetVal("EasyMode", easy)
  AddFifteenPuzzleWidget(level, obj, "BoxOpen")
  Demo.Log("tilebox", "puzzle easy=" .. tostring(easy))
  return true
end

-- The puzzle writes the level's "BoxOpen" when solved and nothing when
-- closed unsolved; the box keeps its own flag so that it stays open.
function TileBox.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  if Demo.Flag(obj.mCsData, "BoxOpen") or not Demo.Flag(level, "BoxOpen") then
    return
  end
  obj.mCsData:SetVal("BoxOpen", true)
  obj.mCurCell = 1
  level:SetVal("SlideFound", true)
  Demo.Log("tilebox", "open level=" .. tostring(Demo.Flag(level, "BoxOpen")))
end

-- The notice on the wall: the house rules on a sheet of paper (the object's
-- Bools "Paper" chooses the sheet). Closing it sets "NoticeRead".
Notice = ObjectTable({})

function Notice.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_NOTICE", 10)
end

function Notice.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Notice.OnClick(obj, heldName, held, poly, x, y)
  AddInfoWidget(obj.mPdata, obj, "NoticeRead", "HouseRules", "MV_FONT_TEXT")
  Demo.Log("notice", "open")
  return true
end

-- The bookshelf: the Tide Almanac, five pages, reopened where it was closed
-- (the book keeps "LastPage" in the shelf's custom data).
Bookshelf = ObjectTable({})

function Bookshelf.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_BOOKSHELF", 40)
end

function Bookshelf.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Bookshelf.OnClick(obj, heldName, held, poly, x, y)
  local page = 0
  if obj.mCsData:IfExistsInt("LastPage") then
    page = obj.mCsData:GetInt("LastPage")
  end
  AddBookWidget(obj.mPdata, obj, "AlmanacRead", "TideAlmanac", "MV_FONT_TEXT")
  Demo.Log("book", "open " .. page)
  return true
end

-- The workshop door. Until its knocker knows the player and the brass key
-- is held it stays shut: a line, a rattle and its sound. Then the key is
-- used up and the door opens onto the Workshop; once open it lets the
-- player through without a key.
WorkshopDoor = ObjectTable({})

-- The knocker is the door's polygon 0, inside the door's own: the level
-- asks for the cursor whenever the pointer crosses from one to the other,
-- so the name follows there (the level keeps a label its owner replaces).
local KNOCKER_POLY = 0

function WorkshopDoor.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_DOOR", 75)
end

function WorkshopDoor.GetCursorInfo(obj, poly, heldName)
  if poly == KNOCKER_POLY then
    Demo.ShowName(obj, "MV_OBJ_KNOCKER", 55)
    Demo.Log("hover", "knocker")
  else
    Demo.ShowName(obj, "MV_OBJ_DOOR", 75)
  end
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

function WorkshopDoor.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  -- The knocker lies inside the door and is tested first: it asks its
  -- riddle until it has been answered.
  if poly == KNOCKER_POLY and not Demo.Flag(level.mCsData, "KnockerAnswered") then
    AddAnswerWidget(level, "KnockerAnswered", "ember", Demo.Text("MV_TXT_KNOCKER_Q"))
    -- The panel holds two lines of its large type: what to do goes on the
    -- information line above it.
    level:ShowInfo(Demo.Text("MV_TXT_KNOCKER_HOW"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   KNOCKER_HOW_TIME)
    Demo.Log("knocker", "question")
    return true
  end
  local transition = LATER_PASS
  if not Demo.Flag(level.mCsData, "DoorOpened") then
    local knows = Demo.Flag(level.mCsData, "KnockerAnswered")
    if heldName ~= "inv_key" or not knows then
      Demo.Log("door", "locked " .. heldName)
      -- The line says what is still missing: the knocker's word first,
      -- then the key.
      local line = "MV_TXT_LOCKED"
      if not knows then
        line = "MV_TXT_LOCKED_KNOCKER"
      end
      Demo.Log("door", "says " .. line)
      level:ShowInfo(Demo.Text(line), XeLevelPlayData.XE_LPIDM_NORMAL_INFO_OVERLAY,
                     LOCKED_LINE_TIME)
      level:SetupScreenShake(SHAKE_AMPLITUDE, SHAKE_FRAMES)
      Demo.Sound("MvSFX_DoorLocked")
      return true
    end
    Demo.Take(level, "inv_key")
    level.mCsData:SetVal("DoorOpened", true)
    transition = FIRST_PASS
  end
  obj.mCurCell = 1
  level:SetNextLevel(1)
  level:LevelComplete(false, transition)
  Demo.Log("door", "open " .. transition)
  return true
end

-- The typed answer writes the level's "KnockerAnswered" when the riddle is
-- answered and nothing otherwise (its remark shows on the information
-- line). The door keeps its own flag so the knocker reacts once.
function WorkshopDoor.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "KnockerAnswered") or not Demo.Flag(level.mCsData, "KnockerAnswered") then
    return
  end
  obj.mCsData:SetVal("KnockerAnswered", true)
  level:ShowInfo(Demo.Text("MV_TXT_KNOCKER_DONE"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                 KNOCKER_LINE_TIME)
  Demo.Sound("MvSFX_gen_GoodJob")
  Demo.Log("knocker", "answered level=" .. tostring(Demo.Flag(level.mCsData, "KnockerAnswered")))
end
