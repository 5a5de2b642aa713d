-- Tables shared by every level: carried items and exits.

-- A carried item. Lying in the open, a click picks it up into the bar;
-- in the bar, a click takes it to the mouse. It glides to its place with
-- "MovingToSlot" set (no stack count is drawn meanwhile) and settles when the
-- glide ends. While it is the held object its click is not taken: carried
-- objects are hit-tested first and the held one sits under the mouse, so the
-- click must go on to what lies below it.
InvItem = ObjectTable({})

function InvItem.OnUpdate(obj)
  if Demo.Flag(obj.mCsData, "MovingToSlot") and not obj.mMover:IsMoving() then
    obj.mCsData:SetVal("MovingToSlot", false)
  end
end

function InvItem.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if level:IsObjectMoused(obj) then
    return false
  end
  if not Demo.Flag(obj.mCsData, "InBar") then
    Demo.Sound("MvSFX_gen_ObjectPickup")
    Demo.PutInBar(level, obj)
    Demo.Log("item", obj.mName)
    return true
  end
  if level:IsMoused() then
    level:UnMouseObject()
  end
  level:MouseTheObject(obj)
  Demo.Log("hold", obj.mName)
  return true
end

-- Dropped: back to its square.
function InvItem.OnUnMoused(obj)
  Demo.ReturnToSlot(obj.mPdata, obj)
  Demo.Log("drop", obj.mName)
end

function InvItem.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_GRAB }
end

-- An exit: its cursor is named by the custom string "Cursor"; a click leads
-- to the level of the custom int "NextLevel" through the transition of
-- "Transition".
Exit = ObjectTable({})

local exitCursors = {
  FORWARD = "CURSOR_FORWARD", BACK = "CURSOR_BACK", LEFT = "CURSOR_LEFT",
  RIGHT = "CURSOR_RIGHT", UP = "CURSOR_UP", DOWN = "CURSOR_DOWN",
}

function Exit.GetCursorInfo(obj, poly, heldName)
  local name = exitCursors[obj.mCsData:GetString("Cursor")] or "CURSOR_HAND"
  return { [0] = true, [1] = XeGobj[name] }
end

-- An exit with a custom string "NameId" names where it leads on hover.
function Exit.OnMouseEnter(obj, held)
  if obj.mCsData:IfExistsString("NameId") then
    Demo.ShowName(obj, obj.mCsData:GetString("NameId"), 0)
  end
end

function Exit.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  local transition = obj.mCsData:GetInt("Transition")
  level:SetNextLevel(obj.mCsData:GetInt("NextLevel"))
  level:LevelComplete(false, transition)
  Demo.Log("exit", obj.mName .. " " .. transition)
  return true
end
