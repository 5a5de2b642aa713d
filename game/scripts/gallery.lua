-- Stage 1, level 0: the Sluice Gallery, the first level of the last stage.
-- The chain runs: the plaque's hint; the locker's password grid gives the
-- oil can; the can poured into the sluice panel puts oil in the hydraulic
-- panel, and both of its levers up drain the sluice: the water fades away
-- and the arcade machine appears. Its back panel holds the gate board, its
-- front the ball maze; the maze won withdraws the Warden's door bolt, which
-- lets steam reach the valve's pressure gauge; the pressure held opens the
-- door onto the Warden's Hall (warden.lua).

-- The director: drips from the vault's roof, and on the first visit the
-- stage's music, its ambient layer and the level's info box with its voice.
GalleryDirector = ObjectTable({})

function GalleryDirector.OnLevelLoad(obj)
  local level = obj.mPdata
  obj:SetupParticleSystem("MV_PSYS_DRIPS")
  obj:StartParticleEmission()
  Demo.Log("level", "1.0 enter")
  if not Demo.Flag(level.mCsData, "GallerySeen") then
    level.mCsData:SetVal("GallerySeen", true)
    gGobj.mSoundPlayer:PlayMusic("HarbourTide.ogg")
    gGobj.mSoundPlayer:PlayAmbientLayer("Ambient_Undertide", 100, true)
    level:ShowCurLevelInfo("MvSFX_VO_Gallery")
    Demo.Log("gallery", "info")
  end
end

-- No cursor and no sparkle: the director only sets the scene.
function GalleryDirector.GetCursorInfo(obj, poly, heldName)
  return { [0] = false, [1] = XeGobj.CURSOR_HAND }
end

function GalleryDirector.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = false, [1] = "MV_PSYS_MOUSE_SPARKLE" }
end

-- The brass plaque by the locker: a "Wood" info sheet, the plaque's text
-- hinting at the locker's word.
GatePlaque = ObjectTable({})

function GatePlaque.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_PLAQUE", 10)
end

-- "PlaqueRead" comes when the sheet closes; reported once.
function GatePlaque.OnUpdate(obj)
  if Demo.Flag(obj.mPdata.mCsData, "PlaqueRead") and not Demo.Flag(obj.mCsData, "Reported") then
    obj.mCsData:SetVal("Reported", true)
    Demo.Log("gallery", "plaque read")
  end
end

function GatePlaque.OnClick(obj, heldName, held, poly, x, y)
  AddInfoWidget(obj.mPdata, obj, "PlaqueRead", "GalleryPlaque", "MV_FONT_TEXT")
  Demo.Log("gallery", "plaque")
  return true
end

-- The Warden's door: barred until the arcade's maze withdraws its bolt and
-- the steam valve's pressure is held; then it leads through every time (the
-- back stairs of the Warden's Hall come back here), with the shrinking fade.
WardenDoor = ObjectTable({})

local DOOR_TRANSITION = 5
local DOOR_LINE_TIME = 400

function WardenDoor.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WARDEN_DOOR", 30)
end

function WardenDoor.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_RIGHT }
end

function WardenDoor.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if not Demo.Flag(level.mCsData, "DoorPressureOk") then
    local line = "MV_TXT_DOOR_BOLTED"
    if Demo.Flag(obj.mCsData, "BoltWithdrawn") then
      line = "MV_TXT_DOOR_NO_STEAM"
    end
    level:ShowInfo(Demo.Text(line), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, DOOR_LINE_TIME)
    Demo.Sound("MvSFX_DoorLocked")
    Demo.Log("gallery", "door shut")
    return true
  end
  obj.mCsData:SetVal("Opened", true)
  obj.mCurCell = 1
  Demo.Log("gallery", "door " .. DOOR_TRANSITION)
  level:SetNextLevel(1)
  level:LevelComplete(false, DOOR_TRANSITION)
  return true
end

-- The locker: a click opens its password grid (record 0, the word the gate
-- plaque hints at); once the level learns "LockerOpen" the door swings open
-- and the oil can drops out.
Locker = ObjectTable({})

function Locker.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_LOCKER", 30)
end

-- Open and empty, it takes no more clicks.
function Locker.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Opened"), [1] = XeGobj.CURSOR_HAND }
end

function Locker.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "LockerOpen") then
    return false
  end
  AddPasswordPuzzleWidget(level, "LockerOpen", 0)
  Demo.Log("locker", "grid open")
  return true
end

function Locker.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "Opened") or not Demo.Flag(level.mCsData, "LockerOpen") then
    return
  end
  obj.mCsData:SetVal("Opened", true)
  obj.mCurCell = 1
  Demo.Log("locker", "open level=" .. tostring(Demo.Flag(level.mCsData, "LockerOpen")))
  local pos = obj.mMover:GetPos()
  Demo.Give(level, "inv_oilcan", pos.x + 75, pos.y + 150)
end

-- The sluice controls: the oil can held pours its oil in; a click opens the
-- hydraulic panel, with oil in its pipes once poured. The panel writes its
-- levers' positions under the two keys; both up drain the sluice, and the
-- panel, told by its object's "TrapDoorOpen", closes itself. Its dry-pipes
-- hint (hints on) waits on the object's "OilInserted", "LockerOpen" in the
-- stage file: the hint names the oil can, so it comes once the can is out.
SluicePanel = ObjectTable({})

local SLUICE_KEYS = { "SluiceUpper", "SluiceLower" }
local OIL_IN_PIPES = 2

function SluicePanel.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_SLUICE_PANEL", 20)
end

function SluicePanel.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if heldName == "inv_oilcan" then
    Demo.Take(level, "inv_oilcan")
    level.mCsData:SetVal("OilPoured", true)
    Demo.Sound("MvSFX_s4_sc6_oil_flow_starts")
    Demo.Log("sluice", "oil poured")
    return true
  end
  local mode = 0
  if Demo.Flag(level.mCsData, "OilPoured") then
    mode = OIL_IN_PIPES
  end
  AddHydraulicWidget(level, obj, SLUICE_KEYS[1], SLUICE_KEYS[2], mode)
  Demo.Log("sluice", "panel " .. mode)
  return true
end

function SluicePanel.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  -- Each lever key as the level learns it.
  for _, key in ipairs(SLUICE_KEYS) do
    if level:IfExistsBool(key) then
      local value = tostring(level:GetBool(key))
      if obj.mCsData:GetString("Seen" .. key) ~= value then
        obj.mCsData:SetVal("Seen" .. key, value)
        Demo.Log("sluice", key .. " " .. value)
      end
    end
  end
  if not Demo.Flag(level, "SluiceDrained") and Demo.Flag(level, SLUICE_KEYS[1])
     and Demo.Flag(level, SLUICE_KEYS[2]) then
    level:SetVal("SluiceDrained", true)
    Demo.Log("sluice", "drained")
  end
end

-- The flooded floor, drawn by the spawner style: in state 2 it takes the
-- object's alpha, which runs from 255 to 0 over 100 updates once the sluice
-- drains; then the water is gone for good.
Water = ObjectTable({})

local DRAIN_TIME = 100
local DRAINING_STATE = 2

function Water.OnUpdate(obj)
  if obj.mState == DRAINING_STATE then
    if obj.mAlpha:FinishedChange() and not obj.mIsDone then
      obj.mIsDone = true
      Demo.Log("water", "gone")
    end
  elseif Demo.Flag(obj.mPdata.mCsData, "SluiceDrained") then
    obj.mState = DRAINING_STATE
    obj.mAlpha:SetupChange(255, 0, DRAIN_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
    Demo.Log("water", "drains")
  end
end

-- The arcade machine fades in once the sluice has drained. Its back panel
-- (polygon 1) opens the logic-gate board; every close of the board leaves
-- the object's "ReturnMobo" true and the board's verdict in the level's
-- "BoardFixed". Fixed, the board goes in ("MoboInserted") and the screen
-- shows the ball ("ShowBall") for the maze on the front (polygon 0), which
-- opens the ball maze ("MazeResult"); before that it shows a line. Not
-- fixed, a line says so.
ArcadeMachine = ObjectTable({})

local ARCADE_BACK = 1
local ARCADE_APPEAR_TIME = 60
local BOARD_KEY = "BoardFixed"
local MAZE_KEY = "MazeResult"
local MAZE_WON = 2

local function ArcadeShown(obj)
  return obj.mState >= obj.mCsData:GetInt("AppearStart")
end

local function ArcadeLine(obj, textId)
  obj.mPdata:ShowInfo(Demo.Text(textId), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 350)
end

function ArcadeMachine.OnMouseEnter(obj, held)
  if ArcadeShown(obj) then
    Demo.ShowName(obj, "MV_OBJ_ARCADE", 40)
  end
end

-- Hidden, it takes no cursor and no sparkle.
function ArcadeMachine.GetCursorInfo(obj, poly, heldName)
  return { [0] = ArcadeShown(obj), [1] = XeGobj.CURSOR_ZOOM }
end

function ArcadeMachine.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = ArcadeShown(obj), [1] = "MV_PSYS_MOUSE_SPARKLE" }
end

function ArcadeMachine.OnClick(obj, heldName, held, poly, x, y)
  if not ArcadeShown(obj) then
    return false
  end
  if poly == ARCADE_BACK then
    if Demo.Flag(obj.mCsData, "MoboInserted") then
      ArcadeLine(obj, "MV_TXT_BOARD_IN")
      return true
    end
    -- The board sets it back to true when it closes.
    obj.mCsData:SetVal("ReturnMobo", false)
    obj.mCsData:SetVal("BoardOpen", true)
    AddMoboWidget(obj.mPdata, obj, BOARD_KEY)
    Demo.Log("arcade", "board open")
    return true
  end
  if obj.mPdata.mCsData:GetInt(MAZE_KEY) == MAZE_WON then
    ArcadeLine(obj, "MV_TXT_ARCADE_DONE")
    Demo.Log("arcade", "done")
    return true
  end
  if Demo.Flag(obj.mCsData, "ShowBall") then
    AddArcadeWidget(obj.mPdata, obj, MAZE_KEY)
    Demo.Log("arcade", "maze open")
    return true
  end
  ArcadeLine(obj, "MV_TXT_ARCADE_DARK")
  Demo.Log("arcade", "front")
  return true
end

-- The maze won ("MazeResult" 2, written when the panel closes): the Warden's
-- door bolt withdraws, once, and steam can reach the valve's gauge.
local function ArcadeReacts(obj)
  local level = obj.mPdata
  if level.mCsData:GetInt(MAZE_KEY) ~= MAZE_WON or Demo.Flag(obj.mCsData, "BoltDrawn") then
    return
  end
  obj.mCsData:SetVal("BoltDrawn", true)
  level:FindObjectByName("warden_door").mCsData:SetVal("BoltWithdrawn", true)
  level:ShowInfo(Demo.Text("MV_TXT_DOOR_BOLT"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 400)
  Demo.Log("arcade", MAZE_KEY .. " " .. tostring(level.mCsData:GetInt(MAZE_KEY)) .. ": the door bolt withdraws")
end

function ArcadeMachine.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  ArcadeReacts(obj)
  if not ArcadeShown(obj) then
    if Demo.Flag(level, "SluiceDrained") then
      obj.mState = obj.mCsData:GetInt("AppearStart")
      obj.mAlpha:SetupChange(0, 255, ARCADE_APPEAR_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
      Demo.Log("arcade", "appears")
    end
    return
  end
  if not (Demo.Flag(obj.mCsData, "BoardOpen") and Demo.Flag(obj.mCsData, "ReturnMobo")) then
    return
  end
  obj.mCsData:SetVal("BoardOpen", false)
  local fixed = Demo.Flag(level, BOARD_KEY)
  Demo.Log("arcade", BOARD_KEY .. " " .. tostring(fixed))
  if fixed then
    obj.mCsData:SetVal("MoboInserted", true)
    obj.mCsData:SetVal("ShowBall", true)
    ArcadeLine(obj, "MV_TXT_ARCADE_WAKES")
    Demo.Log("arcade", "ShowBall " .. tostring(Demo.Flag(obj.mCsData, "ShowBall")))
  else
    ArcadeLine(obj, "MV_TXT_BOARD_WRONG")
  end
end

-- The steam valve beside the Warden's door: shut while the door's bolt is
-- home (the maze not yet won, "MazeResult" 2); then its pressure gauge must
-- be held out of the red until the countdown ends. A needle lost in the red
-- shows a line and clears the key for another try; held, the door swings to
-- its open cel.
SteamValve = ObjectTable({})

local PRESSURE_OK = "DoorPressureOk"
local PRESSURE_LOST = "DoorPressureLost"
local LOST_LINE_TIME = 400
local DOOR_OPEN_CEL = 1

function SteamValve.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_STEAM_VALVE", 10)
end

function SteamValve.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, PRESSURE_OK) then
    level:ShowInfo(Demo.Text("MV_TXT_VALVE_DONE"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   LOST_LINE_TIME)
    Demo.Log("valve", "done")
    return true
  end
  if level.mCsData:GetInt(MAZE_KEY) ~= MAZE_WON then
    level:ShowInfo(Demo.Text("MV_TXT_VALVE_BOLTED"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   LOST_LINE_TIME)
    Demo.Log("valve", "bolted")
    return true
  end
  AddPressureControllerWidget(level, PRESSURE_OK, PRESSURE_LOST, false)
  -- Steam fills the vault while the gauge is fought: the drips stop, and
  -- the needle's drift is the only draw on the shared generator.
  level:FindObjectByName("gallery_director"):StopParticleEmission(false)
  Demo.Log("valve", "gauge")
  return true
end

local function DripsAgain(level)
  level:FindObjectByName("gallery_director"):StartParticleEmission()
end

function SteamValve.OnUpdate(obj)
  local level = obj.mPdata
  local data = level.mCsData
  if Demo.Flag(data, PRESSURE_LOST) then
    data:SetVal(PRESSURE_LOST, false)
    level:ShowInfo(Demo.Text("MV_TXT_VALVE_LOST"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   LOST_LINE_TIME)
    DripsAgain(level)
    Demo.Log("valve", "lost")
  end
  if Demo.Flag(data, PRESSURE_OK) and not Demo.Flag(obj.mCsData, "DoorShownOpen") then
    obj.mCsData:SetVal("DoorShownOpen", true)
    level:FindObjectByName("warden_door").mCurCell = DOOR_OPEN_CEL
    DripsAgain(level)
    Demo.Log("valve", "door open")
  end
end
