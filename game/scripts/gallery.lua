-- Stage 1, level 0: the Sluice Gallery, the first level of the last stage.
-- The locker gives the oil can (its password grid is still to come), the
-- can poured into the sluice panel puts oil in the hydraulic panel, and
-- both of its levers up drain the sluice: the water fades away. The
-- Warden's door leads on to the Warden's Hall (warden.lua).

WardenDoor = ObjectTable({})

function WardenDoor.OnLevelLoad(obj)
  Demo.Log("level", "1.0 enter")
end

function WardenDoor.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_RIGHT }
end

-- Open once, the door leads through every time: the back stairs of the
-- Warden's Hall come back here.
function WardenDoor.OnClick(obj, heldName, held, poly, x, y)
  obj.mCsData:SetVal("Opened", true)
  obj.mCurCell = 1
  Demo.Log("gallery", "door")
  obj.mPdata:SetNextLevel(1)
  obj.mPdata:LevelComplete(false, 5)
  return true
end

-- The locker: until its password grid is built a click opens it and gives
-- the oil can.
Locker = ObjectTable({})

function Locker.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "LockerOpen") then
    return false
  end
  Demo.Log("stub", "LockerOpen")
  level.mCsData:SetVal("LockerOpen", true)
  obj.mCurCell = 1
  Demo.Give(level, "inv_oilcan", x, y)
  return true
end

-- The sluice controls: the oil can held pours its oil in; a click opens the
-- hydraulic panel, with oil in its pipes once poured. The panel writes its
-- levers' positions under the two keys; both up drain the sluice, and the
-- panel, told by its object's "TrapDoorOpen", closes itself.
SluicePanel = ObjectTable({})

local SLUICE_KEYS = { "SluiceUpper", "SluiceLower" }
local OIL_IN_PIPES = 2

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

-- The flooded floor sways at sub-pixel offsets, with a faint additive
-- shimmer over it; once the sluice drains it fades out over 100 updates
-- and is gone.
Water = ObjectTable({})

local DRAIN_TIME = 100

function Water.OnUpdate(obj)
  if Demo.Flag(obj.mCsData, "Draining") then
    if obj.mAlpha:FinishedChange() and not obj.mIsDone then
      obj.mIsDone = true
      Demo.Log("water", "gone")
    end
  elseif Demo.Flag(obj.mPdata.mCsData, "SluiceDrained") then
    obj.mCsData:SetVal("Draining", true)
    obj.mAlpha:SetupChange(255, 0, DRAIN_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
    Demo.Log("water", "drains")
  end
end

function Water.OnDraw(obj, g)
  local alpha = math.floor(obj.mAlpha:GetVal())
  if alpha <= 0 then
    return
  end
  -- Looked up at every draw, as the picture goes with the stage's group.
  local waterImage = XeImageWrap("MV_IMG_S1_WATER")
  local pos = obj.mMover:GetPos()
  local t = obj.mUpdateCount
  local sway = math.sin(t * 0.03) * 4
  g:SetLinearBlend(true)
  g:SetColorizeImages(true)
  g:SetColor(Color(255, 255, 255, math.min(alpha, 255)))
  g:DrawImageF(waterImage:GetImage(), pos.x + sway, pos.y)
  local mode = g:GetDrawMode()
  g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE)
  g:SetColor(Color(255, 255, 255, math.floor(40 * math.min(alpha, 255) / 255)))
  g:DrawImageF(waterImage:GetImage(), pos.x - sway, pos.y + 2)
  g:SetColorizeImages(false)
  g:SetDrawMode(mode)
end
