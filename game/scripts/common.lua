-- Tables shared by every level: carried items and exits.

-- A carried item. It glides to its place with "MovingToSlot" set (no
-- stack count is drawn meanwhile) and settles when the glide ends.
InvItem = ObjectTable({})

function InvItem.OnUpdate(obj)
  if obj.mCsData:IfExistsBool("MovingToSlot") and obj.mCsData:GetBool("MovingToSlot")
      and not obj.mMover:IsMoving() then
    obj.mCsData:SetVal("MovingToSlot", false)
  end
end

function InvItem.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_GRAB }
end

-- An exit: its cursor is named by the custom string "Cursor".
Exit = ObjectTable({})

local exitCursors = {
  FORWARD = "CURSOR_FORWARD", BACK = "CURSOR_BACK", LEFT = "CURSOR_LEFT",
  RIGHT = "CURSOR_RIGHT", UP = "CURSOR_UP", DOWN = "CURSOR_DOWN",
}

function Exit.GetCursorInfo(obj, poly, heldName)
  local name = exitCursors[obj.mCsData:GetString("Cursor")] or "CURSOR_HAND"
  return { [0] = true, [1] = XeGobj[name] }
end
