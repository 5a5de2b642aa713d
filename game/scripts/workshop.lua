-- Stage 0, level 1: the Workshop. The lights come on (the dark and lit
-- backgrounds cross-fade) and, a little later, the stage ends.

local LIGHTS_ON = 10
local STAGE_DONE = 70

WorkshopBg = ObjectTable({})

function WorkshopBg.OnLevelLoad(obj)
  Demo.Log("level", "0.1 enter")
end

function WorkshopBg.OnUpdate(obj)
  local level = obj.mPdata
  local n = Demo.Tick(obj)
  if n == LIGHTS_ON then
    -- The fade starts from the cel shown now, so it goes first.
    obj:StartFadeRects(60)
    obj.mCurCell = 1
    Demo.Log("workshop", "lights")
  elseif n == STAGE_DONE then
    if SetCurrentProfileData then
      SetCurrentProfileData(gGobj, "CurrentCutSceneId", "CsStage1")
    end
    level:LevelComplete(true, 0)
    Demo.Log("workshop", "stage end")
  end
end
