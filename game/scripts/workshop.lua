-- Stage 0, level 1: the Workshop. The lights come on (the dark and lit
-- backgrounds cross-fade) once the fuse panel's circuit is mended and the
-- level learns "PowerOn". The back door leads to the
-- Hall (an exit of common.lua); the jammed block drawer opens with the
-- sliding blocks and gives the star lens; the stair gate's number lock must
-- be opened before the gate leads up to the Observatory; the winding
-- machine, once there is power, winds the great clock; the lamp panel,
-- once there is power, focuses the lamp, which casts the winding order on
-- the wall. The card table pays a tide coin for a won game of memory cards.
-- The workbench lamp stands dark until the power comes; Ysolde's workbook
-- lies open beside it, its pages written by this script.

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

function FusePanel.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_FUSE_PANEL", 10)
end

-- Mended, it has nothing more to do: no hand over it.
function FusePanel.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mPdata.mCsData, "PowerOn"), [1] = XeGobj.CURSOR_HAND }
end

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
-- the key absent and the drawer shut. The drawer sits under the great
-- clock's hatch: until the clock is wound a click only says why it is stuck.
BlockDrawer = ObjectTable({})

local SCREEN_LIST = 0
local DRAWER_LINE_TIME = 400

function BlockDrawer.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_BLOCK_DRAWER", 20)
end

function BlockDrawer.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Opened"), [1] = XeGobj.CURSOR_HAND }
end

function BlockDrawer.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Opened") then
    return false
  end
  local level = obj.mPdata
  if not Demo.Flag(level.mCsData, "ClockWound") then
    level:ShowInfo(Demo.Text("MV_TXT_DRAWER_JAMMED"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   DRAWER_LINE_TIME)
    Demo.Log("workshop", "drawer jammed")
    return true
  end
  AddSliderWidget(obj.mPdata, "DrawerFreed", 0)
  Demo.Log("puzzle", "sliding blocks")
  return true
end

function BlockDrawer.OnUpdate(obj)
  local level = obj.mPdata
  -- The stage (and an older saved level) starts the polygon asleep.
  if not obj:IsPolyActive(SCREEN_LIST, 0) then
    obj:SetActive(SCREEN_LIST, 0, true)
  end
  if Demo.Flag(level.mCsData, "ClockWound") and not Demo.Flag(obj.mCsData, "Reachable") then
    obj.mCsData:SetVal("Reachable", true)
    Demo.Log("workshop", "drawer reachable")
  end
  if Demo.Flag(level.mCsData, "DrawerFreed") and not Demo.Flag(obj.mCsData, "Opened") then
    obj.mCsData:SetVal("Opened", true)
    obj.mCurCell = 1
    local pos = obj.mMover:GetPos()
    Demo.Give(level, "inv_lens", pos.x + 75, pos.y + 45)
    level:ShowInfo(Demo.Text("MV_TXT_DRAWER_LENS"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   DRAWER_LINE_TIME)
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

function StairGate.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_STAIR_GATE", 20)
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

-- The winding machine: without power (the fuse panel's "PowerOn") a click
-- only says so; with it, the machine's four keys must be wound in the order
-- the focused lamp shows on the wall. The level learns "ClockWound"; a
-- panel closed unsolved leaves the key absent and the clock still.
WindingMachine = ObjectTable({})

local WINDING_ORDER = "3012"
local NO_POWER_LINE_TIME = 400

function WindingMachine.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WINDER", 40)
end

function WindingMachine.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mPdata.mCsData, "ClockWound"), [1] = XeGobj.CURSOR_HAND }
end

function WindingMachine.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "ClockWound") then
    return false
  end
  if not Demo.Flag(level.mCsData, "PowerOn") then
    level:ShowInfo(Demo.Text("MV_TXT_WINDER_NO_POWER"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   NO_POWER_LINE_TIME)
    Demo.Log("workshop", "winder without power")
    return true
  end
  AddWindingPuzzleWidget(level, "ClockWound", WINDING_ORDER)
  Demo.Log("puzzle", "winding machine")
  return true
end

-- The great clock stands still until it is wound; then its pendulum swings
-- (its cels cycle back and forth) and the hatch under its face opens above
-- the block drawer. The drawer itself stays reachable either way.
GreatClock = ObjectTable({})

local CLOCK_LINE_TIME = 400

function GreatClock.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_GREAT_CLOCK", 30)
end

-- A click says what the clock is waiting for, or what its hatch let go.
function GreatClock.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  local line = "MV_TXT_CLOCK_STILL"
  if Demo.Flag(level.mCsData, "ClockWound") then
    line = "MV_TXT_CLOCK_RUNS"
  end
  level:ShowInfo(Demo.Text(line), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, CLOCK_LINE_TIME)
  Demo.Log("clock", line)
  return true
end

function GreatClock.OnUpdate(obj)
  local level = obj.mPdata
  if not Demo.Flag(level.mCsData, "ClockWound") then
    return
  end
  if not Demo.Flag(obj.mCsData, "Wound") then
    obj.mCsData:SetVal("Wound", true)
    obj.mCsData:SetVal("CycleImages", true)
    Demo.Log("workshop", "clock wound")
    Demo.Log("workshop", "clock hatch open")
  end
  -- Seen to run once its pendulum has left the first cel.
  if obj.mCurCell ~= 0 and not Demo.Flag(obj.mCsData, "SeenRunning") then
    obj.mCsData:SetVal("SeenRunning", true)
    Demo.Log("workshop", "clock runs")
  end
end

-- The card table: a game of memory cards. The level learns "PairsWon" when
-- every pair is found, and the table pays a tide coin onto the stack in the
-- bar, once; a game closed unfinished pays nothing and may be played again.
CardTable = ObjectTable({})

local COIN_LINE_TIME = 400

function CardTable.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_CARD_TABLE", 60)
end

function CardTable.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Paid"), [1] = XeGobj.CURSOR_HAND }
end

function CardTable.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Paid") then
    return false
  end
  AddMemoryWidget(obj.mPdata, "PairsWon")
  Demo.Log("puzzle", "memory cards")
  return true
end

function CardTable.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "PairsWon") and not Demo.Flag(obj.mCsData, "Paid") then
    obj.mCsData:SetVal("Paid", true)
    local pos = obj.mMover:GetPos()
    Demo.Log("workshop", "pairs won")
    Demo.Give(level, "inv_coin", pos.x + 110, pos.y + 40)
    level:ShowInfo(Demo.Text("MV_TXT_CARDS_COIN"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO,
                   COIN_LINE_TIME)
  end
end

-- The lamp tuning panel: five coupled sliders focus the workbench lamp's
-- beam. It needs the fuse panel's power; the level learns "LampFocused"
-- when every slider stands on its mark (the panel keeps their places in
-- the object between openings).
LampPanel = ObjectTable({})

local LAMP_NO_POWER_LINE_TIME = 400

function LampPanel.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_LAMP_PANEL", 20)
end

function LampPanel.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mPdata.mCsData, "LampFocused"), [1] = XeGobj.CURSOR_HAND }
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
  -- Shown (now or in a saved level), the marks can be read.
  if obj.mState >= 1 and not obj:IsPolyActive(0, 0) then
    obj:SetActive(0, 0, true)
  end
end

-- The workbench lamp: dark (drawn at no alpha) until the fuse panel's power
-- comes, then it fades in. A click says what it waits for, or points at
-- the tuning panel that focuses its beam.
WorkbenchLamp = ObjectTable({})

local LAMP_FADE_TIME = 60
local LAMP_LINE_TIME = 400
local LAMP_LIT = 2

function WorkbenchLamp.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WORKBENCH_LAMP", 0)
end

function WorkbenchLamp.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  local line = "MV_TXT_LAMP_DARK"
  if Demo.Flag(level.mCsData, "LampFocused") then
    line = "MV_TXT_LAMP_FOCUSED"
  elseif Demo.Flag(level.mCsData, "PowerOn") then
    line = "MV_TXT_LAMP_LOOSE"
  end
  level:ShowInfo(Demo.Text(line), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, LAMP_LINE_TIME)
  Demo.Log("lamp", line)
  return true
end

function WorkbenchLamp.OnUpdate(obj)
  if Demo.Flag(obj.mCsData, "Lit") or not Demo.Flag(obj.mPdata.mCsData, "PowerOn") then
    return
  end
  obj.mCsData:SetVal("Lit", true)
  obj.mState = LAMP_LIT
  obj.mAlpha:SetupChange(0, 255, LAMP_FADE_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
  Demo.Log("workshop", "lamp lit")
end

-- A saved level with the lamp lit shows it at once.
function WorkbenchLamp.OnLoad(obj)
  if Demo.Flag(obj.mCsData, "Lit") then
    obj.mAlpha:SetupChange(255, 255, 1, XeAutoNumChgr.XE_ANCM_LINEAR)
  end
end

-- Ysolde's workbook, open on the workbench: three pages this script writes
-- (what she mended, what she left unmended, and where the stair gate's
-- numbers are kept). The book reopens where it was closed.
Workbook = ObjectTable({})

local INK = { 60, 40, 20 }
local HEADING = { 120, 30, 10 }

local function WorkbookPages()
  local pages = MvBookPages()
  local ink = Color(INK[1], INK[2], INK[3])
  local heading = Color(HEADING[1], HEADING[2], HEADING[3])
  pages:AddPara(0, heading, 0, Demo.Text("MV_TXT_WORKBOOK_TITLE"))
  pages:AddPara(0, ink, 1, Demo.Text("MV_TXT_WORKBOOK_MENDED1"))
  pages:AddPara(0, ink, 1, Demo.Text("MV_TXT_WORKBOOK_MENDED2"))
  pages:AddPara(0, ink, 1, Demo.Text("MV_TXT_WORKBOOK_MENDED3"))
  pages:AddPara(1, heading, 0, Demo.Text("MV_TXT_WORKBOOK_TODO"))
  pages:AddPara(1, ink, 1, Demo.Text("MV_TXT_WORKBOOK_TODO1"))
  pages:AddPara(1, ink, 1, Demo.Text("MV_TXT_WORKBOOK_TODO2"))
  pages:AddPara(2, heading, 0, Demo.Text("MV_TXT_WORKBOOK_GATE"))
  pages:AddPara(2, ink, 1, Demo.Text("MV_TXT_WORKBOOK_GATE1"))
  return pages
end

function Workbook.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WORKBOOK", 0)
end

function Workbook.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_TEXT }
end

function Workbook.OnUpdate(obj)
  if Demo.Flag(obj.mPdata.mCsData, "WorkbookRead") and not Demo.Flag(obj.mCsData, "Seen") then
    obj.mCsData:SetVal("Seen", true)
    Demo.Log("workbook", "read")
  end
end

function Workbook.OnClick(obj, heldName, held, poly, x, y)
  AddBookWidget(obj.mPdata, obj, "WorkbookRead", WorkbookPages(), "MV_FONT_TEXT")
  Demo.Log("book", "workbook")
  return true
end

function WallMarks.OnMouseEnter(obj, held)
  if obj.mState >= 1 then
    Demo.ShowName(obj, "MV_OBJ_WALL_MARKS", 60)
  end
end

function WallMarks.GetCursorInfo(obj, poly, heldName)
  return { [0] = obj.mState >= 1, [1] = XeGobj.CURSOR_HAND }
end

function WallMarks.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = obj.mState >= 1, [1] = "MV_PSYS_MOUSE_SPARKLE" }
end

-- Shown, the marks read out the order the winding machine wants.
function WallMarks.OnClick(obj, heldName, held, poly, x, y)
  if obj.mState < 1 then
    return false
  end
  obj.mPdata:ShowInfo(Demo.Text("MV_TXT_WALL_MARKS"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 400)
  Demo.Log("workshop", "wall marks read")
  return true
end

-- The mouse sparkle follows the hand: an object with nothing more to do
-- shows neither.
for _, t in ipairs({ FusePanel, BlockDrawer, WindingMachine, CardTable, LampPanel }) do
  local tableOf = t
  function tableOf.GetParticleSystemInfo(obj, poly, heldName)
    return { [0] = tableOf.GetCursorInfo(obj, poly, heldName)[0], [1] = "MV_PSYS_MOUSE_SPARKLE" }
  end
end
