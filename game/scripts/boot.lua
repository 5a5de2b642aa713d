-- The first script the game runs: the handlers every object table falls
-- back to, the helpers the level scripts share, then every other script of
-- the list, each once. Scripts keep to what Lua 5.1 and 5.2 both accept.

local NEWLINE = string.char(10)

-- Every handler the game object calls. A level script's table inherits them
-- through ObjectTable, so it only writes the ones it needs. The two info
-- handlers answer with explicit keys 0 and 1.
ScnBase = {}

local function noop() end
for _, name in ipairs({ "OnInit", "OnLoad", "OnSave", "OnLevelLoad", "OnLevelExit",
                        "OnMoused", "OnUnMoused", "OnMouseEnter", "OnMouseLeave",
                        "OnUpdate", "OnDraw", "NormalSize" }) do
  ScnBase[name] = noop
end

function ScnBase.OnClick(obj, heldName, held, poly, x, y)
  return false
end

function ScnBase.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

function ScnBase.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = true, [1] = "MV_PSYS_MOUSE_SPARKLE" }
end

-- The name the first stage files gave the base table.
DefaultHandlers = ScnBase

-- A per-object table that falls back to the base handlers.
function ObjectTable(t)
  return setmetatable(t, { __index = ScnBase })
end

Demo = {}

-- "DEMO: <event> <detail>" in the game's log, where the headless runs
-- look for it.
function Demo.Log(event, detail)
  XePrintLog("DEMO: " .. event .. " " .. (detail or "") .. NEWLINE)
end

-- An object's own counter of script updates (two updates each), kept in its
-- custom data so that a saved level resumes where it was.
function Demo.Tick(obj)
  local n = 1
  if obj.mCsData:IfExistsInt("Ticks") then
    n = obj.mCsData:GetInt("Ticks") + 1
  end
  obj.mCsData:SetVal("Ticks", n)
  return n
end

-- A custom bool of the data store, false when it was never set.
function Demo.Flag(data, key)
  return data:IfExistsBool(key) and data:GetBool(key)
end

-- A display text of misc/strings.xml.
function Demo.Text(id)
  return gDataManager:GetString(id)
end

-- Plays a sound effect once through the level's sound player.
function Demo.Sound(id)
  gGobj.mSoundPlayer:PlaySfx(id)
end

-- The object's name label above its top edge, dx pixels in from its left.
function Demo.ShowName(obj, textId, dx)
  local pos = obj.mMover:GetPos()
  obj.mPdata:ShowObjInfo(Demo.Text(textId), XeVector2d(pos.x + dx, pos.y))
  Demo.Log("hover", obj.mName)
end

-- The bar's corner of a carried item: its slot's target (a slot may be
-- sliding) plus the margin that centres the 48-pixel picture in the
-- 56-pixel square.
local ITEM_MARGIN = 4
local SLOT_GLIDE = 60
local BAR_SLIDE = 40

local function SlotCorner(slot)
  local t = slot.mMover:GetTarget()
  return XeVector2d(t.x + ITEM_MARGIN, t.y + ITEM_MARGIN)
end

-- Puts a carried item into a new slot at the end of the bar: the item glides
-- from where it lies to its square while the bar slides in. The bar plays
-- its slide sound; one the player did not open by its tab slides out again
-- by itself, and the item goes with its slot.
function Demo.PutInBar(level, obj)
  local bar = level.mBar
  bar:AddSlot(obj.mId)
  local slot = bar:FindSlot(obj.mId)
  slot.mPobj = obj
  slot.mOccupied = true
  obj.mDiscovered = false
  obj.mCsData:SetVal("InBar", true)
  obj.mCsData:SetVal("MovingToSlot", true)
  obj.mMover:SetupMove(SlotCorner(slot), XeAutoMover.XE_AMM_DECCEL, SLOT_GLIDE)
  bar:ShowBar(BAR_SLIDE, false)
end

-- The item, dropped or put back, glides home to its slot.
function Demo.ReturnToSlot(level, obj)
  local slot = level.mBar:FindSlot(obj.mId)
  if slot then
    obj.mMover:SetupMove(SlotCorner(slot), XeAutoMover.XE_AMM_DECCEL, 20)
  end
end

-- A new carried item centred on (x, y), put into the bar, or one more on
-- the stack of the item already carried (the bar shows it).
function Demo.Give(level, item, x, y)
  local obj = level:FindGameObjectWset(item)
  if obj then
    local count = 1
    if obj.mCsData:IfExistsInt("StackCount") then
      count = obj.mCsData:GetInt("StackCount")
    end
    obj.mCsData:SetVal("StackCount", count + 1)
    level.mBar:ShowBar(BAR_SLIDE, false)
    Demo.Log("item", item .. " " .. (count + 1))
    return obj
  end
  level:AddKeyObject(item, x, y)
  obj = level:FindGameObjectWset(item)
  Demo.PutInBar(level, obj)
  Demo.Log("item", item)
  return obj
end

-- The carried item is used up: dropped if held, its slot gone, the item
-- out of the level.
function Demo.Take(level, item)
  local obj = level:FindGameObjectWset(item)
  if obj then
    if level:IsObjectMoused(obj) then
      level:UnMouseObject()
    end
    level.mBar:RemoveSlot(obj.mId)
    obj.mIsDone = true
    Demo.Log("used", item)
  end
end

-- Loads every other script of the list, refusing precompiled chunks.
if gDataManager then
  local compile = loadstring or load
  local id = gDataManager:GetNextScriptId()
  while id ~= "" do
    if id ~= "01_BOOT" then
      local text = gDataManager:GetScript(id)
      if text:byte(1) ~= 27 then
        local chunk = assert(compile(text, "=" .. id))
        chunk()
      end
    end
    id = gDataManager:GetNextScriptId()
  end
end
