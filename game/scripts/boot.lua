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

-- A new carried item centred on (x, y), or one more on the stack of the
-- item already carried; it glides to (toX, toY).
function Demo.Give(level, item, x, y, toX, toY)
  local obj = level:FindGameObjectWset(item)
  if obj then
    local count = 1
    if obj.mCsData:IfExistsInt("StackCount") then
      count = obj.mCsData:GetInt("StackCount")
    end
    obj.mCsData:SetVal("StackCount", count + 1)
    Demo.Log("item", item .. " " .. (count + 1))
    return obj
  end
  level:AddKeyObject(item, x, y)
  obj = level:FindGameObjectWset(item)
  obj.mCsData:SetVal("MovingToSlot", true)
  obj.mMover:SetupMove(XeVector2d(toX, toY), XeAutoMover.XE_AMM_DECCEL, 60)
  Demo.Log("item", item)
  return obj
end

-- The carried item leaves the level.
function Demo.Take(level, item)
  local obj = level:FindGameObjectWset(item)
  if obj then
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
