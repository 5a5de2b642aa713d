-- Stage 0, level 1: the Workshop. The lights come on (the dark and lit
-- backgrounds cross-fade) once the fuse panel's circuit is mended and the
-- level learns "PowerOn". The back door leads to the
-- Hall (an exit of common.lua); the jammed block drawer opens with the
-- sliding blocks and gives the star lens; the stair gate's number lock must
-- be opened before the gate leads up to the Observatory.

WorkshopBg = ObjectTable({})

function WorkshopBg.OnLevelLoad(obj)
  Demo.Log("level", "0.1 enter")
end

function WorkshopBg.OnUpdate(obj)
  if Demo.Flag(obj.mPdata.mCsData, "PowerOn") and obj.mCurCell == 0 then
    -- The fade starts from the cel shown now, so it goes first.
    obj:StartFadeRects(60)
    obj.mCurCell = 1
    Demo.Log("workshop", "power on")
    Demo.Log("workshop", "lights")
  end
end

-- The fuse panel: the electric circuit of record 0. The level learns
-- "PowerOn" when the current runs through; a panel closed unmended leaves
-- the key absent and the workshop dark.
FusePanel = ObjectTable({})

function FusePanel.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mPdata.mCsData, "PowerOn") then
    return false
  end
  AddElectricPuzzleWidget(obj.mPdata, "PowerOn", "MV_IMG_S0_CIRCUIT_PANEL", 0)
  Demo.Log("puzzle", "electric circuit")
  return true
end

-- The jammed block drawer: the sliding blocks of record 0 free it. The level
-- learns "DrawerFreed" when they are solved; a panel closed unsolved leaves
-- the key absent and the drawer shut.
BlockDrawer = ObjectTable({})

function BlockDrawer.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Opened") then
    return false
  end
  AddSliderWidget(obj.mPdata, "DrawerFreed", 0)
  Demo.Log("puzzle", "sliding blocks")
  return true
end

function BlockDrawer.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "DrawerFreed") and not Demo.Flag(obj.mCsData, "Opened") then
    obj.mCsData:SetVal("Opened", true)
    obj.mCurCell = 1
    local pos = obj.mMover:GetPos()
    Demo.Give(level, "inv_lens", pos.x + 75, pos.y + 45)
    Demo.Log("workshop", "drawer freed")
  end
end

-- The stair gate: its number lock (code 375, from the almanac) opens it in
-- three stage pictures; the level learns "GateOpen". Once open, the gate is
-- the way up (the exit of common.lua).
StairGate = ObjectTable({})

local GATE_CODE = 375
local GATE_STAGES = 3

local function GateOpen(obj)
  return Demo.Flag(obj.mPdata.mCsData, "GateOpen")
end

function StairGate.GetCursorInfo(obj, poly, heldName)
  if GateOpen(obj) then
    return Exit.GetCursorInfo(obj, poly, heldName)
  end
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

function StairGate.OnClick(obj, heldName, held, poly, x, y)
  if GateOpen(obj) then
    return Exit.OnClick(obj, heldName, held, poly, x, y)
  end
  AddNumberLockWidget(obj.mPdata, "MV_IMG_S0_GATELOCK_", GATE_STAGES, "GateOpen", GATE_CODE, true)
  Demo.Log("puzzle", "number lock")
  return true
end

function StairGate.OnUpdate(obj)
  if GateOpen(obj) and obj.mCurCell == 0 then
    -- The fade starts from the cel shown now, so it goes first.
    obj:StartFadeRects(30)
    obj.mCurCell = 1
    Demo.Log("workshop", "gate open")
  end
end

-- The lamp tuning panel: five coupled sliders focus the workbench lamp's
-- beam. It needs the fuse panel's power; the level learns "LampFocused"
-- when every slider stands on its mark (the panel keeps their places in
-- the object between openings).
LampPanel = ObjectTable({})

local LAMP_NO_POWER_LINE_TIME = 200

function LampPanel.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

function LampPanel.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "LampFocused") then
    return false
  end
  if not Demo.Flag(level.mCsData, "PowerOn") then
    level:ShowInfo(Demo.Text("MV_TXT_NO_POWER"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   LAMP_NO_POWER_LINE_TIME)
    Demo.Log("lamp", "no power")
    return true
  end
  AddSliderPanelWidget(level, obj, "LampFocused")
  Demo.Log("puzzle", "slider panel")
  return true
end

-- The focused beam throws the winding order onto the wall: the marks fade
-- in once "LampFocused" is known.
WallMarks = ObjectTable({})

function WallMarks.OnUpdate(obj)
  if obj.mState == 0 and Demo.Flag(obj.mPdata.mCsData, "LampFocused") then
    obj.mState = 1
    obj:StartFadeRects(60)
    Demo.Log("workshop", "lamp focused")
    Demo.Log("workshop", "wall marks")
  end
end
