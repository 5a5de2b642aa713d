-- Stage 0, level 0: the Hall. Until the player's clicks reach the level,
-- the hall director runs the visit on a timer: the brass key is picked up,
-- a tide coin arrives, the coat cabinet opens in close-up and shuts, the
-- workshop door rattles (a screen shake), the game pauses and Tobb resumes
-- it, and the door opens onto the Workshop through the long tunnel.

-- Script updates (two updates each) at which the steps happen.
local KEY_TAKEN = 10
local COIN_GIVEN = 16
local CABINET_OPENS = 30
local CABINET_SHUTS = 60
local DOOR_SHAKES = 70
local LEVEL_PAUSES = 90
local DOOR_OPENS = 100
local HALL_LEFT = 106

-- Frames of the pause before Tobb resumes play (nothing updates while
-- paused; only drawing goes on).
local PAUSE_FRAMES = 50

HallDirector = ObjectTable({})

function HallDirector.OnLevelLoad(obj)
  obj:SetupParticleSystem("MV_PSYS_CANDLE_FLAME")
  obj:StartParticleEmission()
  Demo.Log("level", "0.0 enter")
end

function HallDirector.OnUpdate(obj)
  local level = obj.mPdata
  local n = Demo.Tick(obj)
  if n == KEY_TAKEN then
    local key = level:FindGameObjectWset("brass_key")
    if key then
      key.mIsDone = true
    end
    Demo.Give(level, "inv_key", 724, 624, 160, 700)
  elseif n == COIN_GIVEN then
    Demo.Give(level, "inv_coin", 80, 300, 216, 700)
    Demo.Give(level, "inv_coin", 80, 300, 216, 700)
  elseif n == CABINET_OPENS then
    CoatCabinet.Open(level:FindGameObjectWset("coat_cabinet"))
  elseif n == CABINET_SHUTS then
    CoatCabinet.Shut(level:FindGameObjectWset("coat_cabinet"))
  elseif n == DOOR_SHAKES then
    level:SetupScreenShake(6, 30)
    Demo.Log("hall", "shake")
  elseif n == LEVEL_PAUSES then
    level.mCsData:SetVal("PausedByDirector", true)
    level:PauseLevel(true)
    Demo.Log("hall", "pause")
  elseif n == DOOR_OPENS then
    local door = level:FindGameObjectWset("workshop_door")
    door.mCurCell = 1
  elseif n == HALL_LEFT then
    Demo.Take(level, "inv_key")
    level:SetNextLevel(1)
    level:LevelComplete(false, 3)
    Demo.Log("hall", "leave")
  end
end

-- Brass Tobb, drawn by his own script: he bobs on his spring at
-- sub-pixel positions and his arms move through the three cels. While the
-- director's pause lasts he counts the frames and then resumes play.
Tobb = ObjectTable({})

local tobbImage = nil
local pauseFrames = 0

function Tobb.OnDraw(obj, g)
  if not tobbImage then
    tobbImage = XeImageWrap("MV_IMG_S0_TOBB")
  end
  local pos = obj.mMover:GetPos()
  local t = obj.mUpdateCount
  local bob = math.sin(t * 0.05) * 3
  local cel = math.floor(t / 40) % 3
  g:SetLinearBlend(true)
  g:DrawImageF(tobbImage:GetImage(), pos.x, pos.y + bob, tobbImage:GetCelRect(cel))

  local level = obj.mPdata
  if level.mCsData:IfExistsBool("PausedByDirector") and level.mCsData:GetBool("PausedByDirector") then
    pauseFrames = pauseFrames + 1
    if pauseFrames >= PAUSE_FRAMES then
      pauseFrames = 0
      level.mCsData:SetVal("PausedByDirector", false)
      level:UnpauseLevel()
      Demo.Log("hall", "unpause")
    end
  end
end

-- The coat cabinet's close-up: the big picture fades in over the scene in
-- the zoom box, with the close button at the box's top right.
CoatCabinet = ObjectTable({})

function CoatCabinet.Open(obj)
  obj.mCurImg = 1
  obj.mAlpha:SetupChange(0, 255, 30, XeAutoNumChgr.XE_ANCM_LINEAR)
  obj.mCb:SetImage("MV_IMG_CMN_ZOOM_BOX_CLOSE")
  obj.mCb:SetPos(XeVector2d(512, 8))
  obj.mCb:StartAppearing(20, 30)
  Demo.Log("cabinet", "open")
end

-- As the close button would: it fades out and the close-up ends.
function CoatCabinet.Shut(obj)
  obj.mCb:Disappear()
  CoatCabinet.NormalSize(obj)
end

function CoatCabinet.NormalSize(obj)
  obj.mCurImg = 0
  obj.mAlpha:SetupChange(255, 255, 1, XeAutoNumChgr.XE_ANCM_LINEAR)
  Demo.Log("cabinet", "shut")
end

-- The portrait's eyes follow the visitor (its cel cycle is set in the
-- stage file); the key lies in the open and sparkles until it is taken.
Portrait = ObjectTable({})
BrassKey = ObjectTable({})
WorkshopDoor = ObjectTable({})
