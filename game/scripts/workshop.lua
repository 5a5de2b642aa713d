-- Stage 0, level 1: the Workshop. On the first visit the lights come on
-- (the dark and lit backgrounds cross-fade). The back door leads to the
-- Hall and the stair gate up to the Observatory (both exits of common.lua);
-- their puzzles come later.

local LIGHTS_ON = 10

WorkshopBg = ObjectTable({})

function WorkshopBg.OnLevelLoad(obj)
  Demo.Log("level", "0.1 enter")
end

function WorkshopBg.OnUpdate(obj)
  local n = Demo.Tick(obj)
  if n == LIGHTS_ON then
    -- The fade starts from the cel shown now, so it goes first.
    obj:StartFadeRects(60)
    obj.mCurCell = 1
    Demo.Log("workshop", "lights")
  end
end
